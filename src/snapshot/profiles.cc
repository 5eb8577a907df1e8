// Maps a distribution name to its logo, accent colour and package command,
// and applies the name given with "-d".
#include "snapshot/system_info.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "snapshot/logos.h"

namespace {

constexpr char android_dir[] = "/system";

constexpr char dpkg_count[] = "dpkg -l | tail -n+6 | wc -l | tr -d ' '";
constexpr char pacman_count[] = "pacman -Qq | wc -l";

struct profile_rule {
	const char *name_part; // the rule holds when the name contains it
	size_t logo_size;
	const char *const *logo;
	const char *colour;
	const char *command;
};

// clang-format off
// Order matters: the first rule whose text the name contains wins.
constexpr profile_rule rules[] = {
	// name_part  logo_size             logo          colour        command
	{ "Debian",  sizeof logo_debian,  logo_debian,  "\033[0;31m", dpkg_count },
	{ "Void",    sizeof logo_void,    logo_void,    "\033[0;32m", "xbps-query -l | wc -l" },
	{ "Alpine",  sizeof logo_alpine,  logo_alpine,  "\033[1;34m", "grep 'P:' /lib/apk/db/installed | wc -l" },
	{ "Arch",    sizeof logo_arch,    logo_arch,    "\033[0;34m", pacman_count },
	{ "Artix",   sizeof logo_arch,    logo_arch,    "\033[0;34m", pacman_count },
	{ "Ubuntu",  sizeof logo_ubuntu,  logo_ubuntu,  "\033[1;33m", dpkg_count },
	{ "Mint",    sizeof logo_mint,    logo_mint,    "\033[1;32m", dpkg_count },
	{ "OpenBSD", sizeof logo_openbsd, logo_openbsd, "\033[1;33m", "/bin/ls -1 /var/db/pkg/ | wc -l | tr -d ' '" },
	{ "Manana",  sizeof logo_manana,  logo_manana,  "\033[1;32m", pacman_count },
};
// clang-format on

} // namespace

void
set_distro_profile(system_info &info, size_t logo_size, const char *command,
    const char *const *logo, const char *colour, bool set_command)
{
	info.logo_line_count = logo_size / sizeof logo[0];
	info.logo_lines = logo;
	if (set_command)
		info.package_command = command;
	info.accent_colour = colour;
}

void
apply_distro_profile_in(system_info &info, bool set_command,
    const char *android)
{
	for (const profile_rule &rule : rules) {
		if (strstr(info.distro_name, rule.name_part)) {
			set_distro_profile(info, rule.logo_size, rule.command,
			    rule.logo, rule.colour, set_command);
			return;
		}
	}
	// The directory change comes first and is kept even when the name then
	// fails: later commands run from there.
	if (chdir(android) == 0 && strcmp(info.distro_name, "Linux") == 0) {
		set_distro_profile(info, sizeof logo_android, dpkg_count,
		    logo_android, "\033[32m", set_command);
		return;
	}
	set_distro_profile(info, sizeof logo_linux, nullptr, logo_linux,
	    "\033[1;36m", set_command);
}

void
apply_distro_profile(system_info &info, bool set_command)
{
	apply_distro_profile_in(info, set_command, android_dir);
}

void
override_distro_in(system_info &info, const char *name, const char *android)
{
	snprintf(info.distro_name, sizeof info.distro_name, "%s", name);
	apply_distro_profile_in(info, false, android);
}

void
override_distro(system_info &info, const char *name)
{
	override_distro_in(info, name, android_dir);
}
