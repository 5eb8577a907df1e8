// The throwaway root: its folder and skeleton, fixture writes that never
// follow a link, the namespace probe, and runs through unshare and chroot.
#include "testing/test_root.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#ifndef GLIMRA_BINARY
#error "GLIMRA_BINARY must name the built program"
#endif

namespace {

constexpr char built_binary[] = GLIMRA_BINARY;

// Top-level folders that a merged /usr turns into links into it. Each is
// copied as such a link; one the host has as a real folder is bound
// read-only instead.
constexpr const char *top_level_folders[] = {
	"bin",
	"sbin",
	"lib",
	"lib32",
	"lib64",
	"libx32",
};

// The longest host name the kernel keeps.
constexpr size_t host_name_max = 64;

// Runs inside the new namespaces with the host's root still visible, as
// sh -c script glimra-root ROOT MOUNT CHROOT NAMER HOST USER CWD STDIN
// STDOUT NBINDS BIND... STASH WRAPPED ENV... COMMAND...: everything arrives
// as a positional parameter, never pasted into this text, so any byte
// survives. With WRAPPED "yes", /proc becomes a copy of the laid one plus
// the link self into the host's /proc, all on a tmpfs at STASH.
// Set-up trouble goes to fd 3, which carries "ready" once the root stands;
// the harness reads a missing marker as a broken set-up, not a result.
constexpr char setup_script[] = R"(
root=$1 mount=$2 chroot=$3 namer=$4 host=$5 user=$6 cwd=$7 stdin=$8 stdout=$9
shift 9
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
if [ -n "$user" ]; then
	exec "$chroot" --userspec="$user" --groups= -- "$root" \
		/usr/bin/env -i -C "$cwd" -- "$@"
fi
exec "$chroot" -- "$root" /usr/bin/env -i -C "$cwd" -- "$@"
)";

constexpr char ready_marker[] = "ready\n";

// How runs are made here, found once by the probe.
struct harness {
	std::string reason;	 // "" when runs work
	bool privileged = false; // real root: no user namespace, any uid
	std::string unshare, chroot, mount, sh;
	std::string hostname; // only without real root
};

[[noreturn]] void
fail_errno(const std::string &what)
{
	throw std::runtime_error("test root: " + what + ": " + strerror(errno));
}

class fd_guard {
public:
	explicit fd_guard(int fd = -1) : fd_(fd) {}
	~fd_guard() { reset(); }
	fd_guard(const fd_guard &) = delete;
	fd_guard &operator=(const fd_guard &) = delete;

	int get() const { return fd_; }
	void reset(int fd = -1)
	{
		if (fd_ >= 0)
			close(fd_);
		fd_ = fd;
	}

private:
	int fd_;
};

// Descriptors the child moves onto 0 to 3 must not already sit there.
int
lift(int fd, const std::string &what)
{
	if (fd < 0)
		fail_errno(what);
	int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
	int saved = errno;
	close(fd);
	errno = saved;
	if (high < 0)
		fail_errno(what);
	return high;
}

std::vector<std::string>
split(const std::string &text, const char *separators)
{
	std::vector<std::string> words;
	size_t at = 0;

	while ((at = text.find_first_not_of(separators, at)) !=
	    std::string::npos) {
		size_t end = text.find_first_of(separators, at);
		if (end == std::string::npos)
			end = text.size();
		words.push_back(text.substr(at, end - at));
		at = end;
	}
	return words;
}

// The components of a path inside the root; "." and ".." would let a
// fixture land outside it, so they are refused rather than resolved.
std::vector<std::string>
components(const std::string &path)
{
	std::vector<std::string> parts = split(path, "/");

	if (parts.empty())
		throw std::invalid_argument("test root: empty path");
	for (const auto &part : parts)
		if (part == "." || part == ".." ||
		    part.find('\0') != std::string::npos)
			throw std::invalid_argument(
			    "test root: bad path " + path);
	return parts;
}

