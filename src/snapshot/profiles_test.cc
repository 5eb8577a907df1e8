// The ordered profile rules, the Android directory and the override.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "snapshot/logos.h"
#include "snapshot/system_info.h"
#include "testing/test_support.h"

namespace {

// Runs the profile choice and the override on a system_info prepared by named, then compares the
// fields a profile sets through expect_profile. The Android directory is an argument, so a test
// passes either a path it never created or a real temporary directory, and the host's own /system
// plays no part. Choosing a profile can change the working directory of the process, so the
// Android test sets its starting point before each case.
constexpr char dpkg_count[] = "dpkg -l | tail -n+6 | wc -l | tr -d ' '";
constexpr char pacman_count[] = "pacman -Qq | wc -l";
// Matches no rule's command, so a command that was kept can be told from one that was set.
constexpr char earlier_command[] = "earlier command";

system_info
named(const char *name)
{
	// Starts zeroed, so a logo, count or colour that the code under test fails to set shows up as
	// null or 0.
	system_info info{};
	snprintf(info.distro_name, sizeof info.distro_name, "%s", name);
	info.package_command = earlier_command;
	return info;
}

struct expected_profile {
	const char *const *logo;
	// Entries, not bytes. The code under test divides the array's size by that of a pointer: with
	// 8-byte pointers, logo_arch has 72 bytes and 72 / 8 = 9.
	size_t lines;
	const char *colour;
	const char *command;
};

void
expect_profile(const system_info &info, const expected_profile &want)
{
	// Compares addresses, so the profile must point at the very array; colour and command are
	// compared as text, because this file has its own copies.
	EXPECT_EQ(info.logo_lines, want.logo);
	EXPECT_EQ(info.logo_line_count, want.lines);
	EXPECT_STREQ(info.accent_colour, want.colour);
	if (want.command)
		EXPECT_STREQ(info.package_command, want.command);
	else
		EXPECT_EQ(info.package_command, nullptr);
}

const expected_profile debian = { logo_debian, 8, "\033[0;31m", dpkg_count };
const expected_profile void_profile = { logo_void, 8, "\033[0;32m",
	"xbps-query -l | wc -l" };
const expected_profile alpine = { logo_alpine, 8, "\033[1;34m",
	"grep 'P:' /lib/apk/db/installed | wc -l" };
const expected_profile arch = { logo_arch, 9, "\033[0;34m", pacman_count };
const expected_profile ubuntu = { logo_ubuntu, 8, "\033[1;33m", dpkg_count };
const expected_profile mint = { logo_mint, 9, "\033[1;32m", dpkg_count };
const expected_profile openbsd = { logo_openbsd, 9, "\033[1;33m",
	"/bin/ls -1 /var/db/pkg/ | wc -l | tr -d ' '" };
const expected_profile linux_profile = { logo_linux, 8, "\033[1;36m", nullptr };
const expected_profile android = { logo_android, 8, "\033[32m", dpkg_count };

TEST(Profiles, FirstMatchingRuleWins)
{
	const struct {
		const char *name;
		expected_profile want;
	} cases[] = {
		{ "Debian GNU/Linux 12 (bookworm)", debian },
		{ "Void Linux", void_profile },
		{ "Alpine Linux v3.20", alpine },
		{ "Arch Linux", arch },
		{ "Artix Linux", arch }, // through "Artix", not "Arch"
		{ "Ubuntu 24.04 LTS", ubuntu },
		{ "Linux Mint 22", mint },
		{ "OpenBSD 7.5", openbsd },
		{ "Manana", { logo_manana, 16, "\033[1;32m", pacman_count } },
		// Names that two rules match: the earlier rule wins, wherever
		// its text stands in the name. Each pair of neighbouring rules
		// has one, so moving any rule fails a case; Arch and Artix are
		// one rule's two texts, so each meets both neighbours.
		{ "Void Debian", debian },
		{ "Alpine Void", void_profile },
		{ "Arch Alpine", alpine },
		{ "Artix Alpine", alpine },
		{ "Ubuntu Arch", arch },
		{ "Ubuntu Artix", arch },
		{ "Mint Ubuntu", ubuntu },
		{ "OpenBSD Mint", mint },
		{ "Manana OpenBSD", openbsd },
		{ "Ubuntu on Debian", debian },
		{ "Mint for Arch", arch },
		{ "debian", linux_profile }, // case-sensitive
		{ "Linux", linux_profile },  // no Android directory here
		{ "", linux_profile },
	};
	temp_dir dir;
	// Never created, so the directory change fails and the name "Linux" falls through to the plain
	// Linux profile.
	std::string missing = dir.path() + "/system";
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		system_info info = named(c.name);
		apply_distro_profile_in(info, true, missing.c_str());
		expect_profile(info, c.want);
	}
}

