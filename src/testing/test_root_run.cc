// One run: the unshare command line and the set-up script that lays the
// mounts, names the host and enters the root, then the fork and exec, and
// the result. The options no run could honour are refused here.
#include "testing/test_root.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "testing/test_root_internal.h"
#include "testing/test_support.h"

using namespace test_root_detail;

namespace {

// The longest host name the kernel keeps.
constexpr size_t host_name_max = 64;

// Runs inside the new namespaces with the host's root still visible, as
// sh -c script glimra-root ROOT MOUNT CHROOT NAMER HOST USER CWD STDIN
// STDOUT SETPRIV EUID NBINDS BIND... STASH WRAPPED ENV... COMMAND...: with
// EUID set, setpriv starts env with USER's uid as the real id and EUID as
// the effective one (chroot sets both alike). Everything arrives
// as a positional parameter, never pasted into this text, so any byte
// survives. With WRAPPED "yes", /proc becomes a copy of the laid one plus
// the link self into the host's /proc, all on a tmpfs at STASH.
// Set-up trouble goes to fd 3, which carries "ready" once the root stands;
// the harness reads a missing marker as a broken set-up, not a result.
constexpr char setup_script[] = R"(
root=$1 mount=$2 chroot=$3 namer=$4 host=$5 user=$6 cwd=$7 stdin=$8 stdout=$9
shift 9
setpriv=$1 euid=$2
shift 2
fail() {
	printf 'test root: %s\n' "$1" >&3
	exit 125
}
binds=$1
shift
while [ "$binds" -gt 0 ]; do
	"$mount" --rbind -o ro -- "/$1" "$root/$1" 2>&3 ||
		fail "cannot bind /$1 read-only"
	binds=$((binds - 1))
	shift
done
stash=$1 wrapped=$2
shift 2
if [ "$wrapped" = yes ]; then
	"$mount" -t tmpfs -o mode=0755 glimra-proc "$stash" 2>&3 ||
		fail "cannot mount a tmpfs for /proc"
	cp -a -- "$root/proc/." "$stash/" 2>&3 ||
		fail "cannot copy the fixtures of /proc"
	mkdir -- "$stash/.host-proc" 2>&3 &&
		"$mount" --rbind -o ro -- /proc "$stash/.host-proc" 2>&3 ||
		fail "cannot bind /proc read-only"
	if ! [ -e "$stash/self" ] && ! [ -L "$stash/self" ]; then
		ln -s .host-proc/self "$stash/self" 2>&3 ||
			fail "cannot link /proc/self"
	fi
	# The program keeps this shell's pid through every exec; leak checkers
	# look for it by number (/proc/PID/task).
	ln -s ".host-proc/$$" "$stash/$$" 2>&3 || fail "cannot link /proc/$$"
	"$mount" --rbind -- "$stash" "$root/proc" 2>&3 ||
		fail "cannot lay the wrapper's /proc"
fi
"$mount" --bind -- /dev/null "$root/dev/null" 2>&3 ||
	fail "cannot bind /dev/null"
if [ "$namer" = proc ]; then
	printf '%s\n' "$host" 2>&3 >/proc/sys/kernel/hostname ||
		fail "cannot set the host name"
else
	"$namer" -- "$host" 2>&3 || fail "cannot set the host name"
fi
echo ready >&3
exec 3>&-
if [ "$stdin" = closed ]; then
	exec 0<&-
fi
if [ "$stdout" = closed ]; then
	exec 1>&-
fi
if [ -n "$euid" ]; then
	exec "$chroot" -- "$root" "$setpriv" --ruid="${user%:*}" \
		--euid="$euid" --regid="${user#*:}" --clear-groups -- \
		/usr/bin/env -i -C "$cwd" -- "$@"
fi
if [ -n "$user" ]; then
	exec "$chroot" --userspec="$user" --groups= -- "$root" \
		/usr/bin/env -i -C "$cwd" -- "$@"
fi
exec "$chroot" -- "$root" /usr/bin/env -i -C "$cwd" -- "$@"
)";

constexpr char ready_marker[] = "ready\n";

bool
has_nul(const std::string &text)
{
	return text.find('\0') != std::string::npos;
}

