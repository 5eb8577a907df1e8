// The end-to-end harness, checked with host programs: what a run sees of
// the root, its user, host name, clock, streams, arguments and environment,
// and that nothing is left behind or written outside.
#include "testing/test_root.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "testing/test_support.h"

namespace {

// These checks run host programs bare, whatever wrapper CI asks for.
run_options
bare(std::vector<std::string> argv)
{
	run_options options;
	options.argv = std::move(argv);
	options.wrapper = std::vector<std::string>{};
	return options;
}

run_options
shell(const std::string &script, std::vector<std::string> args = {})
{
	run_options options = bare({ "/bin/sh", "-c", script, "sh" });
	options.argv.insert(options.argv.end(), args.begin(), args.end());
	return options;
}

std::string
folder_of(const test_root &root)
{
	return std::filesystem::path(root.host_path("usr"))
	    .parent_path()
	    .parent_path()
	    .string();
}

bool
host_mounts_under(const std::string &folder)
{
	std::ifstream info("/proc/self/mountinfo");
	std::string line;

	while (std::getline(info, line))
		if (line.find(" " + folder) != std::string::npos)
			return true;
	return false;
}

std::string
host_name_now()
{
	char name[256] = "";
	gethostname(name, sizeof name - 1);
	return name;
}

// Mount points of this process's /proc/self/mountinfo at or below path.
std::vector<std::string>
mount_points_under(const std::string &path)
{
	std::ifstream info("/proc/self/mountinfo");
	std::vector<std::string> found;
	std::string line;

	while (std::getline(info, line)) {
		std::istringstream fields(line);
		std::string field, point;
		for (int i = 0; i < 5 && fields >> field; i++)
			point = field;
		if (point == path || point.starts_with(path + "/"))
			found.push_back(point);
	}
	return found;
}

// In a child process chrooted to the root of chroot, inside a mount
// namespace of the test's own: the folder holding that root is bound to
// itself and shared there, so the root is a plain folder, not a mount
// point, and any mount a run makes in its own namespace without first
// making it private also lands in the child's, where fn can see it. The
// skeleton's folders get the host's, /proc the host's too, and the program
// under test sits at its own path. Where the tests already run in such a
// chroot (the mount table, which shows only what lies inside the root,
// has no line for "/"), fn runs there as it is: the host's mounts cannot
// be reached from inside to make them private. Returns what fn returned,
// or why the chroot failed.
std::string
in_plain_chroot(const test_root &chroot_root,
    const std::function<std::string()> &fn)
{
	std::string folder = folder_of(chroot_root);
	std::string root =
	    std::filesystem::path(chroot_root.host_path("usr")).parent_path();
	std::string program = binary_under_test();
	auto lay = [&] {
		if (mount_points_under("/").empty())
			return fn();
		auto mounted = [](int result, const std::string &what) {
			if (result != 0)
				throw std::runtime_error(
				    what + ": " + strerror(errno));
		};
		auto bind = [&](const std::string &from,
				const std::string &to) {
			mounted(mount(from.c_str(), to.c_str(), nullptr,
				    MS_BIND | MS_REC, nullptr),
			    "bind " + from);
		};
		mounted(unshare(CLONE_NEWNS), "unshare");
		mounted(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE,
			    nullptr),
		    "make the test's mounts private");
		bind(folder, folder);
		mounted(mount(nullptr, folder.c_str(), nullptr, MS_SHARED,
			    nullptr),
		    "share the folder");
		for (const auto &entry :
		    std::filesystem::directory_iterator(root)) {
			std::string name = entry.path().filename().string();
			if (entry.is_directory() && !entry.is_symlink() &&
			    name != "dev" && name != "tmp")
				bind("/" + name, entry.path().string());
		}
		chroot_root.mkdir("proc");
		bind("/proc", root + "/proc");
		// The chroot's own copy of the program is never run, and it
		// would stand where a build below /glimra must be reached (CI's
		// Debian roots mount the checkout there).
		chroot_root.remove(root_binary);
		chroot_root.write(program, "");
		bind(program, chroot_root.host_path(program));
		mounted(chroot(root.c_str()) || chdir("/"), "chroot");
		setenv("TMPDIR", "/tmp", 1);
		return fn();
	};

