// The built program in throwaway roots while the system works against it:
// system calls that fail (through the fault launcher's seccomp filter), a
// meminfo it may not read, standard input closed, and a reader of its
// output that goes away after one byte.
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "testing/e2e_expect.h"
#include "testing/e2e_report.h"
#include "testing/libc_differences.h"
#include "testing/program_under_test.h"
#include "testing/test_root.h"
#include "testing/test_support.h"

#ifndef GLIMRA_FAULT_LAUNCHER
#error "GLIMRA_FAULT_LAUNCHER must name the built fault launcher"
#endif

namespace {

constexpr char root_launcher[] = "/fault_launcher";

// LeakSanitizer stops the world through clone when the program exits,
// which the cases without new processes deny it.
#ifdef __SANITIZE_ADDRESS__
constexpr bool leak_checked = true;
#else
constexpr bool leak_checked = false;
#endif

// A launcher built for the program under test's machine and C library
// may stand in for the one built here (GLIMRA_TEST_FAULT_LAUNCHER).
std::string
launcher_path()
{
	const char *chosen = getenv("GLIMRA_TEST_FAULT_LAUNCHER");
	return chosen && *chosen ? chosen : GLIMRA_FAULT_LAUNCHER;
}

// Copies the launcher into root and sets options to run the program under
// rules ("uname=EPERM"...). The launcher runs under the harness's wrapper,
// so an emulator starts it, and it starts the program directly.
void
with_faults(const test_root &root, run_options &options,
    const std::vector<std::string> &rules)
{
	if (!root.exists(root_launcher))
		root.write(root_launcher, read_file(launcher_path()), 0755);
	std::vector<std::string> wrapper = default_wrapper();
	wrapper.push_back(root_launcher);
	wrapper.insert(wrapper.end(), rules.begin(), rules.end());
	wrapper.push_back("--");
	options.wrapper = wrapper;
}

// The program under test under the launcher, whose uname must fail as the
// filter says. Not uname(1): the filter stops the calls of the launcher's
// own machine only, and a 32-bit program's tools, the host's, are 64-bit.
run_result
probe_launcher(const test_root &root)
{
	run_options probe = default_run();
	probe.uptime.reset();
	with_faults(root, probe, { "uname=EPERM" });
	return root.run(probe);
}

// Skips where the filter cannot be installed (qemu-user refuses seccomp,
// and the launcher says so with status 125); fails where it has no effect.
#define GLIMRA_SKIP_WITHOUT_FAULTS(root)                                       \
	do {                                                                   \
		run_result probe_ = probe_launcher(root);                      \
		if (probe_.exit_code == 125)                                   \
			GTEST_SKIP() << probe_.err;                            \
		ASSERT_EQ(probe_.exit_code, 1) << probe_.err;                  \
		ASSERT_NE(probe_.err.find("Operation not permitted"),          \
		    std::string::npos)                                         \
		    << probe_.err;                                             \
	} while (0)

TEST(FaultEndToEnd, FailingUnameEndsTheRunWithTheSystemsMessage)
{
	const struct {
		std::vector<std::string> args;
		const char *rule;
		const char *out, *err;
		int status;
	} cases[] = {
		{ {}, "uname=EPERM", "", "glimra: Operation not permitted\n",
		    1 },
		{ { "-l" }, "uname=EPERM", "",
		    "glimra: Operation not permitted\n", 1 },
		{ { "-d", "Debian" }, "uname=EPERM", "",
		    "glimra: Operation not permitted\n", 1 },
		// The message follows the error, whichever it is.
		{ {}, "uname=EFAULT", "", "glimra: Bad address\n", 1 },
		// Help is printed before anything is collected.
		{ { "-h" }, "uname=EPERM", usage_text, "", 0 },
	};
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;
	lay_default_root(root, debian_name);
	GLIMRA_SKIP_WITHOUT_FAULTS(root);
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message()
		    << c.rule << ' ' << testing::PrintToString(c.args));
		run_options options = default_run(c.args);
		options.uptime.reset();
		with_faults(root, options, { c.rule });
		expect_run(root.run(options), c.out, c.err, c.status);
	}
}

// Every call that starts a process, with one error.
std::vector<std::string>
no_new_processes(const std::string &clone3_error)
{
	std::vector<std::string> rules = { "clone3=" + clone3_error,
		"clone=EPERM" };
#ifdef SYS_fork
	rules.push_back("fork=EPERM");
#endif
#ifdef SYS_vfork
	rules.push_back("vfork=EPERM");
#endif
	return rules;
}

TEST(FaultEndToEnd, WithoutNewProcessesBothCommandRowsShowNone)
{
	report_values none = default_values(debian_name);
	none.packages = shown_none();
	none.group = shown_none();
	const struct {
		std::vector<std::string> rules;
		report_values want;
		const char *what;
	} cases[] = {
		{ no_new_processes("EPERM"), none, "clone3 refused" },
		// As on kernels before clone3: libc falls back to clone,
		// which fails too.
		{ no_new_processes("ENOSYS"), none, "clone3 missing" },
		// The fallback alone is enough to start the commands, so the
		// filter stops only what it names.
		{ { "clone3=ENOSYS" }, default_values(debian_name),
		    "clone3 missing, clone allowed" },
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	GLIMRA_SKIP_WITHOUT_FAULTS(root);
	bool vfork_fails_safely = libc_under_test().survives_failing_vfork(
	    machine_under_test());
	std::string left_out;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		if (!vfork_fails_safely &&
		    std::find(c.rules.begin(), c.rules.end(), "vfork=EPERM") !=
			c.rules.end()) {
			left_out += left_out.empty() ? "" : ", ";
			left_out += c.what;
			continue;
		}
		options = default_run();
		if (leak_checked)
			options.env.push_back("ASAN_OPTIONS=detect_leaks=0");
		with_faults(root, options, c.rules);
		expect_run(root.run(options),
		    expected_report(look_debian, c.want));
	}
	if (!left_out.empty())
		GTEST_SKIP() << "not run on " << libc_under_test().name
			     << " for " << machine_under_test() << ": "
			     << left_out << ": its popen dies when vfork fails";
}

