// Temporary files, standard output capture and guards for the unit tests.
#include "testing/test_support.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

std::string
read_all(int fd)
{
	std::string bytes;
	char chunk[4096];
	ssize_t n;

	lseek(fd, 0, SEEK_SET);
	while ((n = read(fd, chunk, sizeof chunk)) > 0)
		bytes.append(chunk, static_cast<size_t>(n));
	return bytes;
}

} // namespace

namespace {

// Sends fd (and stream, which writes to it) to a temporary file while fn
// runs, and returns what reached it.
std::string
capture(int fd, FILE *stream, const std::function<void()> &fn)
{
	char name[] = "/tmp/glimra-capture-XXXXXX";
	int file = mkstemp(name);
	if (file < 0)
		throw std::runtime_error("mkstemp failed");
	unlink(name);
	fflush(stream);
	int saved = dup(fd);
	dup2(file, fd);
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
	std::string bytes = read_all(file);
	close(file);
	return bytes;
}

} // namespace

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

temp_dir::temp_dir()
{
	const char *base = getenv("TMPDIR");
	std::string pattern = std::string(base && *base ? base : "/tmp") +
	    "/glimra-test-XXXXXX";
	if (!mkdtemp(pattern.data()))
		throw std::runtime_error("mkdtemp failed");
	path_ = pattern;
}

temp_dir::~temp_dir()
{
	std::error_code ignored;
	std::filesystem::remove_all(path_, ignored);
}

std::string
temp_dir::write(const std::string &name, const std::string &bytes) const
{
	std::filesystem::path full = std::filesystem::path(path_) / name;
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
	FILE *file = tmpfile();
	if (!file)
		throw std::runtime_error("tmpfile failed");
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
	if (chdir(saved_.c_str()) != 0)
		abort();
}

env_guard::env_guard(const char *name) : name_(name)
{
	const char *value = getenv(name);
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