	int ends[2];
	if (pipe2(ends, O_CLOEXEC) != 0)
		throw std::runtime_error("pipe");
	pid_t pid = fork();
	if (pid == 0) {
		close(ends[0]);
		std::string said;
		try {
			said = lay();
		} catch (const std::exception &e) {
			said = std::string("failed: ") + e.what();
		}
		ssize_t ignored = write(ends[1], said.data(), said.size());
		(void)ignored;
		_exit(0);
	}
	close(ends[1]);
	std::string said = pid < 0 ? "cannot fork" : read_all(ends[0]);
	close(ends[0]);
	if (pid > 0)
		waitpid(pid, nullptr, 0);
	return said;
}

} // namespace

TEST(TestRoot, FixtureFilesShadowTheHostsAtTheRealPaths)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;
	const std::string os_release = "NAME=\"Fixture OS\"\nID=fixture\n";
	const std::string meminfo = "MemTotal: 1000 kB\nMemFree: 10 kB\n";
	const std::string model = "Fixture Board\n";
	root.write("/etc/os-release", os_release);
	root.write("proc/meminfo", meminfo);
	root.write("sys/devices/virtual/dmi/id/product_name", model);

	run_result r = root.run(bare({ "/usr/bin/cat", "/etc/os-release",
	    "/proc/meminfo", "/sys/devices/virtual/dmi/id/product_name" }));

	EXPECT_EQ(r.out, os_release + meminfo + model);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.exit_code, 0);
}

TEST(TestRoot, OnlyWhatATestLaysExists)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root(test_root::bare);
	const std::string script =
	    "for p; do if test -e \"$p\"; then echo \"$p\"; fi; done";
	const std::vector<std::string> probed = { "/system", "/etc",
		"/proc/self", "/proc/1", "/sys/devices", "/home", "/root",
		"/bin/sh", "/usr/bin/env", "/dev/null", "/tmp", "/glimra" };

	// No procfs or sysfs, no host /etc: only the skeleton and the program.
	EXPECT_EQ(root.run(shell(script, probed)).out,
	    "/bin/sh\n/usr/bin/env\n/dev/null\n/tmp\n/glimra\n");

	root.mkdir("system");
	root.write("proc/self/status", "");
	EXPECT_EQ(root.run(shell(script, probed)).out,
	    "/system\n/proc/self\n/bin/sh\n/usr/bin/env\n/dev/null\n/tmp\n"
	    "/glimra\n");
}

TEST(TestRoot, DefaultAccountsNameRootAndTester)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root with_accounts;
	test_root without(test_root::bare);
	const run_options names = shell("id -un; id -gn");

	run_result r = with_accounts.run(names);
	EXPECT_EQ(r.out, "root\nroot\n");
	EXPECT_EQ(r.exit_code, 0);
	EXPECT_EQ(with_accounts.read("etc/passwd"),
	    "root:x:0:0:root:/root:/bin/sh\n"
	    "tester:x:1000:1000::/home/tester:/bin/sh\n");

	r = without.run(names);
	EXPECT_EQ(r.out, "0\n0\n");
	EXPECT_EQ(r.err,
	    "id: cannot find name for user ID 0\n"
	    "id: cannot find name for group ID 0\n");
	EXPECT_EQ(r.exit_code, 1);
}

TEST(TestRoot, RunsAsTheChosenUidAndGid)
{
	const struct {
		uid_t uid;
		gid_t gid;
		const char *out;
		const char *err;
		int exit_code;
		std::optional<uid_t> euid = std::nullopt;
	} cases[] = {
		// an account and its group from the default fixture set
		{ tester_uid, tester_gid,
		    "1000\n1000\n1000\n1000\ntester\ntester\n", "", 0 },
		// neither has an entry: id falls back to the numbers
		{ 1234, 4321, "1234\n1234\n4321\n4321\n1234\n4321\n",
		    "id: cannot find name for user ID 1234\n"
		    "id: cannot find name for group ID 4321\n",
		    1 },
		// real and effective apart, either way round; no extra groups
		{ 0, 0, "0\n1000\n0\n0\ntester\nroot\n", "", 0, tester_uid },
		{ tester_uid, tester_gid, "1000\n0\n1000\n1000\nroot\ntester\n",
		    "", 0, 0 },
	};
	test_root root;
	// A fixture laid by root stays readable after the switch.
	root.write("etc/os-release", "ID=fixture\n");

	for (const auto &c : cases) {
		SCOPED_TRACE(c.uid);
		// -p: a shell started with its ids apart would otherwise make
		// the effective one the real one.
		run_options options = bare({ "/bin/sh", "-p", "-c",
		    "id -ru; id -u; id -g; id -G; "
		    "cat /etc/os-release >/dev/null && id -un; id -gn" });
		options.uid = c.uid;
		options.gid = c.gid;
		options.euid = c.euid;
		GLIMRA_SKIP_UNLESS_RUNNABLE(options);
		run_result r = root.run(options);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.exit_code, c.exit_code);
	}
}