TEST(FaultEndToEnd, UnreadableMeminfoShowsNoneInTheMemoryRowOnly)
{
	run_options options = default_run();
	options.uid = tester_uid;
	options.gid = tester_gid;
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	std::string meminfo = root.read("proc/meminfo");
	root.write("proc/meminfo", meminfo, 0);

	report_values want = default_values(debian_name);
	want.user = libc_under_test().user_row(tester_uid);
	want.group = shown("tester");
	want.memory = shown_none();
	expect_run(root.run(options), expected_report(look_debian, want));

	// Root reads past the mode, so the mode is what hid it.
	options.uid = 0;
	options.gid = 0;
	expect_run(root.run(options),
	    expected_report(look_debian, default_values(debian_name)));
}

TEST(FaultEndToEnd, ClosedStandardInputChangesNothing)
{
	run_options options = default_run();
	options.in = stdin_from::closed;
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	// The command's pipe may take descriptor 0 now; the tools must still
	// find their own input closed, not holding the program's pipe, or on
	// bionic, which opens it on /dev/null before main, open.
	root.fake_tool("dpkg",
	    "if (exec 5<&0) 2>/dev/null; then "
	    "echo dpkg: stdin open >&2; fi\n" +
		printing(dpkg_listing(3)));
	expect_run(root.run(options),
	    expected_report(look_debian, default_values(debian_name)),
	    libc_under_test().closed_stdin_reopened ? "dpkg: stdin open\n"
						    : "");
}

// Runs the program into a reader that keeps its first byte in
// /tmp/first-byte, then closes the pipe: at once when $1 is empty, else
// once the file $1 exists; it leaves /tmp/reader-gone behind. The
// program's status comes back on standard error.
const char reader_script[] = R"(marker=$1
shift
{ "$@"; echo "status $?" >&2; } | {
	head -c 1 >/tmp/first-byte
	waited=0
	while [ -n "$marker" ] && ! [ -e "$marker" ] && [ "$waited" -lt 3000 ]; do
		sleep 0.01
		waited=$((waited + 1))
	done
	exec 0<&-
	: >/tmp/reader-gone
})";

// A fake tool's start: its pid kept for the check that nothing outlives
// the run, then a wait until the reader is gone. Each wait gives up after
// 30 s, so that a program that never starts a command, or never lets the
// reader go, fails the case instead of hanging it.
const char wait_for_reader[] =
    "echo $$ >>/tmp/pids\n"
    "waited=0\n"
    "while ! [ -e /tmp/reader-gone ] && [ \"$waited\" -lt 3000 ]; do\n"
    "\tsleep 0.01\n"
    "\twaited=$((waited + 1))\n"
    "done\n";

TEST(FaultEndToEnd, ReaderGoneAfterOneByteEndsTheRunWithNothingLeft)
{
	const std::string listing = printing(dpkg_listing(3));
	const struct {
		const char *close_after; // "" right after the first byte
		std::string dpkg, id;
		bool id_starts;
		const char *what;
	} cases[] = {
		// The count arrives after the reader left; the program dies at
		// its next write, before the group command is started.
		{ "", wait_for_reader + listing,
		    "echo $$ >>/tmp/pids\n: >/tmp/id-started\nexec /usr/bin/id "
		    "\"$@\"\n",
		    false, "gone during the package command" },
		// The group command writes a first line of 1 MiB once the reader
		// left: the program dies while copying it, and the tool in turn
		// at its next write, so it never reaches its last line.
		{ "/tmp/id-started", listing,
		    ": >/tmp/id-started\n" + std::string(wait_for_reader) +
			"yes xxxxxxxx | tr -d '\\n' | head -c 1048576\necho\n"
			"echo survived >&2\n",
		    true, "gone during the group command" },
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	const std::string report = expected_report(look_debian,
	    default_values(debian_name));
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		for (const char *file : { "tmp/first-byte", "tmp/reader-gone",
			 "tmp/id-started", "tmp/pids" })
			root.remove(file);
		root.fake_tool("dpkg", c.dpkg);
		root.fake_tool("id", c.id);
		options = default_run();
		std::vector<std::string> wrapper = { "/bin/sh", "-c",
			reader_script, "sh", c.close_after };
		for (const auto &word : default_wrapper())
			wrapper.push_back(word);
		options.wrapper = wrapper;

		run_result r = root.run(options);

		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err,
		    "status " + std::to_string(128 + SIGPIPE) + "\n");
		EXPECT_EQ(root.read("tmp/first-byte"), report.substr(0, 1));
		EXPECT_EQ(root.exists("tmp/id-started"), c.id_starts);
		// Each tool of the run has ended by now.
		std::istringstream pids(
		    root.exists("tmp/pids") ? root.read("tmp/pids") : "");
		int count = 0;
		for (pid_t pid; pids >> pid; ++count) {
			errno = 0;
			EXPECT_EQ(kill(pid, 0), -1)
			    << "pid " << pid << " lives on";
			EXPECT_EQ(errno, ESRCH);
		}
		EXPECT_EQ(count, 1);
	}
}

} // namespace
