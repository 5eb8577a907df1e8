// What the fuzz targets share: standard output thrown away, so printing
// costs nothing, and a file in memory for the readers that take a path or
// a descriptor rather than a stream.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

// Call once, from LLVMFuzzerInitialize.
inline void
quiet_stdout()
{
	if (!freopen("/dev/null", "w", stdout))
		abort();
}

// A stream reading a copy of the input, closed with fclose. An empty
// input gives an empty stream.
inline FILE *
input_stream(const uint8_t *data, size_t size, char *copy)
{
	for (size_t i = 0; i < size; i++)
		copy[i] = static_cast<char>(data[i]);
	FILE *file = fmemopen(copy, size, "r");
	if (!file)
		abort();
	return file;
}

// A file in memory, kept open for the whole run and refilled per input;
// path() names it for code that opens files itself.
class memory_file {
public:
	memory_file() : fd_(memfd_create("glimra-fuzz", 0))
	{
		if (fd_ < 0)
			abort();
		snprintf(path_, sizeof path_, "/proc/self/fd/%d", fd_);
	}

	// Holds exactly data afterwards, read from its start.
	void fill(const uint8_t *data, size_t size)
	{
		if (ftruncate(fd_, 0) != 0 ||
		    pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size) ||
		    lseek(fd_, 0, SEEK_SET) != 0)
			abort();
	}

	int fd() const { return fd_; }
	const char *path() const { return path_; }

private:
	int fd_;
	char path_[64];
};
