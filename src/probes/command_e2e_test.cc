// The command rows in throwaway roots: each profile's package count from a
// fake tool, the folder the commands run in, and what the report shows when
// the tool, the group's name or the shell itself is missing.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "report/info_row.h"
#include "testing/e2e_expect.h"
#include "testing/e2e_report.h"
#include "testing/libc_differences.h"
#include "testing/test_root.h"

namespace {

constexpr char dpkg_count[] = "dpkg -l | tail -n+6 | wc -l | tr -d ' '";

// Every case runs with standard output a pipe and a file; the harness
// keeps standard error apart.
void
expect_runs(const test_root &root, run_options options, const std::string &out,
    const std::string &err = "", int status = 0)
{
	for (stdout_to to : { stdout_to::pipe, stdout_to::file }) {
		SCOPED_TRACE(
		    to == stdout_to::pipe ? "stdout a pipe" : "stdout a file");
		options.out = to;
		expect_run(root.run(options), out, err, status);
	}
}

// A fake tool that runs body only when called with exactly args; other
// arguments (a changed command text) end up on standard error.
void
fake_called_as(const test_root &root, const std::string &name,
    const std::string &args, const std::string &body)
{
	root.fake_tool(name,
	    "if [ \"$*\" != '" + args +
		"' ]; then\n"
		"\techo \"" +
		name +
		": unexpected arguments: $*\" >&2\n"
		"\texit 2\n"
		"fi\n" +
		body);
}

std::string
numbered_lines(const std::string &prefix, int count)
{
	std::string lines;
	for (int i = 0; i < count; ++i)
		lines += prefix + std::to_string(i) + "\n";
	return lines;
}

// Where a bare program name lies in the root, whose /usr (and /bin with
// it) is the host's; the name itself when it is no bare name or is not
// found.
std::string
full_path(const std::string &name)
{
	if (name.find('/') != std::string::npos)
		return name;
	for (const char *dir : { "/usr/bin", "/bin", "/usr/sbin", "/sbin" }) {
		std::string path = dir + ("/" + name);
		if (access(path.c_str(), X_OK) == 0)
			return path;
	}
	return name;
}

// The harness lays each top-level folder of the host (bin, lib...) as a
// link into the read-only /usr, or as a mount point that every run binds
// the host's folder over. Only the link can give way to a folder of the
// root's own, made here: "" when it did, else why not.
std::string
lay_own_folder(const test_root &root, const std::string &name, std::string &was)
{
	std::error_code ec;
	std::string link = root.host_path(name);
	if (!std::filesystem::is_symlink(link, ec))
		return "the root's /" + name +
		    " is the host's folder, bound over it on every run";
	was = "/" + std::filesystem::read_symlink(link, ec).string();
	root.remove(name);
	root.mkdir(name);
	return "";
}

// A /lib of the root's own for a file of its own under it, with the
// host's entries linked in so programs still find their libraries.
std::string
lay_own_lib(const test_root &root)
{
	std::string was;
	if (std::string why = lay_own_folder(root, "lib", was); !why.empty())
		return why;
	for (const auto &entry : std::filesystem::directory_iterator(was)) {
		std::string name = entry.path().filename().string();
		root.symlink(was + "/" + name, "lib/" + name);
	}
	return "";
}

TEST(CommandEndToEnd, EachProfileCountsWithItsOwnTool)
{
	const struct {
		const char *os;
		look profile;
		std::function<void(const test_root &)> lay;
		const char *count;
	} cases[] = {
		// tail drops the five header lines of the listing.
		{ debian_name, look_debian,
		    [](const test_root &root) {
			    fake_called_as(root, "dpkg", "-l",
				printing(dpkg_listing(4)));
		    },
		    "4" },
		{ "Ubuntu 24.04 LTS", look_ubuntu,
		    [](const test_root &root) {
			    fake_called_as(root, "dpkg", "-l",
				printing(dpkg_listing(5)));
		    },
		    "5" },
		{ "Linux Mint 21.3", look_mint,
		    [](const test_root &root) {
			    fake_called_as(root, "dpkg", "-l",
				printing(dpkg_listing(6)));
		    },
		    "6" },
		{ "Void Linux", look_void,
		    [](const test_root &root) {
			    fake_called_as(root, "xbps-query", "-l",
				printing(numbered_lines("ii void-pkg-", 7)));
		    },
		    "7" },
		{ "Arch Linux", look_arch,
		    [](const test_root &root) {
			    fake_called_as(root, "pacman", "-Qq",
				printing(numbered_lines("arch-pkg-", 8)));
		    },
		    "8" },
		{ "Artix Linux", look_arch,
		    [](const test_root &root) {
			    fake_called_as(root, "pacman", "-Qq",
				printing(numbered_lines("artix-pkg-", 9)));
		    },
		    "9" },
		{ "Manana", look_manana,
		    [](const test_root &root) {
			    fake_called_as(root, "pacman", "-Qq",
				printing(numbered_lines("manana-pkg-", 10)));
		    },
		    "10" },
		// One folder per package; ls lists neither what they hold nor
		// a hidden entry.
		{ "OpenBSD 7.5", look_openbsd,
		    [](const test_root &root) {
			    for (const char *pkg :
				{ "quirks-7.14", "bzip2-1.0.8", "curl-8.6.0",
				    "vim-9.1", "git-2.44" })
				    root.write(std::string("var/db/pkg/") +
					    pkg + "/+CONTENTS",
					"@name x\n");
			    root.write("var/db/pkg/.hidden", "");
		    },
		    "5" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.os);
		run_options options = default_run();
		GLIMRA_SKIP_UNLESS_RUNNABLE(options);
		test_root root;
		lay_default_root(root, c.os); // its dpkg lists 3 packages
		c.lay(root);
		report_values want = default_values(c.os);
		want.packages = shown(c.count);
		expect_runs(root, options, expected_report(c.profile, want));
	}
}

TEST(CommandEndToEnd, AlpineCountsTheRecordsOfItsDatabase)
{
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	if (std::string why = lay_own_lib(root); !why.empty())
		GTEST_SKIP() << why;
	const char os[] = "Alpine Linux v3.20";
	lay_default_root(root, os);
	// One "P:" line per package record; the other fields do not count.
	root.write("lib/apk/db/installed",
	    "C:Q1aaa=\nP:musl\nV:1.2.5-r0\nA:x86_64\nT:the musl c library\n\n"
	    "C:Q1bbb=\nP:busybox\nV:1.36.1-r29\nT:Size optimized toolbox\n\n"
	    "C:Q1ccc=\nP:alpine-baselayout\nV:3.6.5-r0\n\n"
	    "C:Q1ddd=\nP:apk-tools\nV:2.14.4-r0\nD:musl\n\n");
	report_values want = default_values(os);
	want.packages = shown("4");
	expect_runs(root, options, expected_report(look_alpine, want));
}

TEST(CommandEndToEnd, BothCommandsRunInSystemOnAndroid)
{
	const struct {
		const char *os_release; // PRETTY_NAME, null for no file
		std::vector<std::string> args;
		const char *os;
		look profile;
		std::string packages;
		const char *cwd = "/"; // where the run starts
	} cases[] = {
		{ nullptr, {}, "Linux", look_android, shown("4") },
		// /system is looked for by its absolute path.
		{ nullptr, {}, "Linux", look_android, shown("4"), "/tmp" },
		// The override keeps the count of the collected profile.
		{ nullptr, { "-d", "Arch" }, "Arch", look_arch, shown("4") },
		// The override's pass tries /system as well: Debian's count,
		// run in there.
		{ debian_name, { "-d", "Linux" }, "Linux", look_android,
		    shown("4") },
		// Reaching the Android rule on that pass sets no command:
		// none where the collected name had none, pacman's count
		// where it had that.
		{ "Plan 9", { "-d", "Linux" }, "Linux", look_android,
		    shown_none() },
		{ "Arch Linux", { "-d", "Linux" }, "Linux", look_android,
		    shown("5") },
		// The folder changes even when the name then fails the test.
		{ "Plan 9", {}, "Plan 9", look_linux, shown_none() },
		// The name must be "Linux" in its case too: the penguin, and
		// the collected count, run in /system all the same.
		{ nullptr, { "-d", "linux" }, "linux", look_linux, shown("4") },
		{ debian_name, { "-d", "LINUX" }, "LINUX", look_linux,
		    shown("4") },
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, "unused");
	// What the tools print depends on the folder they run in.
	root.write("dpkg-listing", dpkg_listing(9));
	root.write("system/dpkg-listing", dpkg_listing(4));
	root.write("pacman-listing", numbered_lines("arch-pkg-", 8));
	root.write("system/pacman-listing", numbered_lines("arch-pkg-", 5));
	fake_called_as(root, "pacman", "-Qq", "cat pacman-listing\n");
	fake_called_as(root, "id", "-gn", "pwd\n");
	for (const auto &c : cases) {
		std::string trace = c.os_release ? c.os_release
						 : "no os-release";
		for (const std::string &arg : c.args)
			trace += " [" + arg + "]";
		SCOPED_TRACE(trace + " from " + c.cwd);
		if (c.os_release)
			lay_default_root(root, c.os_release);
		else
			root.remove("etc/os-release");
		fake_called_as(root, "dpkg", "-l", "cat dpkg-listing\n");
		report_values want = default_values(c.os);
		want.packages = c.packages;
		want.group = shown("/system");
		options = default_run(c.args);
		options.cwd = c.cwd;
		expect_runs(root, options, expected_report(c.profile, want));
	}
}

TEST(CommandEndToEnd, SystemThatCanOnlyBeSearchedIsStillAndroid)
{
	// An app's id, for which only root's permission bits would lift the
	// missing read permission.
	run_options options = default_run();
	options.uid = 10123;
	options.gid = 10123;
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, "unused");
	root.remove("etc/os-release");
	root.write("dpkg-listing", dpkg_listing(9));
	root.write("system/dpkg-listing", dpkg_listing(4));
	fake_called_as(root, "dpkg", "-l", "cat dpkg-listing\n");
	fake_called_as(root, "id", "-gn", "pwd\n");
	// Entered, not listed: as on a phone, whose /system an app may not
	// read.
	root.mkdir("system", 0111);
	const libc_behaviour &libc = libc_under_test();
	report_values want = default_values(host_uname().sysname);
	want.user = libc.user_row(options.uid);
	want.packages = shown("4");
	want.group = shown("/system");
	expect_runs(root, options, expected_report(look_android, want),
	    libc.account_noise(options.uid, root.read("etc/passwd")));
}

