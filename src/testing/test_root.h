// A throwaway root for end-to-end tests: fixture files at the real paths
// ("/etc/os-release", "/proc/meminfo", "/system"...), the host's /usr bound
// read-only, and a program run inside it through unshare and chroot with a
// chosen environment, user, host name and boot time. Tests only.
//
// Every end-to-end test starts with GLIMRA_SKIP_WITHOUT_NAMESPACES() (or
// GLIMRA_SKIP_UNLESS_RUNNABLE(options) when it switches user or boot time),
// so a machine without namespaces skips instead of failing.
//
// Its pieces, by concern: test_root_folder.cc (the folder and skeleton),
// test_root_files.cc (fixture files), test_root_run.cc (namespaces, the
// set-up script and the exec), test_root_streams.cc (standard streams and
// the pseudo-terminal), test_root_wrapper.cc (the wrapper and its /proc),
// test_root_probe.cc (what this machine allows), test_root_phone.cc (a
// phone's /system, for a program bionic's linker loads).
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// Where the built program sits inside every root.
inline constexpr char root_binary[] = "/glimra";
// Fake tools go here; it comes first on the default PATH.
inline constexpr char fake_bin[] = "/fake/bin";
// The host name a run sees unless it asks for another.
inline constexpr char default_host_name[] = "glimra-test";
// The account the default fixture set adds beside root.
inline constexpr uid_t tester_uid = 1000;
inline constexpr gid_t tester_gid = 1000;

// terminal: the slave side of a pseudo-terminal in raw mode, so
// isatty(1) holds and the bytes arrive as written ("\n" stays "\n").
// hung_up_terminal: such a slave whose master is closed before the start,
// as when the terminal window has gone, so every write to it fails with
// EIO and nothing arrives.
// full_pipe: a pipe, non-blocking for the program too, that already holds
// full_pipe_bytes of zero bytes, so every write fails with EAGAIN until a
// tool of the run reads them through full_pipe_path (full_pipe_drain());
// the harness reads it only once the run has ended, and run_result::out
// is what the pipe then holds, leading zero bytes dropped.
enum class stdout_to {
	pipe,
	file,
	dev_full,
	closed,
	terminal,
	hung_up_terminal,
	full_pipe
};
// Where a full_pipe run's standard output can be read inside the root, as
// a named pipe that is there only during such a run, and what it holds.
inline constexpr char full_pipe_path[] = "/full-pipe";
inline constexpr int full_pipe_bytes = 65536;
// A line of a fake tool's body that reads the filler out of a full_pipe
// run's standard output, so that later writes get through; elsewhere it
// does nothing.
std::string full_pipe_drain();
enum class stdin_from { dev_null, closed };

// "PATH=/fake/bin:/usr/bin:/bin" and "SHELL=/bin/sh".
std::vector<std::string> default_environment();

struct run_options {
	// The program and its arguments; a bare name is looked up on the
	// PATH of env below, inside the root.
	std::vector<std::string> argv = { root_binary };
	// The whole environment, "NAME=value" each; nothing is inherited.
	std::vector<std::string> env = default_environment();
	// Anything but 0 needs the harness to run as real root.
	uid_t uid = 0;
	gid_t gid = 0;
	// Set, the program starts with uid as its real user id and this as
	// its effective one, gid as both group ids. Needs real root too.
	std::optional<uid_t> euid;
	// At most 64 bytes, no line break. Without real root the host's
	// hostname(1) sets it and refuses what it deems invalid.
	std::string host_name = default_host_name;
	// CLOCK_BOOTTIME the program finds at its start: at least this many
	// seconds, plus under one second of clock fraction plus the launch
	// delay (a few ms, seconds under a slow wrapper). Aim a little past a
	// boundary: 86400 + 30 for "a day", 86400 - 90 for "23h 58m".
	std::optional<int64_t> uptime;
	// Or the raw offset added to the host's CLOCK_BOOTTIME; not both.
	std::optional<int64_t> boottime_offset;
	// Absolute, inside the root.
	std::string cwd = "/";
	stdout_to out = stdout_to::pipe;
	// Standard error then shares standard output's pipe, file or
	// terminal, as after 2>&1; run_result::err stays empty. Refused with
	// dev_full, closed, hung_up_terminal and full_pipe.
	bool stderr_to_stdout = false;
	stdin_from in = stdin_from::dev_null;
	// Put before argv inside the root (valgrind, qemu-aarch64...).
	// Unset: the words of GLIMRA_TEST_WRAPPER, split at spaces; an empty
	// list runs argv bare whatever the variable says.
	std::optional<std::vector<std::string>> wrapper;
	// Behind a wrapper, and for a program bionic's linker loads, /proc
	// also holds the link self into the host's /proc, bound read-only
	// (valgrind and qemu read /proc/self/maps, the linker /proc/self/fd);
	// everything else there stays as laid. A root without proc/ gains an
	// empty one. false keeps /proc exactly as laid.
	bool proc_under_wrapper = true;
};