TEST(TestRoot, HostNameIsSetInItsOwnNamespace)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	const std::string longest = std::string(30, 'a') + "." +
	    std::string(33, 'b');
	ASSERT_EQ(longest.size(), 64u);
	const struct {
		const char *set; // null keeps the default
		std::string seen;
	} cases[] = {
		{ nullptr, default_host_name }, // never the host's own
		{ "glimra-box", "glimra-box" },
		{ longest.c_str(), longest }, // the kernel's limit
	};
	test_root root;
	const std::string before = host_name_now();

	for (const auto &c : cases) {
		SCOPED_TRACE(c.seen);
		run_options options = bare({ "/usr/bin/uname", "-n" });
		if (c.set)
			options.host_name = c.set;
		run_result r = root.run(options);
		EXPECT_EQ(r.out, c.seen + "\n");
		EXPECT_EQ(r.exit_code, 0);
	}
	EXPECT_EQ(host_name_now(), before);
}

TEST(TestRoot, StdoutGoesWhereTheOptionsSay)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	const struct {
		stdout_to out;
		const char *kind; // what stat finds on descriptor 1
		const char *shown;
		const char *write_error; // "" when printf succeeds
	} cases[] = {
		{ stdout_to::pipe, "fifo\n", "abc", "" },
		{ stdout_to::file, "regular empty file\n", "abc", "" },
		{ stdout_to::dev_full, "character special file\n", "",
		    "printf: write error: No space left on device\n" },
		{ stdout_to::closed, "none\n", "",
		    "printf: write error: Bad file descriptor\n" },
		{ stdout_to::terminal, "character special file\n", "abc", "" },
		{ stdout_to::hung_up_terminal, "character special file\n", "",
		    "printf: write error: Input/output error\n" },
		{ stdout_to::full_pipe, "fifo\n", "",
		    "printf: write error: Resource temporarily unavailable\n" },
	};
	test_root root;

	for (const auto &c : cases) {
		SCOPED_TRACE(c.kind);
		// printf by its bare name (env, not the shell's own), so that
		// coreutils names itself alike in every version: 9.1 by the
		// path it was started by, newer ones by their base name.
		run_options options = shell(
		    "stat -c %F - <&1 >&2 2>/dev/null || echo none >&2; "
		    "env printf abc");
		options.out = c.out;
		run_result r = root.run(options);
		const std::string err = std::string(c.kind) + c.write_error;
		EXPECT_EQ(r.out, c.shown);
		// Only the shell's own complaint about the closed descriptor
		// comes before.
		if (c.out == stdout_to::closed)
			EXPECT_TRUE(r.err.ends_with(err)) << r.err;
		else
			EXPECT_EQ(r.err, err);
		EXPECT_EQ(r.exit_code, *c.write_error ? 1 : 0);
	}
}

TEST(TestRoot, FullPipeTakesWritesOnceAToolHasReadItsFiller)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;
	// The first write fails and is lost, the one after the drain arrives;
	// the drain reads the filler alone, so "b" is still there after the
	// run, and the named pipe is gone with it.
	run_options options = shell("env printf a; " + full_pipe_drain() +
	    "[ -p " + full_pipe_path +
	    " ] || echo 'no pipe' >&2; "
	    "env printf b");
	options.out = stdout_to::full_pipe;
	run_result r = root.run(options);
	EXPECT_EQ(r.out, "b");
	EXPECT_EQ(r.err,
	    "printf: write error: Resource temporarily unavailable\n");
	EXPECT_EQ(r.exit_code, 0);
	EXPECT_FALSE(root.exists(full_pipe_path));

	// Elsewhere the drain does nothing, and is quiet about it.
	options.out = stdout_to::pipe;
	r = root.run(options);
	EXPECT_EQ(r.out, "ab");
	EXPECT_EQ(r.err, "no pipe\n");
}

