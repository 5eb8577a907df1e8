// Temporary files, whole files read, standard output capture and guards for
// the tests.
#include "testing/test_support.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Reads errno itself, so call it before another library call can change the value.
[[noreturn]] void
fail(const std::string &what)
{
	throw std::runtime_error(what + ": " + strerror(errno));
}

// Sends fd (and stream, which writes to it) to a temporary file while fn
// runs, and returns what reached it.
std::string
capture(int fd, FILE *stream, const std::function<void()> &fn)
{
	int file = temp_file();
	// Text already waiting in the stream's buffer goes to the old target here; otherwise it would
	// turn up in the capture.
	fflush(stream);
	int saved = dup(fd);
	dup2(file, fd);
	// The flush must come before dup2, or what fn left in the buffer would reach the real output
	// instead of the file.
	auto restore = [&] {
		fflush(stream);
		dup2(saved, fd);
		close(saved);
	};
	try {
		fn();
	} catch (...) {
		restore();
		close(file);
		throw;
	}
	restore();
	// After dup2, fd and file shared one offset, now past the last byte written; without the seek
	// read_all would find nothing.
	lseek(file, 0, SEEK_SET);
	std::string bytes = read_all(file);
	close(file);
	return bytes;
}

} // namespace

std::string
temp_base()
{
	const char *base = getenv("TMPDIR");
	return base && *base ? base : "/tmp";
}

int
temp_file()
{
	std::string name = temp_base() + "/glimra-file-XXXXXX";
	// mkostemp puts the real name over the X's, so unlink below gets the right path. O_CLOEXEC
	// keeps this descriptor from programs fn starts, but the dup2 copy in capture lacks the flag,
	// so their output is still caught.
	int file = mkostemp(name.data(), O_CLOEXEC);
	if (file < 0)
		throw std::runtime_error("cannot make a file in " +
		    temp_base() + ": " + strerror(errno));
	unlink(name.c_str());
	return file;
}

std::string
read_all(int fd)
{
	std::string bytes;
	char chunk[65536];
	ssize_t n;

	// A read may return less than a chunk, so only 0 ends the loop: 70000 bytes can come as 65536,
	// then 4464, then 0.
	while ((n = read(fd, chunk, sizeof chunk)) != 0) {
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			fail("cannot read");
		bytes.append(chunk, static_cast<size_t>(n));
	}
	return bytes;
}

std::string
read_file(const std::string &path)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		fail("cannot open " + path);
	try {
		std::string bytes = read_all(fd);
		close(fd);
		return bytes;
	} catch (...) {
		close(fd);
		throw;
	}
}

std::string
capture_stdout(const std::function<void()> &fn)
{
	return capture(STDOUT_FILENO, stdout, fn);
}

std::string
capture_stderr(const std::function<void()> &fn)
{
	return capture(STDERR_FILENO, stderr, fn);
}

outcome
capture_outcome(const std::function<int()> &fn)
{
	outcome got{ -1, "" };
	got.out = capture_stdout([&] {
		got.result = fn();
	});
	return got;
}

temp_dir::temp_dir()
{
	std::string pattern = temp_base() + "/glimra-test-XXXXXX";
	if (!mkdtemp(pattern.data()))
		throw std::runtime_error("cannot make a folder in " +
		    temp_base() + ": " + strerror(errno));
	path_ = pattern;
}

temp_dir::~temp_dir()
{
	// Taking an error code keeps a failed removal from throwing out of the destructor.
	std::error_code ignored;
	std::filesystem::remove_all(path_, ignored);
}

std::string
temp_dir::write(const std::string &name, const std::string &bytes) const
{
	std::filesystem::path full = std::filesystem::path(path_) / name;
	// A name such as "a/b.txt" gets folder a first. It must be relative, since an absolute name
	// would replace path_.
	std::filesystem::create_directories(full.parent_path());
	std::ofstream out(full, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	if (!out)
		throw std::runtime_error("cannot write " + full.string());
	return full.string();
}

std::string
temp_dir::mkdir(const std::string &name) const
{
	std::filesystem::path full = std::filesystem::path(path_) / name;
	std::filesystem::create_directories(full);
	return full.string();
}

FILE *
memory_stream(const std::string &bytes)
{
	// Not tmpfile(): bionic's tries only /data/local/tmp and /tmp.
	int fd = temp_file();
	FILE *file = fdopen(fd, "w+");
	// Once fdopen succeeds the stream owns fd and fclose closes it; on failure it is still ours to
	// close.
	if (!file) {
		close(fd);
		throw std::runtime_error("fdopen failed");
	}
	fwrite(bytes.data(), 1, bytes.size(), file);
	rewind(file);
	return file;
}

cwd_guard::cwd_guard()
{
	saved_ = std::filesystem::current_path().string();
}

cwd_guard::~cwd_guard()
{
	// A destructor can't throw, and going on would leave later code in the wrong folder.
	if (chdir(saved_.c_str()) != 0)
		abort();
}

env_guard::env_guard(const char *name) : name_(name)
{
	const char *value = getenv(name);
	// Tells unset from set but empty, as saved_ is empty in both cases.
	was_set_ = value != nullptr;
	if (value)
		saved_ = value;
}

env_guard::~env_guard()
{
	if (was_set_)
		setenv(name_.c_str(), saved_.c_str(), 1);
	else
		unsetenv(name_.c_str());
}
