// The wrapper a run puts before the program (GLIMRA_TEST_WRAPPER or its
// options), and the /proc it gets: the laid one plus the link self.
#include "testing/test_root.h"

#include <stdlib.h>
#include <sys/stat.h>

#include "testing/test_root_internal.h"

using namespace test_root_detail;

namespace test_root_detail {

std::vector<std::string>
wrapper_words(const run_options &options)
{
	return options.wrapper ? *options.wrapper : default_wrapper();
}

// Whether /proc gets the link into the host's; it then needs a folder
// to become the mount point. bionic's linker needs it as much as a
// wrapper: it reads /proc/self/fd to name each library it loads.
bool
wrapped_proc(const std::string &root, const run_options &options)
{
	if ((wrapper_words(options).empty() && !phone_program()) ||
	    !options.proc_under_wrapper)
		return false;
	std::string proc = root + "/proc";
	struct stat st;
	if (lstat(proc.c_str(), &st) != 0 && ::mkdir(proc.c_str(), 0755) != 0)
		fail_errno("cannot make proc");
	if (lstat(proc.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		throw std::runtime_error("test root: proc is not a folder");
	return true;
}

} // namespace test_root_detail

std::vector<std::string>
default_wrapper()
{
	const char *words = getenv("GLIMRA_TEST_WRAPPER");
	return words ? split(words, " \t") : std::vector<std::string>{};
}
