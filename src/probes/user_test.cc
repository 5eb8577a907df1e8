// The user row's core, with and without an account.
#include "probes/probes.h"

#include <pwd.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace {

TEST(User, ShowsTheAccountName)
{
	char name[] = "u0_a123";
	passwd account{};
	account.pw_name = name;
	int result = -1;

	EXPECT_EQ(capture_stdout([&] {
		result = print_user(&account);
	}),
	    std::string(value_colour) + "u0_a123");
	EXPECT_EQ(result, 0);
}

TEST(User, FailsSilentlyWithoutAnAccount)
{
	int result = -1;

	EXPECT_EQ(capture_stdout([&] {
		result = print_user(nullptr);
	}),
	    "");
	EXPECT_EQ(result, 1);
}

} // namespace