TEST(Profiles, AndroidNeedsTheDirectoryAndTheExactName)
{
	cwd_guard cwd;
	temp_dir dir;
	std::string system = dir.mkdir("system");
	std::string elsewhere = dir.mkdir("elsewhere");

	const struct {
		const char *name;
		expected_profile want;
		bool entered;
	} cases[] = {
		{ "Linux", android, true },
		{ "Linux ", linux_profile, true }, // tried, entered, name fails
		// The case counts too.
		{ "linux", linux_profile, true },
		{ "LINUX", linux_profile, true },
		{ "debian", linux_profile, true },
		{ "Debian", debian, false }, // a named rule never looks
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_EQ(chdir(elsewhere.c_str()), 0);
		system_info info = named(c.name);
		apply_distro_profile_in(info, true, system.c_str());
		expect_profile(info, c.want);
		EXPECT_EQ(std::filesystem::current_path() == system, c.entered);
	}
}

TEST(Profiles, OverrideKeepsTheCollectedCommand)
{
	temp_dir dir;
	std::string missing = dir.path() + "/system";
	const struct {
		const char *name;
		const char *collected;
	} cases[] = {
		{ "Debian", nullptr },	    // Linux system told it is Debian
		{ "Arch", dpkg_count },	    // Android told it is Arch
		{ "Plan 9", pacman_count }, // falls to the Linux logo
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		system_info info = named(c.name);
		info.package_command = c.collected;
		apply_distro_profile_in(info, false, missing.c_str());
		// Compares pointers, which covers the null case and shows that the field was left alone.
		EXPECT_EQ(info.package_command, c.collected);
	}
	system_info info = named("Debian");
	apply_distro_profile_in(info, false, missing.c_str());
	expect_profile(info, { logo_debian, 8, "\033[0;31m", earlier_command });
}

TEST(Profiles, OverrideShowsTheNameCutToFitWithItsProfile)
{
	temp_dir dir;
	std::string missing = dir.path() + "/system";
	// 136 characters against a field of 129 bytes: 128 of the 'x' and the closing null fit, so no
	// rule finds "Debian".
	const std::string long_name = std::string(130, 'x') + "Debian";
	const struct {
		std::string name;
		std::string shown;
		expected_profile want;
	} cases[] = {
		{ "Arch", "Arch",
		    { logo_arch, 9, "\033[0;34m", earlier_command } },
		// The profile follows the name as shown: "Debian" was cut off.
		{ long_name, std::string(128, 'x'),
		    { logo_linux, 8, "\033[1;36m", earlier_command } },
		{ "", "", { logo_linux, 8, "\033[1;36m", earlier_command } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.shown);
		// Begins with a name that has a rule of its own, so a choice made from the old name would
		// show the Debian logo.
		system_info info = named("Debian GNU/Linux 12 (bookworm)");
		override_distro_in(info, c.name.c_str(), missing.c_str());
		EXPECT_EQ(info.distro_name, c.shown);
		expect_profile(info, c.want);
	}
}

} // namespace
