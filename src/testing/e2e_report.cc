// Expected reports and default roots for the end-to-end tests.
#include "testing/e2e_report.h"

#include <stdio.h>

#include <stdexcept>

#include "report/info_row.h"
#include "testing/program_under_test.h"

// Builds both sides of an end-to-end test: a root filled with known fixtures, and the exact bytes
// the program should print from it. The values in default_values are worked out by hand from what
// lay_default_root writes, so the two must change together. expected_report then joins such values
// with a logo and the labels of info_rows.
std::string
dpkg_listing(int packages)
{
	std::string listing =
	    "Desired=Unknown\n|Status\n|/ Err\n||/ Name\n+++-\n";
	for (int i = 0; i < packages; ++i)
		listing += "ii  package" + std::to_string(i) +
		    "  1.0  all  x\n";
	return listing;
}

std::string
printing(const std::string &text)
{
	// The quoted 'EOF' keeps the shell from expanding $ or backquotes in text. Text must be empty
	// or end in a line break, or the closing EOF would not stand on its own line.
	return "cat <<'EOF'\n" + text + "EOF\n";
}

std::string
shown(const std::string &value)
{
	return value_colour + value;
}

std::string
shown_none()
{
	return shown("none");
}

utsname
host_uname()
{
	utsname uts{};
	if (uname(&uts) != 0)
		throw std::runtime_error("uname failed");
	// An emulator (qemu-user) gives its program the guest's machine.
	const std::string &machine = machine_under_test();
	if (!machine.empty())
		snprintf(uts.machine, sizeof uts.machine, "%s",
		    machine.c_str());
	return uts;
}

report_values
default_values(const std::string &os)
{
	utsname uts = host_uname();
	return {
		.os = shown(os),
		.kernel = shown(uts.release),
		.user = shown("root"),
		.uptime = shown("5h 7m"),
		.arch = shown(uts.machine),
		.shell = shown("sh"),
		.packages = shown("3"),
		// (16000000 - 1900000 - 8000000 - 100000) / 1024 and 16000000 / 1024
		.memory = shown("5859mb / 15625mb"),
		.model = shown("Test Board 3"),
		.host = shown(default_host_name),
		.avg = shown_none(),
		.spacer = shown_nothing,
		.group = shown("root"),
	};
}

std::string
long_account_line()
{
	// The comma-separated fields of chfn, the last one a note.
	const std::string comment = "Nightly backups,Server room 12,"
				    "555-0100,555-0199,copies shared drives "
				    "to tape";
	return std::string(long_account_name) +
	    ":x:" + std::to_string(long_account_uid) + ":" +
	    std::to_string(long_account_uid) + ":" + comment +
	    ":/var/backups:/usr/sbin/nologin\n";
}

void
lay_default_root(const test_root &root, const std::string &os)
{
	root.write("etc/os-release",
	    "NAME=\"Test\"\nPRETTY_NAME=\"" + os + "\"\nID=test\n");
	// MemAvailable is set apart from the sum default_values expects: a program that used it would
	// show 6835mb, not 5859mb.
	root.write("proc/meminfo",
	    "MemTotal:       16000000 kB\n"
	    "MemFree:         8000000 kB\n"
	    "MemAvailable:    9000000 kB\n"
	    "Buffers:          100000 kB\n"
	    "Cached:          1900000 kB\n"
	    "SwapCached:            0 kB\n");
	root.write("sys/devices/virtual/dmi/id/product_name", "Test Board 3\n");
	root.fake_tool("dpkg", printing(dpkg_listing(3)));
}

run_options
default_run(const std::vector<std::string> &args)
{
	run_options options;
	options.argv.insert(options.argv.end(), args.begin(), args.end());
	options.uptime = default_uptime;
	return options;
}

std::string
expected_report(const look &profile, const report_values &values, bool no_logo)
{
	// Values meet their labels by position alone, so this order must match info_rows. The last
	// entry is a row with a label but no value.
	const std::string *row_values[] = {
		&values.os,
		&values.kernel,
		&values.user,
		&values.uptime,
		&values.arch,
		&values.shell,
		&values.packages,
		&values.memory,
		&values.model,
		&values.host,
		&values.avg,
		&values.spacer,
		&values.group,
		&shown_nothing,
	};
	std::string report;
	size_t index = 0;
	for (const std::string *value : row_values) {
		// A logo shorter than the rows repeats its last line as padding, which keeps the labels
		// aligned.
		if (!no_logo)
			report += profile.lines[index < profile.count
				? index
				: profile.count - 1];
		report += profile.accent + std::string(info_rows[index].label) +
		    *value + reset + "\n";
		++index;
	}
	// Logo lines left after the rows follow without labels, except the last: with 17 lines and 14
	// rows, indexes 14 and 15 are printed.
	for (; !no_logo && index + 1 < profile.count; ++index)
		report += profile.lines[index] + std::string("\n");
	return report + reset;
}
