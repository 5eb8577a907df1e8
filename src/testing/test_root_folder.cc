// A root's folder and skeleton: a private temporary folder per root, the
// links and mount points every root holds, and removal that never reaches
// through a mount. Fixture files: test_root_files.cc.
#include "testing/test_root.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "testing/libc_differences.h"
#include "testing/test_root_internal.h"
#include "testing/test_support.h"

#ifndef GLIMRA_BINARY
#error "GLIMRA_BINARY must name the built program"
#endif

using namespace test_root_detail;

namespace {

constexpr char built_binary[] = GLIMRA_BINARY;

// Top-level folders that a merged /usr turns into links into it. Each is
// copied as such a link; one the host has as a real folder is bound
// read-only instead.
constexpr const char *top_level_folders[] = {
	"bin",
	"sbin",
	"lib",
	"lib32",
	"lib64",
	"libx32",
};

// A link of the host's that points into /usr, as a relative target the
// root can use, or "" when the host has no such link.
std::string
usr_link_target(const std::string &name)
{
	std::error_code ec;
	std::filesystem::path link = std::filesystem::path("/") / name;
	if (!std::filesystem::is_symlink(link, ec))
		return "";
	std::string target = std::filesystem::read_symlink(link, ec).string();
	if (target.starts_with("/"))
		target.erase(0, 1);
	if (target != "usr" && !target.starts_with("usr/"))
		return "";
	return target;
}

// The kernel writes a space in a mount point as "\040", and so on.
std::string
unescape_mount_point(const std::string &field)
{
	std::string out;

	for (size_t i = 0; i < field.size(); i++) {
		if (field[i] == '\\' && i + 3 < field.size() &&
		    field.find_first_not_of("01234567", i + 1) >= i + 4) {
			out += static_cast<char>(
			    std::stoi(field.substr(i + 1, 3), nullptr, 8));
			i += 3;
		} else {
			out += field[i];
		}
	}
	return out;
}

// Mounts live only in each run's own namespace, so none should ever show
// here; if one does, removing the folder could reach into the host's /usr.
// Unknown counts as a mount.
bool
mounts_inside(const std::string &folder)
{
	std::ifstream info("/proc/self/mountinfo");
	std::string line;

	if (!info)
		return true;
	while (std::getline(info, line)) {
		std::vector<std::string> fields = split(line, " ");
		if (fields.size() < 5)
			continue;
		std::string point = unescape_mount_point(fields[4]);
		if (point == folder || point.starts_with(folder + "/"))
			return true;
	}
	return false;
}

void
remove_now(const std::string &folder)
{
	if (mounts_inside(folder)) {
		fprintf(stderr,
		    "test root: %s may hold a mount; left in place\n",
		    folder.c_str());
		return;
	}
	std::error_code ignored;
	std::filesystem::remove_all(folder, ignored);
}

void remove_live_folders();

// The folders this process has made and not yet removed, also removed at
// exit, so a test that calls exit() leaves none behind. A forked child
// (a death test) has another pid and leaves its parent's alone.
std::map<std::string, pid_t> &
live_folders()
{
	static std::map<std::string, pid_t> folders;
	static const bool registered = atexit(remove_live_folders) == 0;

	(void)registered;
	return folders;
}

void
remove_live_folders()
{
	for (const auto &[folder, owner] : live_folders())
		if (owner == getpid())
			remove_now(folder);
}

} // namespace

namespace test_root_detail {

std::vector<std::string>
host_binds()
{
	std::vector<std::string> binds = { "usr" };
	std::error_code ec;

	for (const char *name : top_level_folders) {
		std::filesystem::path host = std::filesystem::path("/") / name;
		if (!std::filesystem::is_symlink(host, ec) &&
		    std::filesystem::is_directory(host, ec))
			binds.push_back(name);
	}
	return binds;
}

void
make_dir(const std::string &path, mode_t mode)
{
	if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
		fail_errno("cannot make " + path);
	// The umask of whoever runs the tests must not lock out another uid.
	if (chmod(path.c_str(), mode) != 0)
		fail_errno("cannot set the mode of " + path);
}

void
lay_skeleton(const std::string &root)
{
	for (const auto &bind : host_binds())
		make_dir(root + "/" + bind, 0755);
	for (const char *name : top_level_folders) {
		std::string target = usr_link_target(name);
		if (!target.empty() &&
		    ::symlink(target.c_str(), (root + "/" + name).c_str()) != 0)
			fail_errno(std::string("cannot link ") + name);
	}
	make_dir(root + "/dev", 0755);
	for (const auto &device : bound_devices()) {
		int fd = open((root + "/dev/" + device).c_str(),
		    O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
		if (fd < 0)
			fail_errno("cannot make dev/" + device);
		close(fd);
	}
	make_dir(root + "/tmp", 01777);
}

std::vector<std::string>
bound_devices()
{
	if (phone_program())
		return { "null", "urandom" };
	return { "null" };
}

void
remove_folder(const std::string &folder)
{
	live_folders().erase(folder);
	remove_now(folder);
}

// The folder, made private to whoever runs the tests; the root inside it
// is what the program sees as "/".
std::pair<std::string, std::string>
make_folder()
{
	std::string folder = temp_base() + "/glimra-root-XXXXXX";

	if (!mkdtemp(folder.data()))
		fail_errno("cannot make a temporary folder in " + temp_base());
	live_folders()[folder] = getpid();
	std::string root = folder + "/root";
	try {
		make_dir(root, 0755);
	} catch (...) {
		remove_folder(folder);
		throw;
	}
	return { folder, root };
}

} // namespace test_root_detail

test_root::test_root(layout start)
{
	std::tie(folder_, root_) = make_folder();
	try {
		lay_skeleton(root_);
		std::string program = binary_under_test();
		fd_guard binary(open(program.c_str(), O_RDONLY | O_CLOEXEC));
		if (binary.get() < 0)
			fail_errno(
			    "cannot read the program under test " + program);
		write(root_binary, read_all(binary.get()), 0755);
		if (phone_program())
			lay_phone_system(*this);
		// A C library whose popen starts a shell of its own finds the
		// root's there.
		if (std::string shell = libc_under_test().popen_shell;
		    shell != "/bin/sh")
			symlink("/bin/sh", shell);
		if (start == accounts)
			lay_default_accounts();
	} catch (...) {
		remove_folder(folder_);
		throw;
	}
}

test_root::~test_root()
{
	remove_folder(folder_);
}

std::string
binary_under_test()
{
	const char *chosen = getenv("GLIMRA_TEST_BINARY");
	return chosen && *chosen ? chosen : built_binary;
}
