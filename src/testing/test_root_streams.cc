// The standard streams of a run: its pipes read all at once, a file,
// /dev/full or nothing for standard output, and the raw pseudo-terminal,
// live or hung up.
#include "testing/test_root.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "testing/test_root_internal.h"

namespace test_root_detail {

// Descriptors the child moves onto 0 to 3 must not already sit there.
int
lift(int fd, const std::string &what)
{
	if (fd < 0)
		fail_errno(what);
	int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
	int saved = errno;
	close(fd);
	errno = saved;
	if (high < 0)
		fail_errno(what);
	return high;
}

// Drains every pipe at once, so a program that fills one while the
// harness waits on another cannot stall.
void
drain(std::vector<std::pair<int, std::string *>> streams)
{
	std::vector<pollfd> polled;
	for (const auto &s : streams)
		polled.push_back({ s.first, POLLIN, 0 });
	size_t open_count = polled.size();
	char chunk[65536];

	while (open_count > 0) {
		if (poll(polled.data(), polled.size(), -1) < 0) {
			if (errno == EINTR)
				continue;
			fail_errno("poll");
		}
		for (size_t i = 0; i < polled.size(); i++) {
			if (polled[i].fd < 0 || polled[i].revents == 0)
				continue;
			ssize_t n = ::read(polled[i].fd, chunk, sizeof chunk);
			if (n < 0 && (errno == EINTR || errno == EAGAIN))
				continue;
			if (n > 0) {
				streams[i].second->append(chunk,
				    static_cast<size_t>(n));
				continue;
			}
			// A pseudo-terminal's master answers EIO, not 0, once
			// the last slave descriptor is closed.
			polled[i].fd = -1;
			open_count--;
		}
	}
}

int
open_stdout(const run_options &options, const std::string &file)
{
	switch (options.out) {
	case stdout_to::file:
		return open(file.c_str(),
		    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	case stdout_to::dev_full:
		return open("/dev/full", O_WRONLY | O_CLOEXEC);
	case stdout_to::closed:
		// The set-up runs with it on /dev/null, and closes it last.
		return open("/dev/null", O_WRONLY | O_CLOEXEC);
	case stdout_to::pipe:
	case stdout_to::terminal:
	case stdout_to::hung_up_terminal:
		break;
	}
	return -1;
}

// A pseudo-terminal whose slave is raw before the program starts: no
// "\r\n" for "\n", no echo, nothing held back.
void
open_terminal(fd_guard &master, fd_guard &slave)
{
	master.reset(lift(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC),
	    "cannot open a pseudo-terminal"));
	char name[128];
	if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0 ||
	    ptsname_r(master.get(), name, sizeof name) != 0)
		fail_errno("cannot unlock the pseudo-terminal");
	// O_NOCTTY: it must not become the controlling terminal of the tests.
	slave.reset(lift(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC),
	    std::string("cannot open ") + name));
	termios mode;
	if (tcgetattr(slave.get(), &mode) != 0)
		fail_errno("cannot read the mode of the pseudo-terminal");
	cfmakeraw(&mode);
	if (tcsetattr(slave.get(), TCSANOW, &mode) != 0)
		fail_errno("cannot make the pseudo-terminal raw");
}

// Closing the last master descriptor hangs the slave up: Linux then
// answers every write on a descriptor already open on it with EIO, as it
// does for a program left behind by a closed terminal window. The slave
// is not the tests' controlling terminal, so no SIGHUP goes anywhere.
void
hang_up_terminal(fd_guard &slave)
{
	fd_guard master;
	open_terminal(master, slave);
	master.reset();
}

} // namespace test_root_detail
