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
// sh -c script glimra-root ENV... COMMAND..., its settings in environment
// variables named SETUP_* (see setup_settings), never pasted into this text,
// so any byte survives; set -u turns a setting missing from that list into
// a failed set-up. With SETUP_EUID set, setpriv starts env with the uid of
// SETUP_IDS as the real id and SETUP_EUID as the effective one (chroot sets
// both alike). With SETUP_WRAPPED_PROC "yes", /proc becomes a copy of the
// laid one plus the link self into the host's /proc, all on a tmpfs at
// SETUP_PROC_STASH. The host's devices named in SETUP_DEVICES are bound
// over their mount points in the root's /dev. env -i keeps the settings
// from the program.
// Set-up trouble goes to fd 3, which carries "ready" once the root stands;
// the harness reads a missing marker as a broken set-up, not a result.
constexpr char setup_script[] = R"(
set -u
root=$SETUP_ROOT mount=$SETUP_MOUNT chroot=$SETUP_CHROOT
fail() {
	printf 'test root: %s\n' "$1" >&3
	exit 125
}
# The folder names are single words from a fixed list.
for bind in $SETUP_BINDS; do
	"$mount" --rbind -o ro -- "/$bind" "$root/$bind" 2>&3 ||
		fail "cannot bind /$bind read-only"
done
if [ "$SETUP_WRAPPED_PROC" = yes ]; then
	stash=$SETUP_PROC_STASH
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
for device in $SETUP_DEVICES; do
	"$mount" --bind -- "/dev/$device" "$root/dev/$device" 2>&3 ||
		fail "cannot bind /dev/$device"
done
if [ "$SETUP_NAMER" = proc ]; then
	printf '%s\n' "$SETUP_HOST_NAME" 2>&3 >/proc/sys/kernel/hostname ||
		fail "cannot set the host name"
else
	"$SETUP_NAMER" -- "$SETUP_HOST_NAME" 2>&3 ||
		fail "cannot set the host name"
fi
echo ready >&3
exec 3>&-
if [ "$SETUP_STDIN" = closed ]; then
	exec 0<&-
fi
if [ "$SETUP_STDOUT" = closed ]; then
	exec 1>&-
fi
ids=$SETUP_IDS cwd=$SETUP_CWD
if [ -n "$SETUP_EUID" ]; then
	exec "$chroot" -- "$root" "$SETUP_SETPRIV" --ruid="${ids%:*}" \
		--euid="$SETUP_EUID" --regid="${ids#*:}" --clear-groups -- \
		/usr/bin/env -i -C "$cwd" -- "$@"
fi
if [ -n "$ids" ]; then
	exec "$chroot" --userspec="$ids" --groups= -- "$root" \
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
		options.out == stdout_to::closed ||
		options.out == stdout_to::hung_up_terminal ||
		options.out == stdout_to::full_pipe))
		bad("stderr_to_stdout needs a pipe, file or live terminal");
}

// The boot-time offset of the run's time namespace; none without one.
std::optional<int64_t>
boottime_offset(const run_options &options)
{
	if (options.uptime)
		return *options.uptime - host_boottime_seconds();
	return options.boottime_offset;
}

// Folder names for the set-up script, which splits them at spaces.
std::string
joined(const std::vector<std::string> &names)
{
	std::string words;
	for (const auto &name : names)
		words += (words.empty() ? "" : " ") + name;
	return words;
}

// The set-up script's environment: what it needs to run its tools, then
// every setting it reads, by name.
std::vector<std::string>
setup_settings(const harness &h, const std::string &folder,
    const std::string &root, const run_options &options)
{
	std::string stash = folder + "/proc";
	bool wrapped = wrapped_proc(root, options);
	if (wrapped)
		make_dir(stash, 0700);
	const std::pair<const char *, std::string> settings[] = {
		{ "SETUP_ROOT", root },
		{ "SETUP_MOUNT", h.mount },
		{ "SETUP_CHROOT", h.chroot },
		{ "SETUP_SETPRIV", h.setpriv },
		// Real root writes the host name to /proc itself.
		{ "SETUP_NAMER", h.privileged ? "proc" : h.hostname },
		{ "SETUP_HOST_NAME", options.host_name },
		// "uid:gid", or "" to stay the mapped root.
		{ "SETUP_IDS",
		    h.privileged ? std::to_string(options.uid) + ":" +
			    std::to_string(options.gid)
				 : "" },
		{ "SETUP_EUID",
		    options.euid ? std::to_string(*options.euid) : "" },
		{ "SETUP_CWD", options.cwd },
		{ "SETUP_STDIN",
		    options.in == stdin_from::closed ? "closed" : "open" },
		{ "SETUP_STDOUT",
		    options.out == stdout_to::closed ? "closed" : "open" },
		{ "SETUP_BINDS", joined(host_binds()) },
		{ "SETUP_PROC_STASH", stash },
		{ "SETUP_WRAPPED_PROC", wrapped ? "yes" : "no" },
		{ "SETUP_DEVICES", joined(bound_devices()) },
	};
	std::vector<std::string> env = { "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
		"LC_ALL=C" };
	for (const auto &[name, value] : settings)
		env.push_back(name + ("=" + value));
	return env;
}