TEST(CommandEndToEnd, LinuxProfileRunsNoPackageCommand)
{
	const struct {
		const char *os_release; // PRETTY_NAME, null for no file
		std::vector<std::string> args;
		const char *os;
		look profile;
	} cases[] = {
		{ "Plan 9 from Bell Labs", {}, "Plan 9 from Bell Labs",
		    look_linux },
		{ "Plan 9 from Bell Labs", { "-d", "Debian" }, "Debian",
		    look_debian },
		// Without /system the kernel's name is no Android sign.
		{ nullptr, {}, "Linux", look_linux },
		{ nullptr, { "-d", "Debian" }, "Debian", look_debian },
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	// A root for a phone's program holds a /system of its own, and one
	// for Android 7.0's bionic the shell its popen starts.
	root.remove("system");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.os);
		lay_default_root(root, c.os_release ? c.os_release : "unused");
		if (!c.os_release)
			root.remove("etc/os-release");
		root.fake_tool("dpkg",
		    "touch /tmp/dpkg-ran\n" + printing(dpkg_listing(3)));
		report_values want = default_values(c.os);
		want.packages = shown_none();
		want.group = libc_under_test().command_row_without_system(
		    want.group);
		expect_runs(root, default_run(c.args),
		    expected_report(c.profile, want));
		EXPECT_FALSE(root.exists("tmp/dpkg-ran"));
	}
}

