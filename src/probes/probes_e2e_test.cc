// The probe rows of the built program in throwaway roots: meminfo and model
// files at their real paths, the host name, user and boot time of the run's
// own namespaces, and SHELL from its environment. Whole reports byte for
// byte, with standard error and exit status.
#include <gtest/gtest.h>

#include <stdint.h>
#include <unistd.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "testing/e2e_expect.h"
#include "testing/e2e_report.h"
#include "testing/libc_differences.h"
#include "testing/program_under_test.h"
#include "testing/test_root.h"

namespace {

constexpr char meminfo[] = "proc/meminfo";
constexpr char product_name[] = "sys/devices/virtual/dmi/id/product_name";
constexpr char product_version[] = "sys/devices/virtual/dmi/id/product_version";
constexpr char devicetree_model[] = "sys/firmware/devicetree/base/model";

TEST(ProbesEndToEnd, MemoryRowReadsProcMeminfo)
{
	const struct {
		std::optional<std::string> bytes; // none: no file at all
		std::string shown;
		const char *what;
	} cases[] = {
		{ "MemTotal:        8048576 kB\n"
		  "MemFree:         1234567 kB\n"
		  "MemAvailable:    5000000 kB\n"
		  "Buffers:          234567 kB\n"
		  "Cached:          3000000 kB\n"
		  "SwapCached:            0 kB\n"
		  "Active:          2000000 kB\n",
		    // (8048576 - 3000000 - 1234567 - 234567) / 1024, 8048576 / 1024
		    shown("3495mb / 7859mb"), "the kernel's layout" },
		{ "MemTotal: 17179869184 kB\nMemFree: 1073741824 kB\n"
		  "MemAvailable: 2147483648 kB\nBuffers: 0 kB\nCached: 0 kB\n",
		    // 2^34 - 2^30 kB and 2^34 kB: both past 32 bits
		    shown("15728640mb / 16777216mb"), "sixteen tebibytes" },
		{ "MemTotal: 12582912 kB\nMemFree: 4194304 kB\n"
		  "MemAvailable: 6291456 kB\nBuffers: 1048576 kB\n"
		  "Cached: 2097152 kB\n",
		    shown("5120mb / 12288mb"), "a phone of 12 GiB" },
		{ "MemTotal: 9223372036854775807 kB\nMemFree: 1048576 kB\n"
		  "MemAvailable: 0 kB\nBuffers: 0 kB\nCached: 0 kB\n",
		    // (2^63 - 1 - 2^20) / 1024 and (2^63 - 1) / 1024
		    shown("9007199254739967mb / 9007199254740991mb"),
		    "the top of the counters' range" },
		{ "MemTotal: 4000000 kB\nMemFree: 3000000 kB\n"
		  "MemAvailable: 3500000 kB\nBuffers: 600000 kB\n"
		  "Cached: 900000 kB\n",
		    shown("0mb / 3906mb"),
		    "parts above the total: used stops at 0" },
		{ "MemTotal: 2048000 kB\nMemFree: 2047000 kB\n"
		  "MemAvailable: 2047500 kB\nBuffers: 24 kB\nCached: 100 kB\n",
		    shown("0mb / 2000mb"), "876 kB used rounds down to 0" },
		{ "MemTotal: 4096000 kB\nMemFree: 1024000 kB\n"
		  "Buffers: 512000 kB\nCached: 512000 kB\n",
		    // (4096000 - 1024000) / 1024: buffers and cached never read
		    shown("3000mb / 4000mb"), "no MemAvailable line" },
		{ "MemTotal: 1048576 kB\nMemFree: 524288 kB\n",
		    shown("512mb / 1024mb"), "total and free are enough" },
		{ "MemFree: 8000000 kB\nMemTotal: 16000000 kB\n"
		  "MemAvailable: 9000000 kB\nBuffers: 100000 kB\n"
		  "Cached: 1900000 kB\n",
		    shown_none(), "first line is not MemTotal" },
		{ "MemTotal: 16000000 kB\n", shown_none(),
		    "ends after MemTotal" },
		{ "", shown_none(), "empty file" },
		{ std::nullopt, shown_none(), "no file" },
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		root.remove(meminfo);
		if (c.bytes)
			root.write(meminfo, *c.bytes);
		report_values want = default_values(debian_name);
		want.memory = c.shown;
		expect_run(root.run(options),
		    expected_report(look_debian, want));
	}
}

struct model_file {
	const char *path;
	std::string bytes;
	bool folder = false; // a folder in place of the file
};

TEST(ProbesEndToEnd, ModelRowShowsTheFirstModelFileThatOpens)
{
	const std::string long_line(600, 'x');
	const struct {
		std::vector<model_file> files;
		std::string shown;
		const char *what;
	} cases[] = {
		{ { { devicetree_model,
		      std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31) } },
		    shown("Raspberry Pi 4 Model B Rev 1.4"),
		    "only the device tree, its text ending in a zero byte" },
		{ { { product_version, "ThinkPad X1 Carbon Gen 9\n" } },
		    shown("ThinkPad X1 Carbon Gen 9"), "only product_version" },
		{ { { product_name, "Board A\n" },
		      { product_version, "Board B\n" },
		      { devicetree_model, std::string("Board C\0", 8) } },
		    shown("Board A"), "product_name comes first" },
		{ { { product_name, "" }, { product_version, "Board B\n" },
		      { devicetree_model, std::string("Board C\0", 8) } },
		    shown_nothing, "empty product_name: no value, no colour" },
		{ { { product_version, "" },
		      { devicetree_model, std::string("Board C\0", 8) } },
		    shown_nothing, "an empty file still ends the search" },
		{ { { product_name, "\nBoard A\n" } }, shown(""),
		    "empty first line: the value colour only" },
		{ { { product_name, long_line + "\n" } },
		    shown(long_line.substr(0, 512)),
		    "a long line is cut at 512" },
		{ {}, shown_none(), "none of the three" },
		// A folder opens for reading, then fails to read like an
		// empty file.
		{ { { product_name, "", true },
		      { product_version, "Board B\n" } },
		    shown_nothing, "product_name is a folder" },
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		root.remove("sys");
		for (const auto &file : c.files) {
			if (file.folder)
				root.mkdir(file.path);
			else
				root.write(file.path, file.bytes);
		}
		report_values want = default_values(debian_name);
		want.model = c.shown;
		expect_run(root.run(options),
		    expected_report(look_debian, want));
	}
}

