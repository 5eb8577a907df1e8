// The shell row: the file name after the last slash of SHELL.
#include "probes/probes.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace {

TEST(Shell, ShowsTheTextAfterTheLastSlashOfShell)
{
	const struct {
		const char *value; // null: SHELL unset
		const char *shown; // null: the row fails
	} cases[] = {
		{ "/bin/sh", "sh" },
		{ "/data/data/com.termux/files/usr/bin/bash",
		    "bash" },	     // nested
		{ "/usr/bin/", "" }, // ends in a slash: value colour only
		{ "/", "" }, { "./zsh", "zsh" }, // relative, still a path
		{ "sh", nullptr },		 // no slash at all
		{ "", nullptr },		 // set but empty
		{ nullptr, nullptr },		 // unset
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.value ? c.value : "(unset)");
		env_guard shell("SHELL");
		if (c.value)
			setenv("SHELL", c.value, 1);
		else
			unsetenv("SHELL");
		outcome got = capture_outcome([] {
			return row_shell({}, system_info{});
		});
		if (c.shown) {
			EXPECT_EQ(got.result, 0);
			EXPECT_EQ(got.out, std::string(value_colour) + c.shown);
		} else {
			EXPECT_EQ(got.result, 1);
			EXPECT_EQ(got.out, "");
		}
	}
}

} // namespace