// unshare, then the set-up script, then the run's environment and command.
std::vector<std::string>
unshare_argv(const harness &h, const run_options &options,
    std::optional<int64_t> offset)
{
	std::vector<std::string> args = { h.unshare };

	// As real root the child has made the mount namespace already.
	if (!h.privileged)
		args.insert(args.end(),
		    { "--map-root-user", "--mount", "--propagation",
			"private" });
	args.push_back("--uts");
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
	    { "--", h.sh, "-c", setup_script, "glimra-root" });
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
exec_child(const int fds[4], bool own_mounts, char *const argv[],
    char *const envp[])
{
	for (int target = 0; target < 4; target++)
		if (dup2(fds[target], target) < 0)
			_exit(126);
	if (close_range(4, ~0U, 0) != 0)
		for (int fd = 4; fd < 1024; fd++)
			close(fd);
	if (own_mounts && enter_private_mount_namespace(3) != 0)
		_exit(125);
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

// The run's ends of its pipes (or terminal, or file) and ours. out_read
// stays -1 when standard output goes to a file, a hung-up terminal, the
// full pipe (whose read end is full_read) or nowhere.
struct run_streams {
	fd_guard in, out_read, out_write, err_read, err_write, ctl_read,
	    ctl_write, full_read;
};

void
open_pipe(fd_guard &read_end, fd_guard &write_end)
{
	int ends[2];
	if (pipe2(ends, O_CLOEXEC) != 0)
		fail_errno("pipe");
	read_end.reset(lift(ends[0], "pipe"));
	write_end.reset(lift(ends[1], "pipe"));
}

void
open_streams(const run_options &options, const std::string &out_file,
    const std::string &fifo, run_streams &streams)
{
	streams.in.reset(
	    lift(open("/dev/null", O_RDONLY | O_CLOEXEC), "/dev/null"));
	if (options.out == stdout_to::pipe)
		open_pipe(streams.out_read, streams.out_write);
	else if (options.out == stdout_to::full_pipe)
		open_full_pipe(fifo, streams.full_read, streams.out_write);
	else if (options.out == stdout_to::terminal)
		open_terminal(streams.out_read, streams.out_write);
	else if (options.out == stdout_to::hung_up_terminal)
		hang_up_terminal(streams.out_write);
	else
		streams.out_write.reset(
		    lift(open_stdout(options, out_file), "stdout"));
	open_pipe(streams.err_read, streams.err_write);
	open_pipe(streams.ctl_read, streams.ctl_write);
}

// Forks and execs unshare on the run's streams, then closes the child's
// ends here.
pid_t
start(const harness &h, std::vector<std::string> &args,
    std::vector<std::string> &env, const run_options &options,
    run_streams &streams)
{
	std::vector<char *> argv = pointers(args), envp = pointers(env);
	int child_fds[4] = { streams.in.get(), streams.out_write.get(),
		options.stderr_to_stdout ? streams.out_write.get()
					 : streams.err_write.get(),
		streams.ctl_write.get() };
	pid_t pid = fork();
	if (pid < 0)
		fail_errno("fork");
	if (pid == 0)
		exec_child(child_fds, h.privileged, argv.data(), envp.data());
	streams.in.reset();
	// The terminal's master reads to its end only once no slave
	// descriptor is left open here.
	streams.out_write.reset();
	streams.err_write.reset();
	streams.ctl_write.reset();
	return pid;
}

// Reads the run's pipes to their ends, then reaps unshare; once it is
// reaped its namespaces, mounts and all, are gone. Returns its status.
int
wait_for(pid_t pid, const run_streams &streams, run_result &result,
    std::string &ctl)
{
	std::vector<std::pair<int, std::string *>> pipes = {
		{ streams.err_read.get(), &result.err },
		{ streams.ctl_read.get(), &ctl },
	};
	if (streams.out_read.get() >= 0)
		pipes.push_back({ streams.out_read.get(), &result.out });
	try {
		drain(pipes);
	} catch (...) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		throw;
	}
	int status;
	while (waitpid(pid, &status, 0) < 0)
		if (errno != EINTR)
			fail_errno("waitpid");
	return status;
}

// What reached standard output as a file; the file goes.
std::string
read_back(const std::string &out_file)
{
	fd_guard file(open(out_file.c_str(), O_RDONLY | O_CLOEXEC));
	if (file.get() < 0)
		fail_errno("cannot read back stdout");
	std::string bytes = read_all(file.get());
	unlink(out_file.c_str());
	return bytes;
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
	std::vector<std::string> env = setup_settings(h, folder, root, options);
	std::vector<std::string> args = unshare_argv(h, options,
	    boottime_offset(options));
	std::string out_file = folder + "/stdout";
	std::string fifo = root + full_pipe_path;
	run_streams streams;
	// No later run's tool may find the pipe and wait on it for ever.
	struct unlinker {
		const std::string &path;
		bool made;
		~unlinker()
		{
			if (made)
				unlink(path.c_str());
		}
	} fifo_guard{ fifo, options.out == stdout_to::full_pipe };
	open_streams(options, out_file, fifo, streams);

	pid_t pid = start(h, args, env, options, streams);
	run_result result;
	std::string ctl;
	int status = wait_for(pid, streams, result, ctl);
	if (options.out == stdout_to::file)
		result.out = read_back(out_file);
	if (options.out == stdout_to::full_pipe)
		result.out = read_full_pipe(streams.full_read.get());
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
	lay_stand_in_linker(*this);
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
