// bench/measure: runs programs the way bench/run measures them, in the
// root that bench/run's root tool runs it in. Bench only.
//
//	measure [-n] hwm CMD...         once; prints the peak resident size of
//	                                that process alone, in KiB
//	measure [-n] wall ROUNDS WARMUP CMD... [-- CMD...]...
//	                                every command once per round, in turn;
//	                                prints each one's median wall time and
//	                                its interquartile range, ns
//
// Programs write to our standard output, both their streams, as at a shell
// prompt when that is a terminal (the root tool's -T), or to /dev/null with
// -n; their standard input is /dev/null. So the figures go to standard
// error. Within one command an "&&" word starts a second program, run after
// the first and timed with it. The environment is fixed, so that no run
// depends on the caller's.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

char env_path[] = "PATH=/usr/bin:/bin";
char env_shell[] = "SHELL=/bin/bash";
char env_home[] = "HOME=/root";
char env_term[] = "TERM=xterm-256color";
char *child_env[] = { env_path, env_shell, env_home, env_term, nullptr };

int null_in = -1;	// /dev/null for every program's standard input
int out_fd = 1;		// what programs get as standard output and error
int proc_dir = -1;	// the host's /proc, for the hwm of a process

using command = std::vector<char *>;	// argv, null-terminated

[[noreturn]] void
die(const char *what)
{
	fprintf(stderr, "measure: %s: %s\n", what, strerror(errno));
	exit(1);
}

int64_t
now_ns()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return int64_t{ ts.tv_sec } * 1000000000 + ts.tv_nsec;
}

pid_t
spawn(char *const argv[], bool traced)
{
	pid_t pid = fork();

	if (pid < 0)
		die("fork");
	if (pid > 0)
		return pid;
	if (traced)
		ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
	dup2(null_in, 0);
	dup2(out_fd, 1);
	dup2(out_fd, 2);
	execve(argv[0], argv, child_env);
	_exit(127);
}

void
check_status(const char *name, int status)
{
	if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
		return;
	fprintf(stderr, "measure: %s ended with status %d, signal %d\n", name,
	    WIFEXITED(status) ? WEXITSTATUS(status) : -1,
	    WIFSIGNALED(status) ? WTERMSIG(status) : 0);
	exit(1);
}

int
wait_for(pid_t pid)
{
	int status;

	while (waitpid(pid, &status, 0) < 0)
		if (errno != EINTR)
			die("waitpid");
	return status;
}

// Runs one command, parts in turn; each part must succeed.
void
run_command(const std::vector<command> &parts)
{
	for (const command &part : parts)
		check_status(part[0], wait_for(spawn(part.data(), false)));
}

// Peak resident size of the program's own process: traced for its exit
// only, it stops just before its memory goes, when /proc still shows the
// high-water mark of the image it exec'd (not of the fork before it, as
// getrusage would, nor of the shells it starts, as wait4 would).
long
peak_kib(const command &argv)
{
	pid_t pid = spawn(argv.data(), true);
	int status;
	long peak = -1;

	if (waitpid(pid, &status, 0) < 0 || !WIFSTOPPED(status))
		die("no stop after exec");
	ptrace(PTRACE_SETOPTIONS, pid, nullptr,
	    PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
	ptrace(PTRACE_CONT, pid, nullptr, nullptr);
	for (;;) {
		if (waitpid(pid, &status, 0) < 0)
			die("waitpid");
		if (WIFEXITED(status) || WIFSIGNALED(status))
			break;
		long pass = WSTOPSIG(status);
		if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
			char path[64];
			snprintf(path, sizeof path, "%d/status", pid);
			int fd = openat(proc_dir, path, O_RDONLY | O_CLOEXEC);
			FILE *file = fd >= 0 ? fdopen(fd, "r") : nullptr;
			char line[256];
			while (file && fgets(line, sizeof line, file))
				if (strncmp(line, "VmHWM:", 6) == 0)
					peak = strtol(line + 6, nullptr, 10);
			if (file)
				fclose(file);
			pass = 0;
		}
		ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void *>(pass));
	}
	check_status(argv[0], status);
	return peak;
}

