// What the program prints that its C library decides, for glibc, today's
// bionic (Android's) and Android 7.0's bionic, the oldest a phone that
// runs Termux has, so that an end-to-end test expects the right bytes from
// whichever build it runs: one row per library, picked by the C library
// the program under test was built with and, for bionic, its release.
// Tests only.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "testing/program_under_test.h"

struct libc_behaviour {
	const char *name;
	// getopt's complaint, line break included, about an unknown option
	// and about -d without its text, from a program run as /glimra.
	std::string (*invalid_option)(char letter);
	std::string (*missing_argument)(char letter);
	// Whether getopt still finds options after an operand ("foo -l").
	bool permutes;
	// Whether "-l-" is a complaint (status 1) or just "-l".
	bool dash_after_option_is_bad;
	// A program started with standard output closed: what it then says
	// on standard error and its status. bionic opens descriptors 0-2 on
	// /dev/null before main from Android 10 on, so the report vanishes.
	const char *closed_stdout_err;
	int closed_stdout_status;
	// And with standard input closed, whether the commands it starts find
	// theirs open (on /dev/null).
	bool closed_stdin_reopened;
	// strerror(EIO), the reason given when a write fails with it, as on
	// a terminal that has gone.
	const char *io_error;
	// The memory row for a MemTotal of 600 digits: glibc's scanf holds it
	// at INTMAX_MAX; bionic's cuts a number at 512 characters, so the scan
	// stops at the leftover digits and MemFree is never read.
	std::string (*six_hundred_digit_total)();
	// Whether popen fails when the shell cannot be started; otherwise it
	// gives a stream that ends at once, and the child exits 127.
	bool popen_fails_without_shell;
	// Whether popen survives a vfork that fails, on the machine uname
	// names, and returns null. bionic's 32-bit x86 vfork, both releases,
	// comes back from a failed call with its errno setter's argument still
	// pushed, and jumps to its return address through %ecx, which that
	// call may clobber: the failure kills the program (seen: SIGSEGV
	// today, "stack corruption detected" and SIGABRT on 7.0).
	bool (*survives_failing_vfork)(const std::string &machine);
	// The shell popen starts. Every root links it to the root's /bin/sh
	// when it is another, so that a case without /bin/sh has no shell
	// whichever the library runs.
	const char *popen_shell;
	// A command row's value, row, as a root without /system shows it: a
	// case about a system that is not Android. Android 7.0's popen runs
	// /system/bin/sh and nothing else, so there the shell cannot start
	// and the row shows the value colour and nothing.
	std::string (*command_row_without_system)(const std::string &row);
	// A 32-bit program's boot clock past 2^31 seconds, beyond its time_t:
	// glibc's clock_gettime fails with EOVERFLOW, so the uptime row shows
	// none; bionic's makes the old 32-bit call, which hands back the low
	// 32 bits without an error, so the row shows a negative count.
	bool narrow_boot_clock_wraps;
	// The user row for uid in a root with the default accounts (root 0,
	// tester 1000) and, where a test adds it, the long account after
	// them (long_account_uid, e2e_report.h), and what the look-up writes
	// on standard error when the root's /etc/passwd holds passwd. glibc
	// reads the long account's line whole, and so does today's bionic,
	// which turns to /etc/passwd for an id its own table lacks and takes
	// the line for the system_ prefix of its name; Android 7.0's bionic
	// never opens the file, so the id has no name there.
	std::string (*user_row)(uid_t uid);
	std::string (*account_noise)(uid_t uid, const std::string &passwd);
};

// bionic_release as bionic_release_under_test() names it; throws
// std::invalid_argument for a release not in the table, and for one given
// with glibc. A view, not a string: the rows are static, and a reference
// taken from a call given a literal must not look bound to a temporary.
const libc_behaviour &behaviour_of(c_library library,
    std::string_view bionic_release = "");
// The row of library_under_test() and bionic_release_under_test().
const libc_behaviour &libc_under_test();