// Opens the folder holding the last component, walking from the root with
// O_NOFOLLOW so that no laid link is followed; with create, folders on the
// way are made. -1 with errno when a folder is missing.
int
open_parent(const std::string &root, const std::vector<std::string> &parts,
    bool create)
{
	int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

	for (size_t i = 0; fd >= 0 && i + 1 < parts.size(); i++) {
		const char *name = parts[i].c_str();
		bool made = create && mkdirat(fd, name, 0755) == 0;
		int next = openat(fd, name,
		    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		int saved = errno;
		close(fd);
		errno = saved;
		if (next >= 0 && made && fchmod(next, 0755) != 0) {
			close(next);
			return -1;
		}
		fd = next;
	}
	return fd;
}

int
must_open_parent(const std::string &root, const std::string &path, bool create)
{
	int fd = open_parent(root, components(path), create);
	if (fd < 0)
		fail_errno("cannot reach the folder of " + path);
	return fd;
}

void
write_all(int fd, const std::string &bytes, const std::string &what)
{
	size_t done = 0;

	while (done < bytes.size()) {
		ssize_t n = ::write(fd, bytes.data() + done,
		    bytes.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			fail_errno("cannot write " + what);
		done += static_cast<size_t>(n);
	}
}

std::string
read_fd(int fd)
{
	std::string bytes;
	char chunk[65536];
	ssize_t n;

	while ((n = ::read(fd, chunk, sizeof chunk)) != 0) {
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			fail_errno("cannot read");
		bytes.append(chunk, static_cast<size_t>(n));
	}
	return bytes;
}

// A link of the host's that points into /usr, as a relative target the
// root can use, or "" when the host has no such link.
std::string
usr_link_target(const std::string &name)
{
	std::error_code ec;
	std::filesystem::path link = std::filesystem::path("/") / name;
	if (!std::filesystem::is_symlink(link, ec))
		return "";
	std::string target = std::filesystem::read_symlink(link, ec).string();
	if (target.starts_with("/"))
		target.erase(0, 1);
	if (target != "usr" && !target.starts_with("usr/"))
		return "";
	return target;
}

// The folders bound read-only into every root: /usr, and the top-level
// folders of a host without a merged /usr.
std::vector<std::string>
host_binds()
{
	std::vector<std::string> binds = { "usr" };
	std::error_code ec;

	for (const char *name : top_level_folders) {
		std::filesystem::path host = std::filesystem::path("/") / name;
		if (!std::filesystem::is_symlink(host, ec) &&
		    std::filesystem::is_directory(host, ec))
			binds.push_back(name);
	}
	return binds;
}

void
make_dir(const std::string &path, mode_t mode)
{
	if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
		fail_errno("cannot make " + path);
	// The umask of whoever runs the tests must not lock out another uid.
	if (chmod(path.c_str(), mode) != 0)
		fail_errno("cannot set the mode of " + path);
}

// Mount points for the binds, the host's links into /usr, /dev/null and a
// /tmp every uid may write.
void
lay_skeleton(const std::string &root)
{
	for (const auto &bind : host_binds())
		make_dir(root + "/" + bind, 0755);
	for (const char *name : top_level_folders) {
		std::string target = usr_link_target(name);
		if (!target.empty() &&
		    ::symlink(target.c_str(), (root + "/" + name).c_str()) != 0)
			fail_errno(std::string("cannot link ") + name);
	}
	make_dir(root + "/dev", 0755);
	int fd = open((root + "/dev/null").c_str(),
	    O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0)
		fail_errno("cannot make dev/null");
	close(fd);
	make_dir(root + "/tmp", 01777);
}

// The kernel writes a space in a mount point as "\040", and so on.
std::string
unescape_mount_point(const std::string &field)
{
	std::string out;

	for (size_t i = 0; i < field.size(); i++) {
		if (field[i] == '\\' && i + 3 < field.size() &&
		    field.find_first_not_of("01234567", i + 1) >= i + 4) {
			out += static_cast<char>(
			    std::stoi(field.substr(i + 1, 3), nullptr, 8));
			i += 3;
		} else {
			out += field[i];
		}
	}
	return out;
}

// Mounts live only in each run's own namespace, so none should ever show
// here; if one does, removing the folder could reach into the host's /usr.
// Unknown counts as a mount.
bool
mounts_inside(const std::string &folder)
{
	std::ifstream info("/proc/self/mountinfo");
	std::string line;

	if (!info)
		return true;
	while (std::getline(info, line)) {
		std::vector<std::string> fields = split(line, " ");
		if (fields.size() < 5)
			continue;
		std::string point = unescape_mount_point(fields[4]);
		if (point == folder || point.starts_with(folder + "/"))
			return true;
	}
	return false;
}

void
remove_now(const std::string &folder)
{
	if (mounts_inside(folder)) {
		fprintf(stderr,
		    "test root: %s may hold a mount; left in place\n",
		    folder.c_str());
		return;
	}
	std::error_code ignored;
	std::filesystem::remove_all(folder, ignored);
}

void remove_live_folders();

// The folders this process has made and not yet removed, also removed at
// exit, so a test that calls exit() leaves none behind. A forked child
// (a death test) has another pid and leaves its parent's alone.
std::map<std::string, pid_t> &
live_folders()
{
	static std::map<std::string, pid_t> folders;
	static const bool registered = atexit(remove_live_folders) == 0;

	(void)registered;
	return folders;
}

void
remove_live_folders()
{
	for (const auto &[folder, owner] : live_folders())
		if (owner == getpid())
			remove_now(folder);
}

void
remove_folder(const std::string &folder)
{
	live_folders().erase(folder);
	remove_now(folder);
}

// The folder, made private to whoever runs the tests; the root inside it
// is what the program sees as "/".
std::pair<std::string, std::string>
make_folder()
{
	const char *base = getenv("TMPDIR");
	std::string folder = std::string(base && *base ? base : "/tmp") +
	    "/glimra-root-XXXXXX";

	if (!mkdtemp(folder.data()))
		fail_errno("cannot make a temporary folder");
	live_folders()[folder] = getpid();
	std::string root = folder + "/root";
	try {
		make_dir(root, 0755);
	} catch (...) {
		remove_folder(folder);
		throw;
	}
	return { folder, root };
}

struct folder_guard {
	folder_guard() { std::tie(folder, root) = make_folder(); }
	~folder_guard() { remove_folder(folder); }
	folder_guard(const folder_guard &) = delete;
	folder_guard &operator=(const folder_guard &) = delete;

	std::string folder, root;
};

std::vector<std::string>
wrapper_words(const run_options &options)
{
	return options.wrapper ? *options.wrapper : default_wrapper();
}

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

// Whether /proc gets the link into the host's; it then needs a folder
// to become the mount point.
bool
wrapped_proc(const std::string &root, const run_options &options)
{
	if (wrapper_words(options).empty() || !options.proc_under_wrapper)
		return false;
	std::string proc = root + "/proc";
	struct stat st;
	if (lstat(proc.c_str(), &st) != 0 && ::mkdir(proc.c_str(), 0755) != 0)
		fail_errno("cannot make proc");
	if (lstat(proc.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		throw std::runtime_error("test root: proc is not a folder");
	return true;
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
		options.out == stdout_to::closed ? "closed" : "open" });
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

// Drains every pipe at once, so a program that fills one while the
// harness waits on another cannot stall.
void
drain(std::vector<std::pair<int, std::string *>> streams)
{
	std::vector<pollfd> polled;
	for (const auto &s : streams)
		polled.push_back({ s.first, POLLIN, 0 });
	size_t open_count = polled.size();
	char chunk[65536];

	while (open_count > 0) {
		if (poll(polled.data(), polled.size(), -1) < 0) {
			if (errno == EINTR)
				continue;
			fail_errno("poll");
		}
		for (size_t i = 0; i < polled.size(); i++) {
			if (polled[i].fd < 0 || polled[i].revents == 0)
				continue;
			ssize_t n = ::read(polled[i].fd, chunk, sizeof chunk);
			if (n < 0 && (errno == EINTR || errno == EAGAIN))
				continue;
			if (n > 0) {
				streams[i].second->append(chunk,
				    static_cast<size_t>(n));
				continue;
			}
			// A pseudo-terminal's master answers EIO, not 0, once
			// the last slave descriptor is closed.
			polled[i].fd = -1;
			open_count--;
		}
	}
}

// Messages of the tools end in a line break; reasons read better without.
std::string
trimmed(std::string text)
{
	while (text.ends_with("\n"))
		text.pop_back();
	return text;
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

int
open_stdout(const run_options &options, const std::string &file)
{
	switch (options.out) {
	case stdout_to::file:
		return open(file.c_str(),
		    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	case stdout_to::dev_full:
		return open("/dev/full", O_WRONLY | O_CLOEXEC);
	case stdout_to::closed:
		// The set-up runs with it on /dev/null, and closes it last.
		return open("/dev/null", O_WRONLY | O_CLOEXEC);
	case stdout_to::pipe:
	case stdout_to::terminal:
		break;
	}
	return -1;
}

// A pseudo-terminal whose slave is raw before the program starts: no
// "\r\n" for "\n", no echo, nothing held back.
void
open_terminal(fd_guard &master, fd_guard &slave)
{
	master.reset(lift(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC),
	    "cannot open a pseudo-terminal"));
	char name[128];
	if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0 ||
	    ptsname_r(master.get(), name, sizeof name) != 0)
		fail_errno("cannot unlock the pseudo-terminal");
	// O_NOCTTY: it must not become the controlling terminal of the tests.
	slave.reset(lift(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC),
	    std::string("cannot open ") + name));
	termios mode;
	if (tcgetattr(slave.get(), &mode) != 0)
		fail_errno("cannot read the mode of the pseudo-terminal");
	cfmakeraw(&mode);
	if (tcsetattr(slave.get(), TCSANOW, &mode) != 0)
		fail_errno("cannot make the pseudo-terminal raw");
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
		result.out = read_fd(file.get());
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

std::string
find_tool(const std::string &name, const std::string &search_path)
{
	for (const auto &dir : split(search_path, ":")) {
		if (!dir.starts_with("/"))
			continue;
		std::string path = dir + "/" + name;
		struct stat st;
		if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
		    access(path.c_str(), X_OK) == 0)
			return path;
	}
	return "";
}

// A run of true in a fresh root: "" when it works, else what went wrong.
std::string
trial(const harness &h, const run_options &options)
{
	try {
		folder_guard scratch;
		lay_skeleton(scratch.root);
		run_result r = launch(h, scratch.folder, scratch.root, options);
		if (r.exit_code != 0 || !r.err.empty())
			return "true in a test root ended with " +
			    (r.term_signal
				    ? "signal " + std::to_string(r.term_signal)
				    : "status " + std::to_string(r.exit_code)) +
			    ": " + trimmed(r.err);
	} catch (const std::exception &e) {
		return e.what();
	}
	return "";
}

run_options
trial_options()
{
	run_options options;
	options.argv = { "/usr/bin/true" };
	options.wrapper = std::vector<std::string>{};
	return options;
}

harness
probe(const std::string &search_path)
{
	harness h;
	const std::pair<const char *, std::string *> tools[] = {
		{ "unshare", &h.unshare },
		{ "chroot", &h.chroot },
		{ "mount", &h.mount },
		{ "sh", &h.sh },
	};

	for (const auto &[name, path] : tools) {
		*path = find_tool(name, search_path);
		if (path->empty()) {
			h.reason = std::string("end-to-end tests need ") +
			    name + " (util-linux/coreutils), not found in " +
			    search_path;
			return h;
		}
	}
	if (access("/usr/bin/env", X_OK) != 0) {
		h.reason = "end-to-end tests need /usr/bin/env";
		return h;
	}
	std::string as_root;
	if (geteuid() == 0) {
		h.privileged = true;
		as_root = trial(h, trial_options());
		if (as_root.empty())
			return h;
		as_root = "as real root: " + as_root + "; ";
	}
	h.privileged = false;
	h.hostname = find_tool("hostname", search_path);
	if (h.hostname.empty()) {
		h.reason = as_root +
		    "without real root the tests need hostname, "
		    "not found in " +
		    search_path;
		return h;
	}
	std::string as_user = trial(h, trial_options());
	if (!as_user.empty())
		h.reason = "namespaces unavailable here (" + as_root +
		    "in a user namespace: " + as_user + ")";
	return h;
}

std::string
default_search_path()
{
	const char *path = getenv("PATH");
	return std::string(path ? path : "") +
	    ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
}

const harness &
cached_harness()
{
	static const harness h = probe(default_search_path());
	return h;
}

const std::string &
time_namespace_unavailable()
{
	static const std::string why = [] {
		run_options options = trial_options();
		options.boottime_offset = 0;
		std::string trouble = trial(cached_harness(), options);
		return trouble.empty()
		    ? trouble
		    : "time namespaces unavailable: " + trouble;
	}();
	return why;
}

} // namespace

std::vector<std::string>
default_environment()
{
	return { std::string("PATH=") + fake_bin + ":/usr/bin:/bin",
		"SHELL=/bin/sh" };
}

test_root::test_root(layout start)
{
	std::tie(folder_, root_) = make_folder();
	try {
		lay_skeleton(root_);
		fd_guard binary(open(built_binary, O_RDONLY | O_CLOEXEC));
		if (binary.get() < 0)
			fail_errno(
			    std::string("cannot read the built program ") +
			    built_binary);
		write(root_binary, read_fd(binary.get()), 0755);
		if (start == accounts)
			lay_default_accounts();
	} catch (...) {
		remove_folder(folder_);
		throw;
	}
}

test_root::~test_root()
{
	remove_folder(folder_);
}

void
test_root::write(const std::string &path, const std::string &bytes,
    mode_t mode) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(must_open_parent(root_, path, true));
	fd_guard file(openat(parent.get(), parts.back().c_str(),
	    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));

	if (file.get() < 0)
		fail_errno("cannot write " + path);
	if (fchmod(file.get(), mode) != 0)
		fail_errno("cannot set the mode of " + path);
	write_all(file.get(), bytes, path);
}