// Splits words into commands at "--" and each command into parts at "&&".
std::vector<std::vector<command>>
parse_commands(char **words, int count)
{
	std::vector<std::vector<command>> commands(1);
	command part;

	auto end_part = [&] {
		if (!part.empty()) {
			part.push_back(nullptr);
			commands.back().push_back(part);
			part.clear();
		}
	};
	for (int i = 0; i < count; i++) {
		if (strcmp(words[i], "--") == 0) {
			end_part();
			commands.emplace_back();
		} else if (strcmp(words[i], "&&") == 0) {
			end_part();
		} else {
			part.push_back(words[i]);
		}
	}
	end_part();
	for (const auto &c : commands)
		if (c.empty()) {
			fputs("measure: empty command\n", stderr);
			exit(2);
		}
	return commands;
}

// The sample at fraction q of the sorted samples, between neighbours.
int64_t
quantile(const std::vector<int64_t> &sorted, double q)
{
	double at = q * static_cast<double>(sorted.size() - 1);
	size_t low = static_cast<size_t>(at);
	size_t high = std::min(low + 1, sorted.size() - 1);
	double part = at - static_cast<double>(low);
	return static_cast<int64_t>(static_cast<double>(sorted[low]) * (1 - part) +
	    static_cast<double>(sorted[high]) * part);
}

// Rounds rather than blocks: each round runs every command once, so a slow
// spell of the machine hits all of them alike. Odd rounds go backwards, so
// no command always follows the same one.
void
time_commands(int rounds, int warmup, char **words, int count)
{
	auto commands = parse_commands(words, count);
	std::vector<std::vector<int64_t>> samples(commands.size());

	for (int r = 0; r < warmup + rounds; r++) {
		for (size_t k = 0; k < commands.size(); k++) {
			size_t i = r % 2 ? commands.size() - 1 - k : k;
			int64_t start = now_ns();
			run_command(commands[i]);
			int64_t took = now_ns() - start;
			if (r >= warmup)
				samples[i].push_back(took);
		}
	}
	for (auto &s : samples) {
		std::sort(s.begin(), s.end());
		fprintf(stderr, "%lld %lld\n", static_cast<long long>(quantile(s, 0.5)),
		    static_cast<long long>(quantile(s, 0.75) - quantile(s, 0.25)));
	}
}

[[noreturn]] void
usage()
{
	fputs("usage: measure [-n] hwm CMD...\n"
	      "       measure [-n] wall ROUNDS WARMUP CMD... [-- CMD...]...\n",
	    stderr);
	exit(2);
}

}	// namespace

int
main(int argc, char **argv)
{
	int at = 1;
	bool to_null = at < argc && strcmp(argv[at], "-n") == 0;

	if (to_null)
		at++;
	if (argc - at < 2)
		usage();
	const char *mode = argv[at++];

	null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
	// In a root whose /proc holds only the link self into the host's
	// /proc, as the root tool lays it for a wrapper, the folder above
	// self is the host's /proc; elsewhere it is /proc itself.
	proc_dir = open("/proc/self/..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (null_in < 0 || proc_dir < 0)
		die("cannot open /dev/null or /proc");
	if (to_null) {
		out_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
		if (out_fd < 0)
			die("cannot open /dev/null");
	}

	if (strcmp(mode, "wall") == 0) {
		if (argc - at < 3)
			usage();
		int rounds = atoi(argv[at]);
		int warmup = atoi(argv[at + 1]);
		if (rounds < 1 || warmup < 0)
			usage();
		time_commands(rounds, warmup, argv + at + 2, argc - at - 2);
		return 0;
	}
	auto commands = parse_commands(argv + at, argc - at);
	if (strcmp(mode, "hwm") != 0 || commands.size() != 1 ||
	    commands[0].size() != 1)
		usage();
	fprintf(stderr, "%ld\n", peak_kib(commands[0][0]));
	return 0;
}
