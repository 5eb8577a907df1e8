// Fixture files of a root: paths walked from the root with O_NOFOLLOW, so
// that a link a test lays never carries a later write outside it.
#include "testing/test_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "testing/test_root_internal.h"
#include "testing/test_support.h"

using namespace test_root_detail;

namespace {

// The components of a path inside the root; "." and ".." would let a
// fixture land outside it, so they are refused rather than resolved.
std::vector<std::string>
components(const std::string &path)
{
	// Empty pieces are dropped by split, so "/etc//passwd" and "etc/passwd" both give {"etc",
	// "passwd"}, and a leading slash still means the root of the fixture.
	std::vector<std::string> parts = split(path, "/");

	// Both "" and "/" end here, which lets callers use parts.back() without a check.
	if (parts.empty())
		throw std::invalid_argument("test root: empty path");
	// A NUL is refused too, since c_str() would cut the name there and the system call would act
	// on a shorter one.
	for (const auto &part : parts)
		if (part == "." || part == ".." ||
		    part.find('\0') != std::string::npos)
			throw std::invalid_argument(
			    "test root: bad path " + path);
	return parts;
}

// Opens the folder holding the last component, walking from the root with
// O_NOFOLLOW so that no laid link is followed; with create, folders on the
// way are made. -1 with errno when a folder is missing.
int
open_parent(const std::string &root, const std::vector<std::string> &parts,
    bool create)
{
	int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

	// Stops before the last component: for "etc/ssl/cert" it opens etc, then ssl, and returns
	// ssl's descriptor. A single component returns the root's own.
	for (size_t i = 0; fd >= 0 && i + 1 < parts.size(); i++) {
		const char *name = parts[i].c_str();
		// A failed mkdirat is not reported here, as the folder may simply exist already; the
		// openat below decides whether the walk can go on.
		bool made = create && mkdirat(fd, name, 0755) == 0;
		int next = openat(fd, name,
		    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		// close() may change errno, which the caller needs to explain a failed openat.
		int saved = errno;
		close(fd);
		errno = saved;
		// The umask may have narrowed the mode given to mkdirat. Only folders made by this call
		// are adjusted; those already there keep their modes.
		if (next >= 0 && made && fchmod(next, 0755) != 0) {
			close(next);
			return -1;
		}
		fd = next;
	}
	return fd;
}

// Throws instead of returning -1; the caller owns the descriptor it gets.
int
must_open_parent(const std::string &root, const std::string &path, bool create)
{
	int fd = open_parent(root, components(path), create);
	if (fd < 0)
		fail_errno("cannot reach the folder of " + path);
	return fd;
}

// One write() may take only part of the bytes, so the loop resumes at done until all are out.
void
write_all(int fd, const std::string &bytes, const std::string &what)
{
	size_t done = 0;

	while (done < bytes.size()) {
		ssize_t n = ::write(fd, bytes.data() + done,
		    bytes.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			fail_errno("cannot write " + what);
		done += static_cast<size_t>(n);
	}
}

} // namespace

namespace test_root_detail {

// For "a//b" and "/", the first word ends at 1, the next search skips to 3, and the missing
// separator puts the end at 4, giving {"a", "b"}. Empty text, or separators alone, gives no words.
std::vector<std::string>
split(const std::string &text, const char *separators)
{
	std::vector<std::string> words;
	size_t at = 0;

	while ((at = text.find_first_not_of(separators, at)) !=
	    std::string::npos) {
		size_t end = text.find_first_of(separators, at);
		if (end == std::string::npos)
			end = text.size();
		words.push_back(text.substr(at, end - at));
		at = end;
	}
	return words;
}

} // namespace test_root_detail

void
test_root::write(const std::string &path, const std::string &bytes,
    mode_t mode) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(must_open_parent(root_, path, true));
	// O_NOFOLLOW makes a link as the last component an error, where the write would otherwise land
	// on its target.
	fd_guard file(openat(parent.get(), parts.back().c_str(),
	    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));

	if (file.get() < 0)
		fail_errno("cannot write " + path);
	// Sets the mode whatever the umask, and also on a file that existed, whose mode O_CREAT leaves
	// alone. The descriptor is already open for writing, so a mode such as 0444 does not stop the
	// write below.
	if (fchmod(file.get(), mode) != 0)
		fail_errno("cannot set the mode of " + path);
	write_all(file.get(), bytes, path);
}

void
test_root::mkdir(const std::string &path, mode_t mode) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(must_open_parent(root_, path, true));
	const char *name = parts.back().c_str();