// Options that no run could honour are the test's mistake, wherever it runs.
void
check_options(const run_options &options)
{
	auto bad = [](const std::string &why) {
		throw std::invalid_argument("test root: " + why);
	};

	if (options.argv.empty())
		bad("argv is empty");
	for (const auto &arg : options.argv)
		if (has_nul(arg))
			bad("an argument holds a zero byte");
	for (const auto &word : wrapper_words(options))
		if (has_nul(word))
			bad("a wrapper word holds a zero byte");
	// env(1) takes every leading word with "=" as a variable.
	for (const auto &entry : options.env)
		if (entry.find('=') == 0 ||
		    entry.find('=') == std::string::npos || has_nul(entry))
			bad("not NAME=value: " + entry);
	std::vector<std::string> wrapper = wrapper_words(options);
	const std::string &first = wrapper.empty() ? options.argv[0]
						   : wrapper[0];
	if (first.find('=') != std::string::npos)
		bad("the program's name holds '=': " + first);
	if (!options.cwd.starts_with("/") || has_nul(options.cwd))
		bad("cwd is not absolute: " + options.cwd);
	if (options.host_name.size() > host_name_max ||
	    options.host_name.find('\n') != std::string::npos ||
	    has_nul(options.host_name))
		bad("host name too long or holding a line break");
	if (options.uptime && options.boottime_offset)
		bad("both uptime and boottime_offset are set");
	if (options.uptime && *options.uptime < 0)
		bad("negative uptime");
	if (options.stderr_to_stdout &&
	    (options.out == stdout_to::dev_full ||
		options.out == stdout_to::closed))
		bad("stderr_to_stdout needs a pipe, file or terminal");
}

std::vector<std::string>
unshare_argv(const harness &h, const std::string &folder,
    const std::string &root, const run_options &options,
    std::optional<int64_t> offset)
{
	std::vector<std::string> args = { h.unshare };

	if (!h.privileged)
		args.push_back("--map-root-user");
	args.insert(args.end(),
	    { "--mount", "--uts", "--propagation", "private" });
	// A time namespace holds only children of whoever made it, so unshare
	// forks then. Otherwise it execs, and the program's status (a
	// SIGKILL too, which a forking unshare turns into exit status 1)
	// reaches the harness as it is.
	if (offset) {
		args.push_back("--time");
		args.push_back("--boottime=" + std::to_string(*offset));
		args.push_back("--kill-child");
	}
	args.insert(args.end(),
	    { "--", h.sh, "-c", setup_script, "glimra-root", root, h.mount,
		h.chroot, h.privileged ? "proc" : h.hostname, options.host_name,
		h.privileged ? std::to_string(options.uid) + ":" +
			std::to_string(options.gid)
			     : "",
		options.cwd,
		options.in == stdin_from::closed ? "closed" : "open",
		options.out == stdout_to::closed ? "closed" : "open", h.setpriv,
		options.euid ? std::to_string(*options.euid) : "" });
	std::vector<std::string> binds = host_binds();
	args.push_back(std::to_string(binds.size()));
	args.insert(args.end(), binds.begin(), binds.end());
	std::string stash = folder + "/proc";
	args.push_back(stash);
	if (wrapped_proc(root, options)) {
		make_dir(stash, 0700);
		args.push_back("yes");
	} else {
		args.push_back("no");
	}
	args.insert(args.end(), options.env.begin(), options.env.end());
	std::vector<std::string> wrapper = wrapper_words(options);
	args.insert(args.end(), wrapper.begin(), wrapper.end());
	args.insert(args.end(), options.argv.begin(), options.argv.end());
	return args;
}

std::vector<char *>
pointers(std::vector<std::string> &strings)
{
	std::vector<char *> out;

	for (auto &s : strings)
		out.push_back(s.data());
	out.push_back(nullptr);
	return out;
}

// In the child, between fork and exec: async-signal-safe calls only.
[[noreturn]] void
exec_child(const int fds[4], char *const argv[], char *const envp[])
{
	for (int target = 0; target < 4; target++)
		if (dup2(fds[target], target) < 0)
			_exit(126);
	if (close_range(4, ~0U, 0) != 0)
		for (int fd = 4; fd < 1024; fd++)
			close(fd);
	sigset_t none;
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
	for (int sig : { SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD })
		signal(sig, SIG_DFL);
	umask(022);
	execve(argv[0], argv, envp);
	static const char message[] = "test root: cannot run unshare\n";
	ssize_t ignored = ::write(3, message, sizeof message - 1);
	(void)ignored;
	_exit(127);
}

std::string
describe_status(int status)
{
	if (WIFEXITED(status))
		return "exit status " + std::to_string(WEXITSTATUS(status));
	if (WIFSIGNALED(status))
		return "signal " + std::to_string(WTERMSIG(status));
	return "status " + std::to_string(status);
}

} // namespace

