// A test tool, run by ctest after the tests: one line for each kind of
// end-to-end test that skips on this machine, with the reason, and nothing
// when they all run. ctest itself shows a skip only as "(Skipped)".
#include <stdio.h>

#include <string>

#include "testing/test_root.h"

int
main()
{
	if (std::string why = namespaces_unavailable(); !why.empty()) {
		printf("glimra: end-to-end tests skipped: %s\n", why.c_str());
		return 0;
	}
	run_options as_user, with_clock;
	as_user.uid = tester_uid;
	with_clock.boottime_offset = 0;
	const struct {
		const char *which;
		const run_options &options;
	} kinds[] = {
		{ "that switch the user", as_user },
		{ "that set the boot time", with_clock },
	};
	for (const auto &kind : kinds)
		if (std::string why = run_unavailable(kind.options);
		    !why.empty())
			printf("glimra: end-to-end tests %s skipped: %s\n",
			    kind.which, why.c_str());
	return 0;
}