void
test_root::mkdir(const std::string &path, mode_t mode) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(must_open_parent(root_, path, true));
	const char *name = parts.back().c_str();

	if (mkdirat(parent.get(), name, 0700) != 0 && errno != EEXIST)
		fail_errno("cannot make " + path);
	fd_guard dir(openat(parent.get(), name,
	    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
	if (dir.get() < 0)
		fail_errno("cannot open " + path);
	if (fchmod(dir.get(), mode) != 0)
		fail_errno("cannot set the mode of " + path);
}

void
test_root::symlink(const std::string &target, const std::string &path) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(must_open_parent(root_, path, true));
	const char *name = parts.back().c_str();
	struct stat st;

	if (fstatat(parent.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
	    !S_ISDIR(st.st_mode))
		unlinkat(parent.get(), name, 0);
	if (symlinkat(target.c_str(), parent.get(), name) != 0)
		fail_errno("cannot link " + path);
}

void
test_root::remove(const std::string &path) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(open_parent(root_, parts, false));
	struct stat st;

	if (parent.get() < 0 ||
	    fstatat(parent.get(), parts.back().c_str(), &st,
		AT_SYMLINK_NOFOLLOW) != 0)
		return;
	std::error_code ec;
	// No folder on the way is a link (open_parent saw to it), and
	// remove_all removes links rather than follow them.
	std::filesystem::remove_all(host_path(path), ec);
	if (ec)
		throw std::runtime_error(
		    "test root: cannot remove " + path + ": " + ec.message());
}

