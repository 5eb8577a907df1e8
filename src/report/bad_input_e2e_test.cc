// The built program fed what no well-behaved system hands it: huge and
// binary os-release files, meminfo numbers past 64 bits or below zero,
// an endless SHELL, and "-d" texts that are long or full of directives.
// Each run is compared whole, byte for byte, with standard error and
// status.
#include <gtest/gtest.h>

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/e2e_expect.h"
#include "testing/e2e_report.h"
#include "testing/libc_differences.h"
#include "testing/test_root.h"

namespace {

constexpr char prefix[] = "PRETTY_NAME=\"";
constexpr size_t mib = size_t{ 1 } << 20;
constexpr size_t noise_size = 64 * size_t{ 1024 };
// The kernel passes no single argument longer than this (MAX_ARG_STRLEN,
// its terminator included), so 1 MiB of "-d" text takes several.
constexpr size_t longest_argument = 128 * 1024 - 1;

std::string
pretty_line(const std::string &name)
{
	return prefix + name + "\"\n";
}

// The same bytes on every run: zero bytes, line breaks and all 256 values.
std::string
noise(size_t size)
{
	std::string bytes;
	uint32_t state = 2463534242u;
	while (bytes.size() < size) {
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		bytes += static_cast<char>(state & 0xff);
	}
	return bytes;
}

std::string
meminfo_with(const char *total, const char *free)
{
	return std::string("MemTotal: ") + total + " kB\nMemFree: " + free +
	    " kB\nMemAvailable: 0 kB\nBuffers: 0 kB\nCached: 0 kB\n";
}

struct bad_input {
	const char *what;
	// What the case changes in the default Debian root and run.
	std::optional<std::string> os_release = {};
	std::optional<std::string> meminfo = {};
	std::optional<std::string> shell = {}; // the value of SHELL
	std::vector<std::string> args = {};
	// Whether the root lacks /system, which one for a phone's program
	// holds, and one for Android 7.0's bionic for its popen's shell: the
	// kernel's name is then no Android sign.
	bool no_system = false;
	// What the report then shows: the name row, logo and accent, whether
	// the package row has the fake dpkg's count (the collected profile
	// counts with dpkg) and, when changed, the memory and shell rows.
	std::string os;
	look profile;
	bool counted;
	std::optional<std::string> memory = {}, shell_shown = {};
};

std::vector<bad_input>
bad_inputs()
{
	const std::string system_name = host_uname().sysname;
	const std::string random = noise(noise_size);
	const std::string escapes =
	    "\033[2J\033[H\033]0;title\007\033[31mRed\r\b\tTab\\033";
	std::vector<std::string> nine_texts;
	for (char fill = 'a'; fill < 'a' + 8; ++fill)
		nine_texts.insert(nine_texts.end(),
		    { "-d", "Debian" + std::string(120000, fill) });
	std::string last = "Arch" + std::string(120000, 'r');
	nine_texts.insert(nine_texts.end(), { "-d", last });
	std::string longest = std::string(200, 'n') + "Debian";
	longest.resize(longest_argument, 'n');

	return {
		// The reader takes lines in pieces of 128 bytes, each tested as
		// a line, and reads no further than the first pretty name.
		{ .what = "a pretty name of 1 MiB keeps its first 115 bytes",
		    .os_release = pretty_line(std::string(mib, 'a')),
		    .os = std::string(115, 'a'),
		    .profile = look_linux,
		    .counted = false },
		{ .what = "a line of 1 MiB before the pretty name",
		    .os_release = "NAME=" + std::string(mib, 'x') + "\n" +
			pretty_line(debian_name),
		    .os = debian_name,
		    .profile = look_debian,
		    .counted = true },
		{ .what = "1 MiB without a line break, then the prefix where a "
			  "piece begins",
		    .os_release = std::string(mib, 'x') +
			pretty_line("Ubuntu 24.04 LTS"),
		    .os = "Ubuntu 24.04 LTS",
		    .profile = look_ubuntu,
		    .counted = true },
		{ .what = "64 KiB of random bytes: the kernel's name",
		    .os_release = random,
		    .no_system = true,
		    .os = system_name,
		    .profile = look_linux,
		    .counted = false },
		{ .what =
			"random bytes, then a pretty name on a line of its own",
		    .os_release = random + "\n" + pretty_line(debian_name),
		    .os = debian_name,
		    .profile = look_debian,
		    .counted = true },
		{ .what = "an empty quoted name stays empty: no kernel's name",
		    .os_release = "NAME=\"Debian\"\n" + pretty_line(""),
		    .os = "",
		    .profile = look_linux,
		    .counted = false },
		{ .what = "a zero byte ends the name, and hides Debian",
		    .os_release = pretty_line(std::string("Deb\0ian", 7)),
		    .os = "Deb",
		    .profile = look_linux,
		    .counted = false },
		{ .what = "escape sequences are printed as they are",
		    .os_release = pretty_line(escapes),
		    .os = escapes,
		    .profile = look_linux,
		    .counted = false },
		{ .what = "format directives in the pretty name",
		    .os_release = pretty_line("%n%s%x%p%%"),
		    .os = "%n%s%x%p%%",
		    .profile = look_linux,
		    .counted = false },

		// The scan reads signed 64-bit numbers; libc holds one out of
		// range at the nearest bound, and the sums are unsigned.
		{ .what = "a total beyond 64 bits stops at 2^63 - 1",
		    .meminfo = meminfo_with("99999999999999999999999", "1024"),
		    .os = debian_name,
		    .profile = look_debian,
		    .counted = true,
		    .memory = shown(
			"9007199254740990mb / 9007199254740991mb") },
		{ .what = "a total beyond 64 bits below zero stops at -2^63",
		    .meminfo = meminfo_with("-99999999999999999999999", "0"),
		    .os = debian_name,
		    .profile = look_debian,
		    .counted = true,
		    .memory = shown(
			"9007199254740992mb / 9007199254740992mb") },
		{ .what = "a total of 600 digits: as the C library scans it",
		    .meminfo = meminfo_with(std::string(600, '9').c_str(),
			"1024"),
		    .os = debian_name,
		    .profile = look_debian,
		    .counted = true,
		    .memory = libc_under_test().six_hundred_digit_total() },
		{ .what = "a negative total reads as 2^64 less its size",
		    .meminfo = meminfo_with("-2048", "1024"),
		    .os = debian_name,
		    .profile = look_debian,
		    .counted = true,
		    .memory = shown(
			"18014398509481981mb / 18014398509481982mb") },
		{ .what = "a free count beyond 64 bits leaves nothing used",
		    .meminfo = meminfo_with("8192", "99999999999999999999999"),
		    .os = debian_name,
		    .profile = look_debian,
		    .counted = true,
		    .memory = shown("0mb / 8mb") },
		{ .what = "a negative free count is a huge one: nothing used",
		    .meminfo = meminfo_with("8192", "-1024"),
		    .os = debian_name,
		    .profile = look_debian,
		    .counted = true,
		    .memory = shown("0mb / 8mb") },

		{ .what = "a SHELL of 100000 bytes shows all after its slash",
		    .shell = "/" + std::string(99999, 'z'),
		    .os = debian_name,
		    .profile = look_debian,
		    .counted = true,
		    .shell_shown = shown(std::string(99999, 'z')) },
		{ .what = "a SHELL of 100000 slashes shows nothing after them",
		    .shell = std::string(100000, '/'),
		    .os = debian_name,
		    .profile = look_debian,
		    .counted = true,
		    .shell_shown = shown("") },

		// "-d" changes logo and accent; the count stays Debian's.
		{ .what = "the longest argument there is: 128 bytes kept, and "
			  "the "
			  "Debian past them unseen",
		    .args = { "-d", longest },
		    .os = std::string(128, 'n'),
		    .profile = look_linux,
		    .counted = true },
		{ .what = "over 1 MiB of -d texts: the last one counts",
		    .args = nine_texts,
		    .os = last.substr(0, 128),
		    .profile = look_arch,
		    .counted = true },
		{ .what = "format directives in -d",
		    .args = { "-d", "%n%s%x" },
		    .os = "%n%s%x",
		    .profile = look_linux,
		    .counted = true },
		{ .what = "a line break in -d is printed as it is",
		    .args = { "-d", "Debian\nEvil" },
		    .os = "Debian\nEvil",
		    .profile = look_debian,
		    .counted = true },
	};
}

TEST(BadInputEndToEnd, EveryInputGivesItsExactReport)
{
	run_options options = default_run();
	GLIMRA_SKIP_UNLESS_RUNNABLE(options);
	const std::vector<bad_input> cases = bad_inputs();
	// Fixtures that must not hold what they stand in for by chance.
	const std::string random = noise(noise_size);
	ASSERT_EQ(random.find(prefix), std::string::npos);
	ASSERT_NE(random.find('\0'), std::string::npos);

	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		test_root root;
		lay_default_root(root, debian_name);
		if (c.os_release)
			root.write("etc/os-release", *c.os_release);
		if (c.meminfo)
			root.write("proc/meminfo", *c.meminfo);
		if (c.no_system)
			root.remove("system");
		options = default_run(c.args);
		if (c.shell)
			options.env = { std::string("PATH=") + fake_bin +
				    ":/usr/bin:/bin",
				"SHELL=" + *c.shell };

		report_values want = default_values(c.os);
		if (!c.counted)
			want.packages = shown_none();
		if (c.memory)
			want.memory = *c.memory;
		if (c.shell_shown)
			want.shell = *c.shell_shown;
		if (c.no_system)
			want.group =
			    libc_under_test().command_row_without_system(
				want.group);
		expect_run(root.run(options), expected_report(c.profile, want));
	}
}

} // namespace
