// The built program in throwaway roots: whole reports byte for byte, with
// standard error and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report/info_row.h"
#include "testing/e2e_expect.h"
#include "testing/e2e_report.h"
#include "testing/libc_differences.h"
#include "testing/test_root.h"

namespace {

// What "ls -1" lists in a folder of the root: every entry but the hidden.
long
entries_of(const test_root &root, const std::string &folder)
{
	long count = 0;
	for (const auto &entry :
	    std::filesystem::directory_iterator(root.host_path(folder)))
		count += !entry.path().filename().string().starts_with(".");
	return count;
}

// One expected text serves all three destinations, because main gives standard output full
// buffering whatever it is and the report's bytes must not depend on where they go. The root is
// laid once and shared by the three runs, so a run that changed it would show up in the next one.
TEST(ReportEndToEnd, DebianRootPrintsTheWholeReport)
{
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	for (stdout_to out :
	    { stdout_to::pipe, stdout_to::file, stdout_to::terminal }) {
		SCOPED_TRACE(static_cast<int>(out)); // in stdout_to's order
		options.out = out;
		expect_run(root.run(options),
		    expected_report(look_debian, default_values(debian_name)));
	}
}

TEST(ReportEndToEnd, WithoutLogoEveryLineStartsWithTheAccent)
{
	run_options options = default_run({ "-l" });
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	// The release and machine come from the running kernel, which a throwaway root does not
	// replace, so they cannot be literals. In the text below, the AVG row shows "none" because
	// row_unavailable returns non-zero, while the blank row returns 0 and gets only its label and
	// the reset. The swatches end in a reset of their own, hence two in a row there, and the last
	// one, without a line break, is printed by glimra_main after print_report.
	utsname uts = host_uname();
	// Written out in full once, so the expectation builder is checked too.
	const std::string want = std::string() +
	    "\033[0;31m   os \033[1;37mDebian GNU/Linux 12 (bookworm)\033[0m\n"
	    "\033[0;31m   kr \033[1;37m" +
	    uts.release +
	    "\033[0m\n"
	    "\033[0;31m  usr \033[1;37mroot\033[0m\n"
	    "\033[0;31m  upt \033[1;37m5h 7m\033[0m\n"
	    "\033[0;31m arch \033[1;37m" +
	    uts.machine +
	    "\033[0m\n"
	    "\033[0;31mshell \033[1;37msh\033[0m\n"
	    "\033[0;31m pkgs \033[1;37m3\033[0m\n"
	    "\033[0;31m  mem \033[1;37m5859mb / 15625mb\033[0m\n"
	    "\033[0;31mmodel \033[1;37mTest Board 3\033[0m\n"
	    "\033[0;31m host \033[1;37mglimra-test\033[0m\n"
	    "\033[0;31m  AVG \033[1;37mnone\033[0m\n"
	    "\033[0;31m      \033[0m\n"
	    "\033[0;31m Id's \033[1;37mroot\033[0m\n"
	    "\033[0;31m \033[31m<> \033[32m<> \033[33m<> \033[34m<> \033[35m<> "
	    "\033[36m<>\033[0m\033[0m\n"
	    "\033[0m";
	expect_run(root.run(options), want);
}

TEST(ReportEndToEnd, AndroidRootGetsTheAndroidProfileAndStaysInSystem)
{
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, "unused");
	root.remove("etc/os-release");
	root.write("system/build.prop", "");
	root.write("system/a", "");
	root.write("system/b", "");
	// The count shows where the pipeline ran: one package per entry of
	// the working directory, which for a phone's program also holds the
	// linker's folders.
	root.fake_tool("dpkg", "printf 'h\\nh\\nh\\nh\\nh\\n'; ls -1\n");
	report_values want = default_values(host_uname().sysname);
	want.packages = shown(std::to_string(entries_of(root, "system")));
	ASSERT_STREQ(host_uname().sysname, "Linux");
	expect_run(root.run(options), expected_report(look_android, want));
}

