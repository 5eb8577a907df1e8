// What the end-to-end tests expect the program to print, built from the
// report's own constants, and the roots most of them start from.
#pragma once

#include <sys/utsname.h>

#include <string>
#include <vector>

#include "testing/test_root.h"

// A fake package listing: five header lines then one line per package,
// as the Debian count pipeline expects.
std::string dpkg_listing(int packages);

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
inline constexpr char debian_accent[] = "\033[0;31m";

// Lays what default_values describes, os-release with PRETTY_NAME os.
void lay_default_root(const test_root &root, const std::string &os);

// Runs with the default uptime and the given arguments after the program.
run_options default_run(const std::vector<std::string> &args = {});

struct logo_data {
	const char *const *lines;
	size_t count;
};

// The whole report as the program prints it, final reset included.
std::string expected_report(const logo_data &logo, const char *accent,
    const report_values &values, bool no_logo = false);