struct run_result {
	// What reached standard output (pipe, file, terminal, full pipe).
	std::string out;
	std::string err;
	int exit_code = -1; // -1 when a signal ended the program
	// 0 when it exited. With a boot time set, unshare forks and passes a
	// signal on by raising it, all but SIGKILL, which arrives as exit
	// status 1 with unshare's complaint on stderr.
	int term_signal = 0;
};

class test_root {
public:
	enum layout {
		accounts, // the default /etc/passwd and /etc/group
		bare,	  // no /etc at all
	};

	// Makes the skeleton (usr, the host's bin/lib links, dev/null, tmp),
	// copies the program under test to root_binary and lays the layout's files.
	// Throws when the folder cannot be made or the program read.
	explicit test_root(layout start = accounts);
	// Removes the whole folder, unless a mount is found inside it.
	~test_root();
	test_root(const test_root &) = delete;
	test_root &operator=(const test_root &) = delete;

	// Paths below are inside the root ("etc/os-release" or "/etc/os-release").
	// They may not hold "." or "..", and nothing is ever written through a
	// symbolic link: a laid link cannot make a later write leave the root.
	void write(const std::string &path, const std::string &bytes,
	    mode_t mode = 0644) const;
	// Makes the folder and its parents; mode applies to the last one.
	void mkdir(const std::string &path, mode_t mode = 0755) const;
	void symlink(const std::string &target, const std::string &path) const;
	// Removes a file, link or whole folder; absent is fine.
	void remove(const std::string &path) const;
	// A "#!/bin/sh" script named name in fake_bin, with body after it.
	void fake_tool(const std::string &name, const std::string &body) const;
	// root and tester in /etc/passwd and /etc/group.
	void lay_default_accounts() const;

	bool exists(const std::string &path) const;
	std::string read(const std::string &path) const;
	// Where path lies on the host, for checks the helpers above don't cover.
	std::string host_path(const std::string &path) const;

	// Runs options.argv in a new mount, UTS (and time) namespace chrooted
	// here and waits for it; the namespaces end with it. Throws
	// std::invalid_argument for options no run could honour, and
	// std::runtime_error when the root cannot be set up or the options
	// cannot be honoured here (see run_unavailable).
	run_result run(const run_options &options = {}) const;

private:
	std::string folder_; // the temporary folder; the root is a child
	std::string root_;
};

// "" when throwaway roots work on this machine, else why not. Probed once.
std::string namespaces_unavailable();
// The probe itself, looking for unshare, chroot, mount, sh and hostname
// in search_path (a PATH-like list) instead of PATH; not cached.
std::string namespaces_unavailable_on(const std::string &search_path);
// "" when run(options) can work here: namespaces, user switching (real root
// only) and a time namespace when options set the boot time.
std::string run_unavailable(const run_options &options);
// What the probe adds to the trouble of a user namespace that was refused
// (EPERM) in a chroot, which the kernel never gives one: why, and what to
// do; "" where mountinfo, the text of /proc/self/mountinfo, has a line for
// "/", which a chroot whose root is no mount point lacks, or is empty.
std::string chroot_refusal(const std::string &trouble,
    const std::string &mountinfo);

// The program every root holds: GLIMRA_TEST_BINARY when set and not empty
// (the same sources built against another C library), else the one built
// beside the tests. When bionic's linker loads it, every root also holds
// a phone's /system from the folder GLIMRA_TEST_SYSTEM names (bin/linker64
// and lib64/, or for a 32-bit program bin/linker and lib/), an empty
// /linkerconfig/ld.config.txt and the host's /dev/urandom; a root whose
// test removes /system gets the linker in /vendor instead, which the
// root's copy of the program then names.
std::string binary_under_test();

// The words of GLIMRA_TEST_WRAPPER, which a run puts before argv unless
// its options name a wrapper of their own.
std::vector<std::string> default_wrapper();
// The host's CLOCK_BOOTTIME in whole seconds.
int64_t host_boottime_seconds();

#define GLIMRA_SKIP_WITHOUT_NAMESPACES()                                       \
	do {                                                                   \
		if (auto why_ = namespaces_unavailable(); !why_.empty())       \
			GTEST_SKIP() << why_;                                  \
	} while (0)

#define GLIMRA_SKIP_UNLESS_RUNNABLE(options)                                   \
	do {                                                                   \
		if (auto why_ = run_unavailable(options); !why_.empty())       \
			GTEST_SKIP() << why_;                                  \
	} while (0)
