// What this machine allows: the tools found on the search path and a run
// of true tried as real root, then in a user namespace, and whether a time
// namespace works; the reason to skip when something is missing.
#include "testing/test_root.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "testing/test_root_internal.h"
#include "testing/test_support.h"

using namespace test_root_detail;

namespace {

std::string
find_tool(const std::string &name, const std::string &search_path)
{
	for (const auto &dir : split(search_path, ":")) {
		if (!dir.starts_with("/"))
			continue;
		std::string path = dir + "/" + name;
		struct stat st;
		if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
		    access(path.c_str(), X_OK) == 0)
			return path;
	}
	return "";
}

// A run of true in a fresh root: "" when it works, else what went wrong.
std::string
trial(const harness &h, const run_options &options)
{
	try {
		folder_guard scratch;
		lay_skeleton(scratch.root);
		run_result r = launch(h, scratch.folder, scratch.root, options);
		if (r.exit_code != 0 || !r.err.empty())
			return "true in a test root ended with " +
			    (r.term_signal
				    ? "signal " + std::to_string(r.term_signal)
				    : "status " + std::to_string(r.exit_code)) +
			    ": " + trimmed(r.err);
	} catch (const std::exception &e) {
		return e.what();
	}
	return "";
}

run_options
trial_options()
{
	run_options options;
	options.argv = { "/usr/bin/true" };
	options.wrapper = std::vector<std::string>{};
	return options;
}

// "" when it cannot be read: nothing is then said of a chroot.
std::string
mount_table()
{
	try {
		return read_file("/proc/self/mountinfo");
	} catch (const std::runtime_error &) {
		return "";
	}
}

harness
probe(const std::string &search_path)
{
	harness h;
	const std::pair<const char *, std::string *> tools[] = {
		{ "unshare", &h.unshare },
		{ "chroot", &h.chroot },
		{ "mount", &h.mount },
		{ "sh", &h.sh },
	};

	for (const auto &[name, path] : tools) {
		*path = find_tool(name, search_path);
		if (path->empty()) {
			h.reason = std::string("end-to-end tests need ") +
			    name + " (util-linux/coreutils), not found in " +
			    search_path;
			return h;
		}
	}
	if (access("/usr/bin/env", X_OK) != 0) {
		h.reason = "end-to-end tests need /usr/bin/env";
		return h;
	}
	std::string as_root;
	if (geteuid() == 0) {
		h.privileged = true;
		// Inside the root only the host's /usr and top-level folders
		// are there to find it in.
		h.setpriv = find_tool("setpriv",
		    "/usr/bin:/bin:/usr/sbin:/sbin");
		as_root = trial(h, trial_options());
		if (as_root.empty())
			return h;
		as_root = "as real root: " + as_root + "; ";
	}
	h.privileged = false;
	h.hostname = find_tool("hostname", search_path);
	if (h.hostname.empty()) {
		h.reason = as_root +
		    "without real root the tests need hostname, "
		    "not found in " +
		    search_path;
		return h;
	}
	std::string as_user = trial(h, trial_options());
	if (!as_user.empty())
		h.reason = "namespaces unavailable here (" + as_root +
		    "in a user namespace: " + as_user + ")" +
		    chroot_refusal(as_user, mount_table());
	return h;
}

std::string
default_search_path()
{
	const char *path = getenv("PATH");
	return std::string(path ? path : "") +
	    ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
}

} // namespace

namespace test_root_detail {

const harness &
cached_harness()
{
	static const harness h = probe(default_search_path());
	return h;
}

} // namespace test_root_detail

namespace {

const std::string &
time_namespace_unavailable()
{
	static const std::string why = [] {
		run_options options = trial_options();
		options.boottime_offset = 0;
		std::string trouble = trial(cached_harness(), options);
		return trouble.empty()
		    ? trouble
		    : "time namespaces unavailable: " + trouble;
	}();
	return why;
}

} // namespace

std::string
namespaces_unavailable()
{
	return cached_harness().reason;
}

std::string
namespaces_unavailable_on(const std::string &search_path)
{
	return probe(search_path).reason;
}

std::string
run_unavailable(const run_options &options)
{
	const harness &h = cached_harness();

	if (!h.reason.empty())
		return h.reason;
	// The reasons name no ids of the run, so that every test that
	// switches users skips for the same one, and give the tests' own.
	if (!h.privileged &&
	    (options.uid != 0 || options.gid != 0 || options.euid))
		return "switching the user or group of a run needs "
		       "namespaces as real root; the tests run as uid " +
		    std::to_string(getuid()) + ", gid " +
		    std::to_string(getgid());
	if (options.euid && h.setpriv.empty())
		return "a run with its effective uid apart from its real one "
		       "needs setpriv (util-linux), not found";
	if (options.uptime || options.boottime_offset)
		return time_namespace_unavailable();
	return "";
}

std::string
chroot_refusal(const std::string &trouble, const std::string &mountinfo)
{
	if (trouble.find("Operation not permitted") == std::string::npos ||
	    mountinfo.empty())
		return "";
	for (const auto &line : split(mountinfo, "\n")) {
		std::vector<std::string> fields = split(line, " ");
		if (fields.size() > 4 && fields[4] == "/")
			return "";
	}
	return "; this is a chroot, and the kernel gives no user namespace "
	       "to a process in a chroot, even where it gives one outside: "
	       "run the tests outside the chroot, or as root in it";
}