	// An existing folder is accepted and only gets the new mode; a file or link of that name
	// passes here but fails the O_DIRECTORY | O_NOFOLLOW open below.
	if (mkdirat(parent.get(), name, 0700) != 0 && errno != EEXIST)
		fail_errno("cannot make " + path);
	fd_guard dir(openat(parent.get(), name,
	    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
	if (dir.get() < 0)
		fail_errno("cannot open " + path);
	if (fchmod(dir.get(), mode) != 0)
		fail_errno("cannot set the mode of " + path);
}

void
test_root::symlink(const std::string &target, const std::string &path) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(must_open_parent(root_, path, true));
	const char *name = parts.back().c_str();
	struct stat st;

	// Replaces an existing file or link, as symlinkat never overwrites. A folder is kept, so
	// symlinkat then fails with EEXIST.
	if (fstatat(parent.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
	    !S_ISDIR(st.st_mode))
		unlinkat(parent.get(), name, 0);
	if (symlinkat(target.c_str(), parent.get(), name) != 0)
		fail_errno("cannot link " + path);
}

void
test_root::remove(const std::string &path) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(open_parent(root_, parts, false));
	struct stat st;

	// Nothing to remove is no error. The link itself is examined, so a dangling one is still found
	// and removed.
	if (parent.get() < 0 ||
	    fstatat(parent.get(), parts.back().c_str(), &st,
		AT_SYMLINK_NOFOLLOW) != 0)
		return;
	std::error_code ec;
	// No folder on the way is a link (open_parent saw to it), and
	// remove_all removes links rather than follow them.
	std::filesystem::remove_all(host_path(path), ec);
	if (ec)
		throw std::runtime_error(
		    "test root: cannot remove " + path + ": " + ec.message());
}

void
test_root::fake_tool(const std::string &name, const std::string &body) const
{
	write(std::string(fake_bin) + "/" + name, "#!/bin/sh\n" + body, 0755);
}

void
test_root::lay_default_accounts() const
{
	// The group number 1000 in tester's passwd entry must match the one in etc/group.
	write("etc/passwd",
	    "root:x:0:0:root:/root:/bin/sh\n"
	    "tester:x:1000:1000::/home/tester:/bin/sh\n");
	write("etc/group", "root:x:0:\ntester:x:1000:\n");
}

bool
test_root::exists(const std::string &path) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(open_parent(root_, parts, false));
	struct stat st;

	// A dangling link counts as existing, while a path that runs through a link to a folder does
	// not, because open_parent refuses it.
	return parent.get() >= 0 &&
	    fstatat(parent.get(), parts.back().c_str(), &st,
		AT_SYMLINK_NOFOLLOW) == 0;
}

std::string
test_root::read(const std::string &path) const
{
	std::vector<std::string> parts = components(path);
	fd_guard parent(must_open_parent(root_, path, false));
	// A link as the last component is an error, so a test cannot read a host file through it by
	// mistake.
	fd_guard file(openat(parent.get(), parts.back().c_str(),
	    O_RDONLY | O_NOFOLLOW | O_CLOEXEC));

	if (file.get() < 0)
		fail_errno("cannot read " + path);
	return read_all(file.get());
}

std::string
test_root::host_path(const std::string &path) const
{
	// Only joins text and looks at no file: links on the way are not checked, unlike in the
	// methods that walk from the root.
	std::string full = root_;

	for (const auto &part : components(path))
		full += "/" + part;
	return full;
}
