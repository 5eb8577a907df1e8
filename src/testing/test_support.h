// Helpers for the tests: temporary files and folders, whole files read,
// standard output captured, and guards that put back the working directory
// and environment.
#pragma once

#include <stdio.h>

#include <functional>
#include <string>

// Where every temporary file and folder of the tests goes: TMPDIR, or /tmp
// when it is unset or empty (Termux has no writable /tmp).
std::string temp_base();
// A new file there, already unlinked, open for reading and writing; throws
// when it cannot be made.
int temp_file();

// Every byte from fd's offset to its end; throws when a read fails.
std::string read_all(int fd);
// Every byte of the file at path; throws when it cannot be read.
std::string read_file(const std::string &path);

// Runs fn with standard output (fd 1 and stdout) sent to a temporary file
// and returns every byte it wrote.
std::string capture_stdout(const std::function<void()> &fn);
// The same for standard error, where child processes write unseen by us.
std::string capture_stderr(const std::function<void()> &fn);

// What a call returned, and the bytes it gave: what it wrote to standard
// output, or what a reader put in its buffer.
struct outcome {
	int result;
	std::string out;
};
// Runs fn, which returns the call's result, with standard output captured.
outcome capture_outcome(const std::function<int()> &fn);

// A temporary folder, removed with all it holds when the guard goes.
class temp_dir {
public:
	temp_dir();
	~temp_dir();
	temp_dir(const temp_dir &) = delete;
	temp_dir &operator=(const temp_dir &) = delete;

	const std::string &path() const { return path_; }
	// Writes bytes to path()/name, making the folders on the way.
	std::string write(const std::string &name,
	    const std::string &bytes) const;
	std::string mkdir(const std::string &name) const;

private:
	std::string path_;
};

// A stream reading the given bytes, closed with fclose.
FILE *memory_stream(const std::string &bytes);

// Puts back the working directory when it goes.
class cwd_guard {
public:
	cwd_guard();
	~cwd_guard();
	cwd_guard(const cwd_guard &) = delete;
	cwd_guard &operator=(const cwd_guard &) = delete;

private:
	std::string saved_;
};

// Puts back one environment variable, set or unset, when it goes.
class env_guard {
public:
	explicit env_guard(const char *name);
	~env_guard();
	env_guard(const env_guard &) = delete;
	env_guard &operator=(const env_guard &) = delete;

private:
	std::string name_;
	std::string saved_;
	bool was_set_;
};