TEST(ProbesEndToEnd, HostRowShowsTheHostNameOfTheRun)
{
	std::string longest;
	while (longest.size() < 64)
		longest += "host-" + std::to_string(longest.size()) + ".";
	longest.resize(64); // the kernel keeps no more
	const struct {
		std::string name;    // the run's, when the program starts
		const char *renamed; // by the package command; null: none
	} cases[] = {
		{ "probe-box.example", nullptr },
		{ longest, nullptr },
		// The package row comes before the host row, and after the
		// snapshot took uname: only a name asked for afresh is new.
		{ "probe-box.example", "renamed-box" },
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.renamed ? c.renamed : c.name);
		if (c.renamed) {
			if (access("/usr/bin/hostname", X_OK) != 0 &&
			    access("/bin/hostname", X_OK) != 0)
				GTEST_SKIP() << "no hostname(1) to rename with";
			root.fake_tool("dpkg",
			    std::string("hostname ") + c.renamed + "\n" +
				printing(dpkg_listing(3)));
		}
		options.host_name = c.name;
		report_values want = default_values(debian_name);
		want.host = shown(c.renamed ? c.renamed : c.name);
		expect_run(root.run(options),
		    expected_report(look_debian, want));
	}
}

TEST(ProbesEndToEnd, UserRowNamesTheAccountOfTheEffectiveUid)
{
	// The group row asks "id -gn", so it names the run's group, which
	// the account need not have. The user row's name is the C library's:
	// glibc's from /etc/passwd, bionic's from Android's own table.
	const struct {
		uid_t uid; // the real one
		gid_t gid;
		std::string group;
		const char *what;
		std::optional<uid_t> euid = std::nullopt; // none: uid
		std::vector<std::string> env = {}; // beside the default one
	} cases[] = {
		{ 4242, 4242, shown("lonely"), "no account entry" },
		// A name in the environment is no account entry.
		{ 4242, 4242, shown("lonely"), "no entry, USER and LOGNAME set",
		    std::nullopt, { "USER=alice", "LOGNAME=alice" } },
		{ 4242, 0, shown("root"), "no entry, root's group" },
		{ tester_uid, tester_gid, shown("tester"), "an account entry" },
		{ tester_uid, 4242, shown("lonely"),
		    "an account in another group" },
		{ long_account_uid, 4242, shown("lonely"),
		    "an account whose line is long" },
		// Android's adb shell and an app's id, in no /etc/passwd here.
		{ 2000, 4242, shown("lonely"), "Android's shell" },
		{ 10123, 4242, shown("lonely"), "an Android app" },
		// Named by Android 7.0 (u1_root), not by today's Android.
		{ 100000, 4242, shown("lonely"), "a second user's root" },
		// Real and effective ids apart: the effective one is named.
		{ tester_uid, 0, shown("root"), "effective root", 0 },
		{ 0, 0, shown("root"), "effective tester", tester_uid },
		{ 0, 0, shown("root"), "an effective id without an account",
		    4242 },
	};
	const libc_behaviour &libc = libc_under_test();
	run_options options = default_run();
	options.uid = 4242;
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	root.write("etc/group", "root:x:0:\ntester:x:1000:\nlonely:x:4242:\n");
	root.write("etc/passwd", root.read("etc/passwd") + long_account_line());
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		options.uid = c.uid;
		options.gid = c.gid;
		options.euid = c.euid;
		options.env = default_environment();
		options.env.insert(options.env.end(), c.env.begin(),
		    c.env.end());
		GLIMRA_SKIP_UNLESS_RUNNABLE(options);
		// Started with its ids apart the program is not dumpable, so
		// without root's capabilities the leak checkers of wrapped
		// runs (LeakSanitizer inside it, valgrind around it) cannot
		// trace it.
		if (c.euid && *c.euid != 0 && !default_wrapper().empty())
			GTEST_SKIP()
			    << "a program whose effective user is neither "
			       "its real user nor root cannot be traced, "
			       "so the leak checker of a wrapped run "
			       "(GLIMRA_TEST_WRAPPER, as the sanitizer build "
			       "sets) cannot check it; a run without a "
			       "wrapper, as the plain build's, checks it";
		report_values want = default_values(debian_name);
		uid_t effective = c.euid.value_or(c.uid);
		want.user = libc.user_row(effective);
		want.group = c.group;
		expect_run(root.run(options),
		    expected_report(look_debian, want),
		    libc.account_noise(effective, root.read("etc/passwd")));
	}
}