TEST(CommandEndToEnd, OverrideStillCountsWithTheCollectedCommand)
{
	const struct {
		const char *name;
		look profile;
	} cases[] = {
		{ "Arch", look_arch },
		// A name that falls to the profile without a command.
		{ "Plan 9", look_linux },
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	root.fake_tool("pacman",
	    "touch /tmp/pacman-ran\n" +
		printing(numbered_lines("arch-pkg-", 8)));
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		report_values want = default_values(c.name); // dpkg's 3
		expect_runs(root, default_run({ "-d", c.name }),
		    expected_report(c.profile, want));
	}
	EXPECT_FALSE(root.exists("tmp/pacman-ran"));
}

TEST(CommandEndToEnd, GroupWithoutANameShowsWhatIdPrints)
{
	run_options options = default_run();
	options.gid = 4242;
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	// coreutils' id falls back to the number on standard output, says why
	// on standard error and exits 1; the row shows the number.
	report_values want = default_values(debian_name);
	want.group = shown("4242");
	expect_runs(root, options, expected_report(look_debian, want),
	    "id: cannot find name for group ID 4242\n");
}

TEST(CommandEndToEnd, WithoutAShellBothCommandRowsShowNone)
{
	const struct {
		const char *what;
		std::function<void(const test_root &)> lay;
	} cases[] = {
		{ "no /bin/sh", [](const test_root &) {} },
		{ "a dangling /bin/sh",
		    [](const test_root &root) {
			    root.symlink("/nowhere/sh", "bin/sh");
		    } },
		{ "a /bin/sh without execute permission",
		    [](const test_root &root) {
			    root.write("bin/sh", "#!/usr/bin/sh\n", 0644);
		    } },
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	// An emulator such as qemu-user runs the spawn's vfork as a fork, so
	// the failed exec never reaches popen: it gives a stream and the
	// child exits 127, as bionic's popen does anyway.
	if (!default_wrapper().empty() &&
	    libc_under_test().popen_fails_without_shell)
		GTEST_SKIP() << "pinned for runs without a wrapper";
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		test_root root;
		lay_default_root(root, debian_name);
		root.fake_tool("id", "touch /tmp/id-ran\necho root\n");
		std::string was;
		if (std::string why = lay_own_folder(root, "bin", was);
		    !why.empty())
			GTEST_SKIP() << why;
		c.lay(root);
		// glibc's popen starts the shell with posix_spawn, which hands
		// back the failed exec, so popen gives no stream at all; bionic's
		// gives one that ends at once, so the rows show no value.
		report_values want = default_values(debian_name);
		want.packages = libc_under_test().popen_fails_without_shell
		    ? shown_none()
		    : shown("");
		want.group = want.packages;
		expect_runs(root, options, expected_report(look_debian, want));
		EXPECT_FALSE(root.exists("tmp/id-ran"));
	}
}