TEST(TestRoot, TerminalStdoutIsATtyAndPassesEveryByteUnchanged)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	std::string every_byte;
	for (int b = 1; b < 256; b++)
		every_byte += static_cast<char>(b);
	// A cooked terminal would turn "\n" into "\r\n"; more than the
	// terminal buffers (4 KiB) shows the harness drains it as it fills,
	// and the last bytes still arrive when the program has ended.
	const std::string bytes = "a\nb\r\n\r\r\n\n" + every_byte +
	    std::string(100000, 'x') + every_byte + "\n";
	const struct {
		stdout_to out;
		const char *tty; // what the shell finds of descriptor 1
	} cases[] = {
		{ stdout_to::pipe, "no\n" },
		{ stdout_to::file, "no\n" },
		{ stdout_to::terminal, "yes\n" },
	};
	test_root root;

	for (const auto &c : cases) {
		SCOPED_TRACE(c.tty);
		run_options options =
		    shell("tty=no; [ -t 1 ] && tty=yes; echo $tty >&2; "
			  "[ -t 0 ] && echo 'stdin a tty' >&2; "
			  "[ -t 2 ] && echo 'stderr a tty' >&2; "
			  "/usr/bin/printf %s \"$1\"",
			{ bytes });
		options.out = c.out;
		run_result r = root.run(options);
		EXPECT_EQ(r.out, bytes);
		EXPECT_EQ(r.err, c.tty);
		EXPECT_EQ(r.exit_code, 0);
	}
}

TEST(TestRoot, StderrCanShareStdoutsDestination)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	// Interleaved writes show one shared stream: a second open of the
	// file would overwrite, a second pipe or terminal would lose order.
	const struct {
		stdout_to out;
		const char *shown;
	} cases[] = {
		{ stdout_to::pipe, "1a2b3c" },
		{ stdout_to::file, "1a2b3c" },
		{ stdout_to::terminal, "1a2T4b3Ec" },
	};
	test_root root;

	for (const auto &c : cases) {
		SCOPED_TRACE(c.shown);
		run_options options = shell(
		    "printf 1a; printf 2 >&2; [ -t 1 ] && printf T; "
		    "[ -t 2 ] && printf 4 >&2; printf b; printf 3 >&2; "
		    "[ -t 2 ] && printf E; printf c");
		options.out = c.out;
		options.stderr_to_stdout = true;
		run_result r = root.run(options);
		EXPECT_EQ(r.out, c.shown);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.exit_code, 0);
	}
}

TEST(TestRoot, StdinIsDevNullOrClosed)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	const struct {
		stdin_from in;
		const char *out;
		const char *err;
		int exit_code;
	} cases[] = {
		{ stdin_from::dev_null, "character special file\n", "", 0 },
		{ stdin_from::closed, "",
		    "stat: cannot stat standard input: Bad file descriptor\n",
		    1 },
	};
	test_root root;

	for (const auto &c : cases) {
		SCOPED_TRACE(c.out);
		// A bare name, so that every coreutils names itself alike.
		run_options options = bare({ "stat", "-c", "%F", "-" });
		options.in = c.in;
		run_result r = root.run(options);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.exit_code, c.exit_code);
	}
}

TEST(TestRoot, NoDescriptorOfTheTestReachesTheProgram)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;
	// Without close-on-exec, as a careless test might leave one, and
	// above the four descriptors the harness puts in place. The shell
	// checks 0 to 9 only: it takes no more digits, and it parks its own
	// saved descriptors from 10 up.
	int low = open("/dev/null", O_RDONLY);
	ASSERT_GE(low, 0);
	int stray = fcntl(low, F_DUPFD, 4);
	close(low);
	ASSERT_GE(stray, 4);
	ASSERT_LE(stray, 9);

	run_result r = root.run(
	    shell("for fd in 0 1 2 3 4 5 6 7 8 9; do "
		  "if (true <&\"$fd\") 2>/dev/null; then echo $fd; fi; done"));
	close(stray);

	EXPECT_EQ(r.out, "0\n1\n2\n");
	EXPECT_EQ(r.err, "");
}