TEST(ReportEndToEnd, UnmatchedNameGetsThePenguinAndNoPackageCount)
{
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, "Plan 9 from Bell Labs");
	// A root for a phone's program holds a /system of its own, and one
	// for Android 7.0's bionic the shell its popen starts.
	root.remove("system");
	report_values want = default_values("Plan 9 from Bell Labs");
	want.packages = shown_none();
	want.group = libc_under_test().command_row_without_system(want.group);
	expect_run(root.run(options), expected_report(look_linux, want));

	// The name alone is not enough for Android.
	root.remove("etc/os-release");
	want.os = shown("Linux");
	expect_run(root.run(options), expected_report(look_linux, want));
}

TEST(ReportEndToEnd, OverrideChangesLogoAndAccentButNotTheCount)
{
	const struct {
		const char *name;
		look profile;
	} cases[] = {
		{ "Debian", look_debian }, { "Void", look_void },
		{ "Alpine", look_alpine }, { "Arch", look_arch },
		{ "Artix", look_arch }, { "Ubuntu", look_ubuntu },
		{ "Linux Mint", look_mint }, { "OpenBSD", look_openbsd },
		{ "Manana", look_manana },
		{ "Linux", look_linux },		  // no /system
		{ "", look_linux }, { "-h", look_linux }, // -d takes it
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, "Plan 9");
	// Which a root for a phone's program holds, and one for Android
	// 7.0's bionic for its popen's shell.
	root.remove("system");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		options = default_run({ "-d", c.name });
		report_values want = default_values(c.name);
		want.packages = shown_none(); // collected for Plan 9
		want.group = libc_under_test().command_row_without_system(
		    want.group);
		expect_run(root.run(options), expected_report(c.profile, want));
	}
}

TEST(ReportEndToEnd, OverrideKeepsTheCollectedPackageCommand)
{
	// The second "-d" wins, since parse_options overwrites the earlier value: the report must say
	// "Arch Linux".
	run_options options = default_run({ "-d", "Arch", "-d", "Arch Linux" });
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	// If the override did switch the package command, this fake would write to standard error and
	// the run would no longer match.
	root.fake_tool("pacman", "echo pacman must not run >&2\n");
	expect_run(root.run(options),
	    expected_report(look_arch, default_values("Arch Linux")));
}

TEST(ReportEndToEnd, LongOverrideIsCutAt128Bytes)
{
	// Of the 200 letters the first 128 must be printed and the other 72 dropped. No profile
	// matches such a name, so the penguin is expected.
	std::string name(200, 'n');
	run_options options = default_run({ "-d" + name });
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	report_values want = default_values(name.substr(0, 128));
	expect_run(root.run(options), expected_report(look_linux, want));
}

TEST(ReportEndToEnd, HelpPrintsOnlyTheUsageAndRunsNothing)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;
	lay_default_root(root, debian_name);
	// Each fake leaves a marker file in the root when it runs. Help returns before the snapshot is
	// taken and before any row is printed, so neither marker may exist after the three runs.
	root.fake_tool("dpkg", "touch /ran-dpkg\n");
	root.fake_tool("id", "touch /ran-id\n");
	for (std::vector<std::string> args :
	    std::vector<std::vector<std::string>>{ { "-h" }, { "-l", "-h" },
		{ "-d", "X", "-h" } }) {
		SCOPED_TRACE(args[0]);
		run_options options = default_run(args);
		options.uptime.reset();
		expect_run(root.run(options), usage_text);
	}
	EXPECT_FALSE(root.exists("ran-dpkg"));
	EXPECT_FALSE(root.exists("ran-id"));
}

