// The table of what glibc and bionic make the program print differently,
// as measured on both with the same end-to-end tests.
#include "testing/libc_differences.h"

#include <stdexcept>

#include "testing/e2e_report.h"
#include "testing/test_root.h"

namespace {

std::string
glibc_invalid_option(char letter)
{
	return std::string("/glimra: invalid option -- '") + letter + "'\n";
}

std::string
glibc_missing_argument(char letter)
{
	return std::string("/glimra: option requires an argument -- '") +
	    letter + "'\n";
}

// bionic names the program by its file name and quotes nothing.
std::string
bionic_invalid_option(char letter)
{
	return std::string("glimra: invalid option -- ") + letter + "\n";
}

std::string
bionic_missing_argument(char letter)
{
	return std::string("glimra: option requires an argument -- ") + letter +
	    "\n";
}

// Android 7.0's bionic names it as it was typed, as glibc does.
std::string
bionic_7_0_invalid_option(char letter)
{
	return std::string(root_binary) + ": invalid option -- " + letter +
	    "\n";
}

std::string
bionic_7_0_missing_argument(char letter)
{
	return std::string(root_binary) + ": option requires an argument -- " +
	    letter + "\n";
}

std::string
glibc_six_hundred_digits()
{
	// INTMAX_MAX kB, and MemFree's 1024 taken from it.
	return shown("9007199254740990mb / 9007199254740991mb");
}

std::string
bionic_six_hundred_digits()
{
	return shown_none();
}

std::string
glibc_user_row(uid_t uid)
{
	if (uid == 0)
		return shown("root");
	if (uid == tester_uid)
		return shown("tester");
	if (uid == long_account_uid)
		return shown(long_account_name);
	return shown_none();
}

// glibc reads /etc/passwd quietly, and Android 7.0 never opens it.
std::string
no_account_noise(uid_t, const std::string &)
{
	return "";
}

// The ids of Android's table that the tests pick, and ids the tests pick
// that it lacks; bionic names them whatever /etc/passwd says.
constexpr struct {
	uid_t uid;
	const char *name; // null: not in Android's table
} android_ids[] = {
	{ 0, "root" },
	{ 1000, "system" },
	{ 2000, "shell" },
	{ 4242, nullptr },
	{ long_account_uid, nullptr },
};

// Android's first app id, and the ids each user of the device spans.
constexpr uid_t app_start = 10000;
constexpr uid_t user_span = 100000;
constexpr uid_t isolated_start = 90000;
// Android 7.0 kept its isolated apps' ids higher up.
constexpr uid_t isolated_start_7_0 = 99000;

const char *
android_table_name(uid_t uid, bool &listed)
{
	for (const auto &id : android_ids)
		if (id.uid == uid) {
			listed = true;
			return id.name;
		}
	listed = false;
	return nullptr;
}

// "u<user>_", which begins each name Android makes from an id. Appended in
// order: g++ 12 at -O3 takes the insert that "u" + std::string makes for a
// copy that may overlap (-Wrestrict), though it cannot.
std::string
user_prefix(uid_t uid)
{
	std::string prefix = "u";
	prefix += std::to_string(uid / user_span);
	prefix += '_';
	return prefix;
}

std::string
bionic_user_row(uid_t uid)
{
	bool listed;
	if (const char *name = android_table_name(uid, listed))
		return shown(name);
	// Next comes /etc/passwd, where only the long account has the prefix.
	if (uid == long_account_uid)
		return shown(long_account_name);
	uid_t app = uid % user_span;
	if (uid >= app_start && app >= app_start && app < isolated_start)
		return shown(
		    user_prefix(uid) + "a" + std::to_string(app - app_start));
	// Another user's system id takes the table's name (u1_system), but
	// for root's, which it leaves unnamed.
	if (uid >= user_span && app < app_start) {
		const char *name = android_table_name(app, listed);
		if (name && app != 0)
			return shown(user_prefix(uid) + name);
	}
	if (!listed)
		throw std::logic_error("uid " + std::to_string(uid) +
		    " is not in the test's copy of Android's table");
	return shown_none();
}

// Android 7.0 names each id from the first app's on by its user and app
// id, and an id below that by the table alone: 65534 is an app's id there.
std::string
bionic_7_0_user_row(uid_t uid)
{
	bool listed;
	if (const char *name = android_table_name(uid, listed))
		return shown(name);
	if (uid < app_start && listed)
		return shown_none();
	if (uid < app_start)
		throw std::logic_error("uid " + std::to_string(uid) +
		    " is not in the test's copy of Android 7.0's table");
	std::string user = user_prefix(uid);
	uid_t app = uid % user_span;
	if (app >= isolated_start_7_0)
		return shown(
		    user + "i" + std::to_string(app - isolated_start_7_0));
	if (app >= app_start)
		return shown(user + "a" + std::to_string(app - app_start));
	// Another user's system id takes the table's name (u1_root); 7.0
	// leaves the name unset for one the table lacks.
	if (const char *name = android_table_name(app, listed))
		return shown(user + name);
	throw std::logic_error("app id " + std::to_string(app) +
	    " has no name in the test's copy of Android 7.0's table");
}

// What a command row shows wherever the library's shell can start.
std::string
row_as_is(const std::string &row)
{
	return row;
}

// popen's shell lives in /system: the stream ends at once.
std::string
row_without_shell(const std::string &)
{
	return shown("");
}

bool
always(const std::string &)
{
	return true;
}

bool
off_32_bit_x86(const std::string &machine)
{
	return machine != "i686";
}

// An id outside Android's table sends bionic to /etc/passwd, where it
// takes only names with the system_ prefix and says so of each other.
std::string
bionic_account_noise(uid_t uid, const std::string &passwd)
{
	bool listed;
	if (android_table_name(uid, listed))
		return "";
	std::string noise;
	size_t at = 0;
	while (at < passwd.size()) {
		size_t end = passwd.find('\n', at);
		std::string line = passwd.substr(at, end - at);
		at = end == std::string::npos ? passwd.size() : end + 1;
		std::string name = line.substr(0, line.find(':'));
		if (!name.starts_with("system_"))
			noise += "libc: Found user/group name '" + name +
			    "' in '/etc/passwd' without required prefix "
			    "'system_'\n";
	}
	return noise;
}

// clang-format off
const libc_behaviour glibc = {
	.name = "glibc",
	.invalid_option = glibc_invalid_option,
	.missing_argument = glibc_missing_argument,
	.permutes = true,
	.dash_after_option_is_bad = true,
	.closed_stdout_err = "glimra: Bad file descriptor\n",
	.closed_stdout_status = 1,
	.closed_stdin_reopened = false,
	.io_error = "Input/output error",
	.six_hundred_digit_total = glibc_six_hundred_digits,
	.popen_fails_without_shell = true,
	.survives_failing_vfork = always,
	.popen_shell = "/bin/sh",
	.command_row_without_system = row_as_is,
	.narrow_boot_clock_wraps = false,
	.user_row = glibc_user_row,
	.account_noise = no_account_noise,
};

const libc_behaviour bionic = {
	.name = "bionic",
	.invalid_option = bionic_invalid_option,
	.missing_argument = bionic_missing_argument,
	.permutes = false,
	.dash_after_option_is_bad = false,
	.closed_stdout_err = "",
	.closed_stdout_status = 0,
	.closed_stdin_reopened = true,
	.io_error = "I/O error",
	.six_hundred_digit_total = bionic_six_hundred_digits,
	.popen_fails_without_shell = false,
	.survives_failing_vfork = off_32_bit_x86,
	.popen_shell = "/bin/sh",
	.command_row_without_system = row_as_is,
	.narrow_boot_clock_wraps = true,
	.user_row = bionic_user_row,
	.account_noise = bionic_account_noise,
};

// Android 7.0 to 9 reopen no closed descriptor, and 7.0 to 10 name the
// program as typed; 7.0 reads no account file, and its popen knows only
// /system/bin/sh.
const libc_behaviour bionic_7_0 = {
	.name = "Android 7.0's bionic",
	.invalid_option = bionic_7_0_invalid_option,
	.missing_argument = bionic_7_0_missing_argument,
	.permutes = false,
	.dash_after_option_is_bad = false,
	.closed_stdout_err = "glimra: Bad file descriptor\n",
	.closed_stdout_status = 1,
	.closed_stdin_reopened = false,
	.io_error = "I/O error",
	.six_hundred_digit_total = bionic_six_hundred_digits,
	.popen_fails_without_shell = false,
	.survives_failing_vfork = off_32_bit_x86,
	.popen_shell = "/system/bin/sh",
	.command_row_without_system = row_without_shell,
	.narrow_boot_clock_wraps = true,
	.user_row = bionic_7_0_user_row,
	.account_noise = no_account_noise,
};
// clang-format on

} // namespace

const libc_behaviour &
behaviour_of(c_library library, std::string_view bionic_release)
{
	if (library == c_library::glibc && bionic_release.empty())
		return glibc;
	if (library == c_library::bionic && bionic_release.empty())
		return bionic;
	if (library == c_library::bionic && bionic_release == "7.0")
		return bionic_7_0;
	throw std::invalid_argument("no row for bionic release \"" +
	    std::string(bionic_release) + "\" of a " +
	    (library == c_library::bionic ? "bionic" : "glibc") +
	    " program (GLIMRA_TEST_BIONIC_RELEASE: empty or 7.0, for bionic)");
}

const libc_behaviour &
libc_under_test()
{
	static const libc_behaviour &row = behaviour_of(library_under_test(),
	    bionic_release_under_test());
	return row;
}
