// The mount namespace of a run as real root, whose mounts are all private,
// made in the forked child before unshare starts: unshare's own
// --propagation needs "/" to be a mount point, and in a chroot of a plain
// folder it is not.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

#include "testing/test_root_internal.h"

namespace {

// Writes "test root: cannot WHAT: errno N" to fd; strerror is not
// async-signal-safe, so the number stands in for its text.
void
say_failed(int fd, const char *what, int error)
{
	char line[160] = "test root: cannot ";
	size_t used = strlen(line);
	auto add = [&](const char *text) {
		for (; *text && used < sizeof line - 1; text++)
			line[used++] = *text;
	};
	add(what);
	add(": errno ");
	char digits[12];
	size_t count = 0;
	unsigned value = static_cast<unsigned>(error);
	do {
		digits[count++] = static_cast<char>('0' + value % 10);
		value /= 10;
	} while (value && count < sizeof digits);
	while (count && used < sizeof line - 1)
		line[used++] = digits[--count];
	line[used++] = '\n';
	ssize_t ignored = ::write(fd, line, used);
	(void)ignored;
}

} // namespace

namespace test_root_detail {

// A new mount namespace starts with copies of the host's mounts, still
// sharing what is mounted under them with the host's own. Entering it
// again moves this process to its true root, above any chroot, where one
// call makes every copy private; it then returns to the root and folder it
// was in. Those were opened after the unshare, so they name the copies.
int
enter_private_mount_namespace(int report_fd)
{
	const char *failed = nullptr;
	int root = -1, cwd = -1, ns = -1;

	if (unshare(CLONE_NEWNS) != 0)
		failed = "make a mount namespace";
	else if ((root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0 ||
	    (cwd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0)
		failed = "open the root and working folder";
	else if ((ns = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC)) < 0)
		failed = "open /proc/self/ns/mnt";
	else if (setns(ns, CLONE_NEWNS) != 0)
		failed = "enter the new mount namespace";
	else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) !=
	    0)
		failed = "make the new namespace's mounts private";
	else if (fchdir(root) != 0 || chroot(".") != 0 || fchdir(cwd) != 0)
		failed = "return to the root the tests run in";
	if (failed) {
		say_failed(report_fd, failed, errno);
		return 1;
	}
	for (int fd : { root, cwd, ns })
		close(fd);
	return 0;
}

} // namespace test_root_detail
