// What the tests expect the program to print, built from the report's own
// constants, and the roots most end-to-end tests start from. The check of a
// whole run is in e2e_expect.h.
#pragma once

#include <stddef.h>
#include <sys/types.h>
#include <sys/utsname.h>

#include <string>
#include <vector>

#include "snapshot/logos.h"
#include "testing/test_root.h"

// The usage text "-h" and a bad option print.
inline constexpr char usage_text[] =
    "glimra [-hld]\n\t-h Help\n\t-l Dont print logo\n"
    "\t-d STR Set STR as distro name\n";

// A profile as the report shows it: its logo and the accent of its labels.
struct look {
	const char *const *lines;
	size_t count;
	const char *accent;
};

template <size_t count>
constexpr look
look_of(const char *const (&lines)[count], const char *accent)
{
	return { lines, count, accent };
}

// Every profile's look. The accents are written out here, not taken from
// the program's rules, so that a changed colour shows.
// clang-format off
inline constexpr look look_debian  = look_of(logo_debian,  "\033[0;31m");
inline constexpr look look_void    = look_of(logo_void,    "\033[0;32m");
inline constexpr look look_alpine  = look_of(logo_alpine,  "\033[1;34m");
inline constexpr look look_arch    = look_of(logo_arch,    "\033[0;34m");
inline constexpr look look_ubuntu  = look_of(logo_ubuntu,  "\033[1;33m");
inline constexpr look look_mint    = look_of(logo_mint,    "\033[1;32m");
inline constexpr look look_openbsd = look_of(logo_openbsd, "\033[1;33m");
inline constexpr look look_manana  = look_of(logo_manana,  "\033[1;32m");
inline constexpr look look_android = look_of(logo_android, "\033[32m");
inline constexpr look look_linux   = look_of(logo_linux,   "\033[1;36m");
// clang-format on

// A fake package listing: five header lines then one line per package,
// as the Debian count pipeline expects.
std::string dpkg_listing(int packages);
// A fake tool's body that prints text as it is (a here-document).
std::string printing(const std::string &text);

// What one row shows after its label: the value colour and the value,
// "none" in the value colour, or nothing at all.
std::string shown(const std::string &value);
std::string shown_none();
inline const std::string shown_nothing;

// The fourteen values of a report, in row order.
struct report_values {
	std::string os, kernel, user, uptime, arch, shell, packages, memory,
	    model, host, avg, spacer, group;
};

// The host's uname, which every root shares, with the machine the
// program under test is built for.
utsname host_uname();

// Values of the default root: Debian-like os-release, meminfo and model
// fixtures, root's account, SHELL=/bin/sh, a fake dpkg listing 3 packages,
// uptime of default_uptime.
report_values default_values(const std::string &os);

inline constexpr int64_t default_uptime = 5 * 3600 + 7 * 60 + 20;
inline constexpr char debian_name[] = "Debian GNU/Linux 12 (bookworm)";

// An account a test may add after the default ones, outside Android's
// table of ids: its /etc/passwd line, long_account_line(), takes 135 bytes
// for its long comment, more than a small fixed buffer holds. The name
// has the prefix bionic asks of the names in /etc/passwd.
inline constexpr uid_t long_account_uid = 4343;
inline constexpr char long_account_name[] = "system_backup";
std::string long_account_line();

// Lays what default_values describes, os-release with PRETTY_NAME os.
void lay_default_root(const test_root &root, const std::string &os);

// Runs with the default uptime and the given arguments after the program.
run_options default_run(const std::vector<std::string> &args = {});

// The whole report as the program prints it, final reset included.
std::string expected_report(const look &profile, const report_values &values,
    bool no_logo = false);