TEST(CommandEndToEnd, MissingDpkgCountsZeroAndTheShellSaysWhy)
{
	run_options options = default_run();
	// Only the fake folder, so the host's own dpkg stays out of reach.
	options.env = { std::string("PATH=") + fake_bin, "SHELL=/bin/sh" };
	// So a wrapper is found without the PATH.
	options.wrapper = default_wrapper();
	if (!options.wrapper->empty())
		options.wrapper->front() = full_path(options.wrapper->front());
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	root.remove(std::string(fake_bin) + "/dpkg");
	for (const char *tool : { "tail", "wc", "tr", "id", "sh" })
		root.symlink(std::string("/usr/bin/") + tool,
		    std::string(fake_bin) + "/" + tool);

	// The complaint is the shell's own wording ("sh: 1: dpkg: not found"
	// from dash), so the root's shell says it first, named sh as popen
	// names it.
	run_options probe = options;
	probe.argv = { "sh", "-c", dpkg_count };
	probe.wrapper = std::vector<std::string>{};
	run_result said = root.run(probe);
	ASSERT_EQ(said.out, "0\n");
	ASSERT_NE(said.err.find("dpkg"), std::string::npos) << said.err;

	report_values want = default_values(debian_name);
	want.packages = shown("0");
	expect_runs(root, options, expected_report(look_debian, want),
	    said.err);
}

// report with text put right after the first occurrence of label.
std::string
after_label(std::string report, const std::string &label,
    const std::string &text)
{
	size_t at = report.find(label);
	if (at == std::string::npos)
		return "label " + label + " missing";
	return report.insert(at + label.size(), text);
}

TEST(CommandEndToEnd, WhatToolsWriteOnStandardErrorLeavesTheReportExact)
{
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	const std::string dpkg_says = "dpkg: warning: parsing file\n";
	const std::string id_says = "id: a note on the side\n";
	fake_called_as(root, "dpkg", "-l",
	    "printf '%s' '" + dpkg_says + "' >&2\n" +
		printing(dpkg_listing(3)));
	// id complains after its line and a pause, so that a row that does
	// not wait for its command would end before the complaint.
	fake_called_as(root, "id", "-gn",
	    "echo root\nsleep 0.2\nprintf '%s' '" + id_says + "' >&2\n");
	const std::string report = expected_report(look_debian,
	    default_values(debian_name));

	expect_runs(root, options, report, dpkg_says + id_says);

	// Standard error on standard output's pipe, file or terminal: each
	// complaint lands right after its row's label, before the value
	// colour, since all printed so far reaches it before the command
	// starts, and the row's value and the rows after it are still held
	// in the stream while the row waits for its command to end; on a
	// terminal too, where the stream buffers by the line.
	std::string merged = after_label(report,
	    look_debian.accent + std::string(" pkgs "), dpkg_says);
	merged = after_label(merged, look_debian.accent + std::string(" Id's "),
	    id_says);
	options.stderr_to_stdout = true;
	for (stdout_to to :
	    { stdout_to::pipe, stdout_to::file, stdout_to::terminal }) {
		SCOPED_TRACE(static_cast<int>(to)); // in stdout_to's order
		options.out = to;
		expect_run(root.run(options), merged);
	}
}

} // namespace