void
test_root::fake_tool(const std::string &name, const std::string &body) const
{
	write(std::string(fake_bin) + "/" + name, "#!/bin/sh\n" + body, 0755);
}

void
test_root::lay_default_accounts() const
{
	write("etc/passwd",
	    "root:x:0:0:root:/root:/bin/sh\n"
	    "tester:x:1000:1000::/home/tester:/bin/sh\n");
	write("etc/group", "root:x:0:\ntester:x:1000:\n");
}

bool
test_root::exists(const std::string &path) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(open_parent(root_, parts, false));
	struct stat st;

	return parent.get() >= 0 &&
	    fstatat(parent.get(), parts.back().c_str(), &st,
		AT_SYMLINK_NOFOLLOW) == 0;
}

std::string
test_root::read(const std::string &path) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(must_open_parent(root_, path, false));
	fd_guard file(openat(parent.get(), parts.back().c_str(),
	    O_RDONLY | O_NOFOLLOW | O_CLOEXEC));

	if (file.get() < 0)
		fail_errno("cannot read " + path);
	return read_fd(file.get());
}

std::string
test_root::host_path(const std::string &path) const
{
	std::string full = root_;

	for (const auto &part : components(path))
		full += "/" + part;
	return full;
}

run_result
test_root::run(const run_options &options) const
{
	if (std::string why = run_unavailable(options); !why.empty())
		throw std::runtime_error("test root: " + why);
	return launch(cached_harness(), folder_, root_, options);
}

std::string
namespaces_unavailable()
{
	return cached_harness().reason;
}

std::string
namespaces_unavailable_on(const std::string &search_path)
{
	return probe(search_path).reason;
}

std::string
run_unavailable(const run_options &options)
{
	const harness &h = cached_harness();

	if (!h.reason.empty())
		return h.reason;
	if (!h.privileged && (options.uid != 0 || options.gid != 0))
		return "running as uid " + std::to_string(options.uid) +
		    ", gid " + std::to_string(options.gid) +
		    " needs the tests to run as real root";
	if (options.uptime || options.boottime_offset)
		return time_namespace_unavailable();
	return "";
}

std::vector<std::string>
default_wrapper()
{
	const char *words = getenv("GLIMRA_TEST_WRAPPER");
	return words ? split(words, " \t") : std::vector<std::string>{};
}

int64_t
host_boottime_seconds()
{
	timespec now;

	if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
		fail_errno("CLOCK_BOOTTIME");
	return now.tv_sec;
}
