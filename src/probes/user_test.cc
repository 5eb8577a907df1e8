// The user row's core, with and without an account.
#include "probes/probes.h"

#include <pwd.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace {

TEST(User, ShowsTheAccountName)
{
	// passwd's pw_name is a pointer to non-const char, which a string literal does not convert to,
	// hence the array.
	char name[] = "u0_a123";
	passwd account{};
	account.pw_name = name;
	outcome got = capture_outcome([&] {
		return print_user(&account);
	});
	EXPECT_EQ(got.out, std::string(value_colour) + "u0_a123");
	EXPECT_EQ(got.result, 0);
}

TEST(User, FailsSilentlyWithoutAnAccount)
{
	outcome got = capture_outcome([] {
		return print_user(nullptr);
	});
	// The null check comes before the printf, so not even the value colour is written.
	EXPECT_EQ(got.out, "");
	EXPECT_EQ(got.result, 1);
}

} // namespace
