// The standard streams of a run: its pipes read all at once, a file,
// /dev/full or nothing for standard output, the raw pseudo-terminal, live
// or hung up, and the pipe that is full from the start.
#include "testing/test_root.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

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
	case stdout_to::full_pipe:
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

// A named pipe, so that a tool of the run can reach the read end by its
// path: the write end is the program's standard output, and the harness
// keeps the read end open so that the program's writes cannot meet a pipe
// without readers (EPIPE) instead of a full one.
void
open_full_pipe(const std::string &fifo, fd_guard &read_end, fd_guard &write_end)
{
	unlink(fifo.c_str());
	if (mkfifo(fifo.c_str(), 0600) != 0)
		fail_errno("cannot make " + fifo);
	// Without a reader, opening for writing without blocking fails.
	read_end.reset(
	    lift(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC),
		"cannot open " + fifo));
	write_end.reset(
	    lift(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC),
		"cannot open " + fifo));
	// The size is rounded to whole pages, and 65536 is a whole number of
	// them for every page size Linux has.
	if (fcntl(write_end.get(), F_SETPIPE_SZ, full_pipe_bytes) !=
	    full_pipe_bytes)
		fail_errno("cannot size " + fifo);
	const std::string filler(full_pipe_bytes, '\0');
	if (::write(write_end.get(), filler.data(), filler.size()) !=
	    full_pipe_bytes)
		fail_errno("cannot fill " + fifo);
	if (::write(write_end.get(), "", 1) != -1 || errno != EAGAIN)
		throw std::runtime_error("test root: " + fifo +
		    " takes more than " + std::to_string(full_pipe_bytes) +
		    " bytes");
}

// The program writes no zero byte, so those in front are filler no tool
// read.
std::string
read_full_pipe(int read_end)
{
	std::string held;
	char chunk[65536];
	ssize_t n;

	// EAGAIN: a child of the program still holds the write end, and all
	// it wrote so far is here.
	while ((n = ::read(read_end, chunk, sizeof chunk)) != 0) {
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0 && errno == EAGAIN)
			break;
		if (n < 0)
			fail_errno("cannot read the full pipe");
		held.append(chunk, static_cast<size_t>(n));
	}
	return held.substr(std::min(held.find_first_not_of('\0'), held.size()));
}

} // namespace test_root_detail

std::string
full_pipe_drain()
{
	return std::string("if [ -p ") + full_pipe_path + " ]; then head -c " +
	    std::to_string(full_pipe_bytes) + " " + full_pipe_path +
	    " >/dev/null; fi\n";
}