namespace test_root_detail {

// Messages of the tools end in a line break; reasons read better without.
std::string
trimmed(std::string text)
{
	while (text.ends_with("\n"))
		text.pop_back();
	return text;
}

// One run; folder holds the root and the scratch files of the harness.
run_result
launch(const harness &h, const std::string &folder, const std::string &root,
    const run_options &options)
{
	check_options(options);
	std::optional<int64_t> offset = options.boottime_offset;
	if (options.uptime)
		offset = *options.uptime - host_boottime_seconds();
	std::vector<std::string> args = unshare_argv(h, folder, root, options,
	    offset);
	std::vector<std::string> env = { "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
		"LC_ALL=C" };
	std::vector<char *> argv = pointers(args), envp = pointers(env);

	int out_pipe[2] = { -1, -1 }, err_pipe[2], ctl_pipe[2];
	std::string out_file = folder + "/stdout";
	fd_guard in_fd(
	    lift(open("/dev/null", O_RDONLY | O_CLOEXEC), "/dev/null"));
	fd_guard out_read, out_write;
	if (options.out == stdout_to::pipe) {
		if (pipe2(out_pipe, O_CLOEXEC) != 0)
			fail_errno("pipe");
		out_read.reset(lift(out_pipe[0], "pipe"));
		out_write.reset(lift(out_pipe[1], "pipe"));
	} else if (options.out == stdout_to::terminal) {
		open_terminal(out_read, out_write);
	} else {
		out_write.reset(lift(open_stdout(options, out_file), "stdout"));
	}
	if (pipe2(err_pipe, O_CLOEXEC) != 0)
		fail_errno("pipe");
	fd_guard err_read(lift(err_pipe[0], "pipe"));
	fd_guard err_write(lift(err_pipe[1], "pipe"));
	if (pipe2(ctl_pipe, O_CLOEXEC) != 0)
		fail_errno("pipe");
	fd_guard ctl_read(lift(ctl_pipe[0], "pipe"));
	fd_guard ctl_write(lift(ctl_pipe[1], "pipe"));

	int child_fds[4] = { in_fd.get(), out_write.get(),
		options.stderr_to_stdout ? out_write.get() : err_write.get(),
		ctl_write.get() };
	pid_t pid = fork();
	if (pid < 0)
		fail_errno("fork");
	if (pid == 0)
		exec_child(child_fds, argv.data(), envp.data());
	in_fd.reset();
	// The terminal's master reads to its end only once no slave
	// descriptor is left open here.
	out_write.reset();
	err_write.reset();
	ctl_write.reset();

	run_result result;
	std::string ctl;
	std::vector<std::pair<int, std::string *>> streams = {
		{ err_read.get(), &result.err },
		{ ctl_read.get(), &ctl },
	};
	if (out_read.get() >= 0)
		streams.push_back({ out_read.get(), &result.out });
	try {
		drain(streams);
	} catch (...) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		throw;
	}
	// Once unshare is reaped its namespaces, mounts and all, are gone.
	int status;
	while (waitpid(pid, &status, 0) < 0)
		if (errno != EINTR)
			fail_errno("waitpid");
	if (options.out == stdout_to::file) {
		fd_guard file(open(out_file.c_str(), O_RDONLY | O_CLOEXEC));
		if (file.get() < 0)
			fail_errno("cannot read back stdout");
		result.out = read_all(file.get());
		unlink(out_file.c_str());
	}
	if (!ctl.ends_with(ready_marker))
		throw std::runtime_error("test root: set-up failed (" +
		    describe_status(status) + "): " +
		    trimmed(ctl +
			(options.stderr_to_stdout ? result.out : result.err)));
	if (WIFEXITED(status)) {
		result.exit_code = WEXITSTATUS(status);
	} else if (WIFSIGNALED(status)) {
		result.term_signal = WTERMSIG(status);
	}
	return result;
}

} // namespace test_root_detail

std::vector<std::string>
default_environment()
{
	return { std::string("PATH=") + fake_bin + ":/usr/bin:/bin",
		"SHELL=/bin/sh" };
}

run_result
test_root::run(const run_options &options) const
{
	if (std::string why = run_unavailable(options); !why.empty())
		throw std::runtime_error("test root: " + why);
	return launch(cached_harness(), folder_, root_, options);
}

int64_t
host_boottime_seconds()
{
	timespec now;

	if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
		fail_errno("CLOCK_BOOTTIME");
	return now.tv_sec;
}