TEST(ReportEndToEnd, OptionsAfterAnOperandCountWhereTheLibraryPermutes)
{
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	const libc_behaviour &libc = libc_under_test();
	const std::string report = expected_report(look_debian,
	    default_values(debian_name));
	const std::string no_logo = expected_report(look_debian,
	    default_values(debian_name), true);
	// A library that permutes moves "foo" behind the options and still finds "-l"; one that stops
	// at the first operand prints the full report with its logo. In the second case "-h" ends the
	// parsing before "-x" is reached, so no complaint is expected and the status is 0.
	const struct {
		std::vector<std::string> args;
		std::string out, err;
		int status;
	} cases[] = {
		{ { "foo", "-l" }, libc.permutes ? no_logo : report, "", 0 },
		{ { "a", "-h", "-x" }, libc.permutes ? usage_text : report, "",
		    0 },
		// The second "-" of "-l-" is an option letter to glibc alone.
		{ { "-l-" },
		    libc.dash_after_option_is_bad ? usage_text : no_logo,
		    libc.dash_after_option_is_bad ? libc.invalid_option('-')
						  : "",
		    libc.dash_after_option_is_bad ? 1 : 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.args));
		options = default_run(c.args);
		expect_run(root.run(options), c.out, c.err, c.status);
	}
}

TEST(ReportEndToEnd, BadOptionsPrintTheUsageAndFail)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;
	lay_default_root(root, debian_name);
	const libc_behaviour &libc = libc_under_test();
	const struct {
		std::vector<std::string> args;
		std::string complaint;
	} cases[] = {
		{ { "-x" }, libc.invalid_option('x') },
		{ { "-l", "-d" }, libc.missing_argument('d') },
		{ { "-x", "-h" }, libc.invalid_option('x') },
		// There are no long options: the second "-" is the bad letter.
		{ { "--verbose" }, libc.invalid_option('-') },
		{ { "--help" }, libc.invalid_option('-') },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.complaint);
		run_options options = default_run(c.args);
		options.uptime.reset();
		expect_run(root.run(options), usage_text, c.complaint, 1);
	}
}

TEST(ReportEndToEnd, UnwritableOutputIsAFailure)
{
	GLIMRA_SKIP_WITHOUT_NAMESPACES();
	test_root root;
	lay_default_root(root, debian_name);
	// Where standard output is the full pipe, the package count reads it
	// empty before it counts.
	root.fake_tool("dpkg", full_pipe_drain() + printing(dpkg_listing(3)));
	const libc_behaviour &libc = libc_under_test();
	const std::string full = "glimra: No space left on device\n";
	const std::string closed = libc.closed_stdout_err;
	const std::string io_error = std::string("glimra: ") + libc.io_error +
	    "\n";
	const std::string report = expected_report(look_debian,
	    default_values(debian_name));
	const std::string pkgs_label = look_debian.accent +
	    std::string(" pkgs ");
	const struct {
		std::vector<std::string> args;
		stdout_to out;
		std::string err;
		int status = 1;
		std::string arrived{};
	} cases[] = {
		{ {}, stdout_to::dev_full, full },
		{ { "-l" }, stdout_to::dev_full, full },
		{ { "-h" }, stdout_to::dev_full, full },
		{ { "-x" }, stdout_to::dev_full,
		    libc.invalid_option('x') + full },
		// bionic has reopened a closed standard output on /dev/null.
		{ {}, stdout_to::closed, closed, libc.closed_stdout_status },
		{ { "-h" }, stdout_to::closed, closed,
		    libc.closed_stdout_status },
		// The terminal has gone: the write fails with EIO, in the C
		// library's words.
		{ {}, stdout_to::hung_up_terminal, io_error },
		// The write before the package count fails once (EAGAIN) and
		// takes the rows so far with it; the count still runs, makes
		// room, and it and the rows after it arrive. The run fails all
		// the same, for the lost rows, with no error code left to name.
		{ {}, stdout_to::full_pipe, io_error, 1,
		    report.substr(
			report.find(pkgs_label) + pkgs_label.size()) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.err);
		run_options options = default_run(c.args);
		options.uptime.reset();
		options.out = c.out;
		expect_run(root.run(options), c.arrived, c.err, c.status);
	}
}

} // namespace