TEST(TestRoot, ArgumentsArriveByteForByte)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	std::string every_byte;
	for (int b = 1; b < 256; b++)
		every_byte += static_cast<char>(b);
	const std::string args[] = {
		"%n%s%d", // no format is ever built from an argument
		"'\"$(touch /tmp/ran)`touch /tmp/ran`\\", // nor a script
		"-n", "--", "", "A=B", " leading and trailing ",
		"line\nbreak\ttab", every_byte,
		std::string(100000, 'x'), // under the kernel's 128 KiB
	};
	test_root root;
	run_options options = bare({ "/usr/bin/printf", "[%s]" });
	std::string expected;
	for (const auto &arg : args) {
		options.argv.push_back(arg);
		expected += "[" + arg + "]";
	}

	run_result r = root.run(options);

	EXPECT_EQ(r.out, expected);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.exit_code, 0);
	EXPECT_FALSE(root.exists("tmp/ran"));
}

TEST(TestRoot, EnvironmentIsExactlyTheGivenList)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	const struct {
		std::vector<std::string> env;
		const char *printed;
	} cases[] = {
		{ default_environment(),
		    "PATH=/fake/bin:/usr/bin:/bin\nSHELL=/bin/sh\n" },
		{ { "A=1", "B=x y", "ODD=%n'\"$(x)\xff", "EMPTY=" },
		    "A=1\nB=x y\nODD=%n'\"$(x)\xff\nEMPTY=\n" },
		{ {}, "" },
	};
	// Set here so that inheriting it would show.
	env_guard home("HOME");
	setenv("HOME", "/leaked", 1);
	test_root root;

	for (const auto &c : cases) {
		SCOPED_TRACE(c.printed);
		run_options options = bare({ "/usr/bin/env" });
		options.env = c.env;
		run_result r = root.run(options);
		EXPECT_EQ(r.out, c.printed);
		EXPECT_EQ(r.exit_code, 0);
	}
}

TEST(TestRoot, WorkingDirectoryIsTheChosenOneInsideTheRoot)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;
	root.mkdir("system");

	run_result r = root.run(bare({ "/usr/bin/pwd" }));
	EXPECT_EQ(r.out, "/\n");

	run_options options = bare({ "/usr/bin/pwd" });
	options.cwd = "/system";
	r = root.run(options);
	EXPECT_EQ(r.out, "/system\n");
	EXPECT_EQ(r.exit_code, 0);
}

TEST(TestRoot, FakeToolsComeFirstOnThePath)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;
	// The host's /usr has a real dpkg; the fake must win.
	root.fake_tool("dpkg", "echo \"fake dpkg in $PWD:\" \"$@\"\n");
	root.mkdir("system");
	run_options options = bare({ "sh", "-c", "dpkg -l" });
	options.cwd = "/system";

	run_result r = root.run(options);

	EXPECT_EQ(r.out, "fake dpkg in /system: -l\n");
	EXPECT_EQ(r.err, "");
}

TEST(TestRoot, UsrIsTheHostsAndReadOnly)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;

	// Asks the kernel rather than trying a write that could reach the host.
	run_result r = root.run(shell("test -w /usr && echo writable; "
				      "test -w /tmp && echo tmp writable; test "
				      "-x /usr/bin/env && echo env"));

	EXPECT_EQ(r.out, "tmp writable\nenv\n");
}

TEST(TestRoot, WritesInsideLandInTheRoot)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;

	run_result r = root.run(shell("echo made >/tmp/made"));

	EXPECT_EQ(r.exit_code, 0);
	EXPECT_EQ(root.read("tmp/made"), "made\n");
}

