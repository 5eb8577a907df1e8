// The uptime row's days, hours and minutes for chosen seconds.
#include "probes/probes.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace {

TEST(Uptime, ShowsHoursAndMinutesUntilADayThenOnlyDays)
{
	const struct {
		int64_t seconds;
		const char *shown;
	} cases[] = {
		{ 0, "0h 0m" },	      // just booted
		{ 59, "0h 0m" },      // under a minute rounds down
		{ 60, "0h 1m" },      // first whole minute
		{ 3599, "0h 59m" },   // under an hour: 0h and the minutes
		{ 3600, "1h 0m" },    // minutes start over with each hour
		{ 86399, "23h 59m" }, // one second short of a day
		{ 86400, "1 days" },  // exactly a day: no hours or minutes
		{ 216000, "2 days" }, // two and a half days round down
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.seconds);
		int result = 1;
		EXPECT_EQ(capture_stdout([&] {
			result = print_uptime(c.seconds);
		}),
		    std::string(value_colour) + c.shown);
		EXPECT_EQ(result, 0);
	}
}

TEST(Uptime, CountsAreNarrowedTo32Bits)
{
	// No clock gets here, but the counts are 32-bit: 2^31 + 1 days wrap to a
	// negative day count, so the hours and minutes, narrowed as well, show.
	const int64_t seconds = (int64_t{ 1 } << 31) * 86400 + 86400;

	EXPECT_EQ(capture_stdout([&] {
		print_uptime(seconds);
	}),
	    std::string(value_colour) + "24h 0m");
}

} // namespace
