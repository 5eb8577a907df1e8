// What the pieces of the throwaway-root harness share: how runs are made
// here, descriptor and folder guards, and the steps of a run. Only the
// harness's own files include it; tests use test_root.h.
#pragma once

#include <errno.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "testing/test_root.h"

namespace test_root_detail {

// How runs are made here, found once by the probe.
struct harness {
	std::string reason;	 // "" when runs work
	bool privileged = false; // real root: no user namespace, any uid
	std::string unshare, chroot, mount, sh;
	std::string hostname; // only without real root
	std::string setpriv;  // only as real root; "" when missing
};

[[noreturn]] inline void
fail_errno(const std::string &what)
{
	throw std::runtime_error("test root: " + what + ": " + strerror(errno));
}

class fd_guard {
public:
	explicit fd_guard(int fd = -1) : fd_(fd) {}
	~fd_guard() { reset(); }
	fd_guard(const fd_guard &) = delete;
	fd_guard &operator=(const fd_guard &) = delete;

	int get() const { return fd_; }
	void reset(int fd = -1)
	{
		if (fd_ >= 0)
			close(fd_);
		fd_ = fd;
	}

private:
	int fd_;
};

// Words of text between any of separators, empty ones dropped.
std::vector<std::string> split(const std::string &text, const char *separators);

// test_root_folder.cc: the folder of a root and what every root holds.

std::vector<std::string> host_binds();
// Makes path (an existing folder is fine) and gives it exactly mode.
void make_dir(const std::string &path, mode_t mode);
void lay_skeleton(const std::string &root);
// The host's devices each run binds over their mount points in the root's
// /dev: null, and for a phone program urandom, without which Android 7.0's
// libc finds no entropy and kills the program before main.
std::vector<std::string> bound_devices();
// A new private folder and the root inside it; removed at exit at the latest.
std::pair<std::string, std::string> make_folder();
// Removes it unless a mount shows inside.
void remove_folder(const std::string &folder);

struct folder_guard {
	folder_guard() { std::tie(folder, root) = make_folder(); }
	~folder_guard() { remove_folder(folder); }
	folder_guard(const folder_guard &) = delete;
	folder_guard &operator=(const folder_guard &) = delete;

	std::string folder, root;
};

// test_root_streams.cc: the run's standard streams.

// Moves fd above the descriptors the child sets up, close-on-exec; throws
// with what when fd is -1 or cannot be moved.
int lift(int fd, const std::string &what);
// Reads every pipe to its end at once, each into its string.
void drain(std::vector<std::pair<int, std::string *>> streams);
// The descriptor standard output starts on for file, dev_full and closed;
// -1 with errno on failure, and for pipe and terminal, made elsewhere.
int open_stdout(const run_options &options, const std::string &file);
// A raw pseudo-terminal: the master to read, the slave for the program.
void open_terminal(fd_guard &master, fd_guard &slave);
// The slave of a pseudo-terminal whose master is already closed.
void hang_up_terminal(fd_guard &slave);
// A named pipe at fifo, on the host, holding full_pipe_bytes of filler:
// the read end to keep, the write end, non-blocking, for the program.
void open_full_pipe(const std::string &fifo, fd_guard &read_end,
    fd_guard &write_end);
// What such a pipe holds once every writer has gone, filler dropped.
std::string read_full_pipe(int read_end);

// test_root_wrapper.cc: the wrapper and the /proc it needs.

std::vector<std::string> wrapper_words(const run_options &options);
// Whether /proc gets the link into the host's; makes the root's proc
// folder to bind over when it does.
bool wrapped_proc(const std::string &root, const run_options &options);

// test_root_namespace.cc: the mount namespace of a run as real root.

// In a forked child, async-signal-safe: moves it into a new mount
// namespace whose mounts are all private, at the root and working folder
// it had. 0 on success; 1 after writing why to report_fd.
int enter_private_mount_namespace(int report_fd);

// test_root_phone.cc: a phone's /system for a program bionic's linker loads.

// Whether the program under test asks for bionic's linker.
bool phone_program();
// The linker, its libraries and configuration where a phone has them.
void lay_phone_system(const test_root &root);
// Before each run of such a program in a root without the linker in
// /system: the linker and libraries in /vendor, and the root's copy of the
// program asking for that linker.
void lay_stand_in_linker(const test_root &root);

// test_root_run.cc: one run in its namespaces.

// Text without its trailing line breaks.
std::string trimmed(std::string text);
// One run; folder holds the root and the scratch files of the harness.
run_result launch(const harness &h, const std::string &folder,
    const std::string &root, const run_options &options);

// test_root_probe.cc: what this machine allows.

// The probe of default_search_path(), made once.
const harness &cached_harness();

} // namespace test_root_detail