TEST(ProbesEndToEnd, UptimeRowReadsTheBootClockOfTheRun)
{
	// The program starts under a minute after the chosen uptime, so each
	// lies early enough in its minute that the shown value is certain.
	const struct {
		int64_t seconds;
		const char *shown;
	} cases[] = {
		{ 1, "0h 0m" },		   // a second after boot
		{ 30 * 60 + 5, "0h 30m" }, // under an hour
		{ 3600 + 5, "1h 0m" },	   // a whole hour
		{ 86400 - 90, "23h 58m" },
		{ 86400 - 55, "23h 59m" }, // the last minute before days
		{ 86400 + 30, "1 days" },  // days replace hours and minutes
		{ 2 * 86400 + 43200, "2 days" }, // two and a half days
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.seconds);
		options.uptime = c.seconds;
		report_values want = default_values(debian_name);
		want.uptime = shown(c.shown);
		expect_run(root.run(options),
		    expected_report(look_debian, want));
	}
}

TEST(ProbesEndToEnd, DecadesOfUptimeShowAsDays)
{
	const struct {
		int64_t days;
		std::string shown;
	} cases[] = {
		{ 30 * 365, shown("10950 days") },
		// Past 2^31 seconds: nothing narrows them to 32 bits on the
		// way. Where time_t is 32 bits, glibc's clock fails, and
		// bionic's hands back the low 32 bits: 2207520030 s wraps to
		// -2087447266 s, -579846 hours and -27 minutes, whose minute
		// holds for a start up to 46 s late.
		{ 70 * 365,
		    bits_under_test() == 64 ? shown("25550 days")
			: libc_under_test().narrow_boot_clock_wraps
			? shown("-579846h -27m")
			: shown_none() },
	};
	run_options options = default_run();
	options.uptime = cases[1].days * 86400 + 30;
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	// The kernel bounds boot-time offsets; one it refuses makes the set-up
	// fail before anything runs.
	try {
		run_options probe = options;
		probe.argv = { "/usr/bin/true" };
		probe.wrapper = std::vector<std::string>{};
		root.run(probe);
	} catch (const std::exception &e) {
		GTEST_SKIP() << "the kernel refuses a boot time of "
			     << cases[1].days << " days: " << e.what();
	}
	for (const auto &c : cases) {
		SCOPED_TRACE(c.days);
		options.uptime = c.days * 86400 + 30;
		report_values want = default_values(debian_name);
		want.uptime = c.shown;
		expect_run(root.run(options),
		    expected_report(look_debian, want));
	}
}

TEST(ProbesEndToEnd, ShellRowShowsWhatFollowsTheLastSlash)
{
	const struct {
		std::optional<std::string> value; // none: SHELL unset
		std::string shown;
	} cases[] = {
		{ "/bin/sh", shown("sh") },
		{ "/usr/local/bin/fish", shown("fish") },
		{ "sh", shown_none() }, // no slash, no path
		{ "", shown_none() }, { std::nullopt, shown_none() },
		{ "/usr/bin/", shown("") }, // the value colour only
	};
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	test_root root;
	lay_default_root(root, debian_name);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.value ? "SHELL=" + *c.value : "unset");
		options.env = { std::string("PATH=") + fake_bin +
			":/usr/bin:/bin" };
		if (c.value)
			options.env.push_back("SHELL=" + *c.value);
		report_values want = default_values(debian_name);
		want.shell = c.shown;
		expect_run(root.run(options),
		    expected_report(look_debian, want));
	}
}

} // namespace