TEST(TestRoot, ExitStatusAndSignalReachTheTest)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	const struct {
		const char *script;
		int exit_code;
		int term_signal;
	} cases[] = {
		{ "exit 0", 0, 0 },
		{ "exit 42", 42, 0 },
		{ "exit 125", 125, 0 }, // the set-up's own failure code
		{ "kill -TERM $$", -1, SIGTERM },
		{ "kill -KILL $$", -1, SIGKILL },
	};
	test_root root;

	for (const auto &c : cases) {
		SCOPED_TRACE(c.script);
		run_result r = root.run(shell(c.script));
		EXPECT_EQ(r.exit_code, c.exit_code);
		EXPECT_EQ(r.term_signal, c.term_signal);
	}

	// With a time namespace unshare forks and passes the signal on.
	run_options timed = shell("kill -TERM $$");
	timed.boottime_offset = 0;
	if (run_unavailable(timed).empty()) {
		run_result r = root.run(timed);
		EXPECT_EQ(r.exit_code, -1);
		EXPECT_EQ(r.term_signal, SIGTERM);
	}
}

TEST(TestRoot, BrokenSetUpThrowsInsteadOfReporting)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;
	// Without its mount point /dev/null cannot be bound.
	root.remove("dev");

	try {
		root.run(bare({ "/usr/bin/true" }));
		FAIL() << "a run in a broken root reported a result";
	} catch (const std::runtime_error &e) {
		EXPECT_NE(std::string(e.what()).find("cannot bind /dev/null"),
		    std::string::npos)
		    << e.what();
	}
}

TEST(TestRoot, OptionsNoRunCouldHonourAreRefused)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	const struct {
		const char *what;
		void (*spoil)(run_options &);
	} cases[] = {
		{ "no argv",
		    [](run_options &o) {
			    o.argv.clear();
		    } },
		{ "zero byte",
		    [](run_options &o) {
			    o.argv.push_back(std::string("a\0b", 3));
		    } },
		{ "no =",
		    [](run_options &o) {
			    o.env = { "PATH" };
		    } },
		{ "empty name",
		    [](run_options &o) {
			    o.env = { "=x" };
		    } },
		{ "= in the program",
		    [](run_options &o) {
			    o.argv = { "a=b" };
		    } },
		{ "relative cwd",
		    [](run_options &o) {
			    o.cwd = "system";
		    } },
		{ "long host name",
		    [](run_options &o) {
			    o.host_name = std::string(65, 'h');
		    } },
		{ "line break",
		    [](run_options &o) {
			    o.host_name = "a\nb";
		    } },
		{ "both clocks",
		    [](run_options &o) {
			    o.uptime = 1;
			    o.boottime_offset = 1;
		    } },
		{ "negative uptime",
		    [](run_options &o) {
			    o.uptime = -1;
		    } },
		{ "stderr on /dev/full",
		    [](run_options &o) {
			    o.out = stdout_to::dev_full;
			    o.stderr_to_stdout = true;
		    } },
		{ "stderr on a closed stdout",
		    [](run_options &o) {
			    o.out = stdout_to::closed;
			    o.stderr_to_stdout = true;
		    } },
		{ "stderr on a hung-up terminal",
		    [](run_options &o) {
			    o.out = stdout_to::hung_up_terminal;
			    o.stderr_to_stdout = true;
		    } },
		{ "stderr on the full pipe",
		    [](run_options &o) {
			    o.out = stdout_to::full_pipe;
			    o.stderr_to_stdout = true;
		    } },
	};
	test_root root;

	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		run_options options = bare({ "/usr/bin/true" });
		c.spoil(options);
		EXPECT_THROW(root.run(options), std::invalid_argument);
	}
}

TEST(TestRoot, WrapperRunsInFrontOfTheProgram)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	const struct {
		const char *variable; // GLIMRA_TEST_WRAPPER, null: unset
		std::optional<std::vector<std::string>> wrapper;
		const char *out;
		int exit_code;
	} cases[] = {
		{ nullptr,
		    std::vector<std::string>{ "/usr/bin/env", "WRAPPED=yes" },
		    "yes\n", 0 },
		// the variable's words, split at runs of spaces
		{ "/usr/bin/env  WRAPPED=from-ci ", std::nullopt, "from-ci\n",
		    0 },
		// an explicit empty wrapper wins over the variable
		{ "/usr/bin/env WRAPPED=from-ci", std::vector<std::string>{},
		    "", 1 },
		{ nullptr, std::nullopt, "", 1 },
	};
	env_guard variable("GLIMRA_TEST_WRAPPER");
	test_root root;

	for (const auto &c : cases) {
		SCOPED_TRACE(c.out);
		if (c.variable)
			setenv("GLIMRA_TEST_WRAPPER", c.variable, 1);
		else
			unsetenv("GLIMRA_TEST_WRAPPER");
		run_options options = bare({ "/usr/bin/printenv", "WRAPPED" });
		options.wrapper = c.wrapper;
		run_result r = root.run(options);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.exit_code, c.exit_code);
	}
}

TEST(TestRoot, WrapperFindsProcSelfAndTheProgramOnlyTheFixtures)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	const struct {
		std::vector<std::string> wrapper;
		bool proc_under_wrapper;
		const char *out;
	} cases[] = {
		{ {}, true, "MemTotal: 1 kB\n" }, // bare: /proc as laid
		{ { "/usr/bin/env" }, true, "maps\nMemTotal: 1 kB\n" },
		{ { "/usr/bin/env" }, false, "MemTotal: 1 kB\n" },
	};
	test_root root;
	root.write("proc/meminfo", "MemTotal: 1 kB\n");

	for (const auto &c : cases) {
		SCOPED_TRACE(c.out);
		// The host's /proc/uptime never shows, nor can its /proc be
		// written through the link.
		run_options options = shell(
		    "test -r /proc/self/maps && echo maps; "
		    "test -w /proc/self/comm && echo writable; "
		    "test -e /proc/uptime && echo uptime; cat /proc/meminfo");
		options.wrapper = c.wrapper;
		options.proc_under_wrapper = c.proc_under_wrapper;
		run_result r = root.run(options);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, "");
	}
	EXPECT_EQ(root.read("proc/meminfo"), "MemTotal: 1 kB\n");
	EXPECT_FALSE(root.exists("proc/self"));
}

TEST(TestRoot, ValgrindRunsAsAWrapper)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	if (access("/usr/bin/valgrind", X_OK) != 0)
		GTEST_SKIP() << "needs /usr/bin/valgrind (valgrind), not found";
	test_root root;
	root.write("proc/meminfo", "MemTotal: 1 kB\n");
	// A bare name, so that every coreutils names itself alike.
	run_options options = bare({ "cat", "/proc/meminfo" });
	options.wrapper = std::vector<std::string>{ "/usr/bin/valgrind", "-q",
		"--error-exitcode=99" };
	// No /proc/uptime laid, none shown, though valgrind has its /proc/self.
	options.argv.push_back("/proc/uptime");

	run_result r = root.run(options);

	EXPECT_EQ(r.out, "MemTotal: 1 kB\n");
	EXPECT_EQ(r.err, "cat: /proc/uptime: No such file or directory\n");
	EXPECT_EQ(r.exit_code, 1);
}

TEST(TestRoot, BootTimeIsPlacedInItsOwnNamespace)
{
	run_options options = bare({ "/usr/bin/python3", "-c",
	    "import time; "
	    "print(int(time.clock_gettime(time.CLOCK_BOOTTIME)))" });
	options.uptime = 86400 + 30;
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	if (access("/usr/bin/python3", X_OK) != 0)
		GTEST_SKIP() << "needs /usr/bin/python3 (python3) to read the "
				"clock with, not found";
	test_root root;

	// The run can only add its own duration to the chosen uptime.
	int64_t before = host_boottime_seconds();
	run_result r = root.run(options);
	int64_t after = host_boottime_seconds();
	ASSERT_EQ(r.exit_code, 0) << r.err;
	int64_t seen = std::stoll(r.out);
	EXPECT_GE(seen, 86400 + 30);
	EXPECT_LE(seen, 86400 + 30 + (after - before) + 1);

	options.uptime.reset();
	options.boottime_offset = 1000000;
	before = host_boottime_seconds();
	r = root.run(options);
	after = host_boottime_seconds();
	seen = std::stoll(r.out);
	EXPECT_GE(seen, before + 1000000);
	EXPECT_LE(seen, after + 1000000);
}

TEST(TestRoot, BuiltProgramIsCopiedIn)
{
	test_root root;
	struct stat st;

	EXPECT_EQ(root.read(root_binary), read_file(binary_under_test()));
	ASSERT_EQ(stat(root.host_path(root_binary).c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST(TestRoot, FolderIsGoneAfterwardsAndTheHostNeverSawAMount)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	std::string folder;
	{
		test_root root;
		folder = folder_of(root);
		run_result r = root.run(shell("test -x /usr/bin/env"));
		EXPECT_EQ(r.exit_code, 0);
		// The bind of /usr lived in the run's namespace only.
		EXPECT_TRUE(std::filesystem::is_empty(root.host_path("usr")));
		EXPECT_FALSE(host_mounts_under(folder));
		EXPECT_TRUE(std::filesystem::exists(folder));
	}
	EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(TestRoot, RunsInAChrootWhoseRootIsNoMountPoint)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	run_options as_tester;
	as_tester.uid = tester_uid;
	if (!run_unavailable(as_tester).empty())
		GTEST_SKIP() << "laying a chroot needs namespaces as real root";
	test_root chroot_root(test_root::bare);

	std::string seen = in_plain_chroot(chroot_root, [] {
		std::string said;
		if (!mount_points_under("/").empty())
			said += "the chroot's root is a mount point\n";
		test_root root;
		std::string folder = folder_of(root);
		run_result r = root.run(
		    shell("echo ran; test -x /usr/bin/env"));
		said += r.out + r.err + "status " +
		    std::to_string(r.exit_code) + "\n";
		for (const auto &point : mount_points_under(folder))
			said += "left mounted: " + point + "\n";
		return said;
	});

	EXPECT_EQ(seen, "ran\nstatus 0\n");
}

TEST(TestRoot, WritesNeverFollowALaidLink)
{
	temp_dir outside;
	outside.write("secret", "kept");
	test_root root;
	root.symlink(outside.path(), "escape");
	root.symlink(outside.path() + "/leaf", "leaf");
	root.symlink(outside.path() + "/secret", "secret");

	EXPECT_THROW(root.write("escape/file", "x"), std::runtime_error);
	EXPECT_THROW(root.write("escape/secret", "x"), std::runtime_error);
	EXPECT_THROW(root.mkdir("escape/folder"), std::runtime_error);
	EXPECT_THROW(root.write("leaf", "x"), std::runtime_error);
	EXPECT_THROW(root.write("secret", "x"), std::runtime_error);
	EXPECT_THROW(root.read("escape/secret"), std::runtime_error);
	EXPECT_THROW(root.read("secret"), std::runtime_error);
	EXPECT_THROW(root.write("../beside", "x"), std::invalid_argument);
	EXPECT_THROW(root.write("etc/./passwd", "x"), std::invalid_argument);
	EXPECT_EQ(read_file(outside.path() + "/secret"), "kept");
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(
				    outside.path()),
		      std::filesystem::directory_iterator()),
	    1);
	EXPECT_FALSE(std::filesystem::exists(folder_of(root) + "/beside"));

	// Removing a link leaves what it points at.
	root.remove("escape");
	EXPECT_FALSE(root.exists("escape"));
	EXPECT_EQ(read_file(outside.path() + "/secret"), "kept");
}

TEST(TestRoot, ProbeNamesWhatIsMissing)
{
	temp_dir empty;
	std::string why = namespaces_unavailable_on(empty.path());
	EXPECT_NE(why.find("unshare"), std::string::npos) << why;
	EXPECT_NE(why.find(empty.path()), std::string::npos) << why;

	// An unshare that the kernel refuses, as in a locked-down container.
	temp_dir refused;
	refused.write("unshare",
	    "#!/bin/sh\n"
	    "echo 'unshare: unshare failed: Operation not permitted' >&2\n"
	    "exit 1\n");
	chmod((refused.path() + "/unshare").c_str(), 0755);
	why = namespaces_unavailable_on(
	    refused.path() + ":/usr/sbin:/usr/bin:/sbin:/bin");
	// Without /usr/bin/env, as on Termux, the probe stops there and
	// never starts unshare.
	const char *said = access("/usr/bin/env", X_OK) == 0
	    ? "Operation not permitted"
	    : "end-to-end tests need /usr/bin/env";
	EXPECT_NE(why.find(said), std::string::npos) << why;
}
