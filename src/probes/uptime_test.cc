// The uptime row: days, hours and minutes for chosen seconds, and what a
// result of the boot clock means.
#include "probes/probes.h"

#include <errno.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "testing/test_support.h"

namespace {

// What the fake clock hands back; each case sets them.
int clock_result;
clockid_t clock_asked;
int64_t clock_seconds;
long clock_nanoseconds;

// Holds to the build's time_t as libc does: where it is 32 bits, glibc's
// clock fails with EOVERFLOW on a time past its range.
int
fake_clock(clockid_t clock, timespec *time)
{
	clock_asked = clock;
	// A failing clock may leave any time behind; one that would print
	// shows a failure taken for success.
	time->tv_sec = static_cast<time_t>(clock_seconds);
	time->tv_nsec = clock_nanoseconds;
	if (clock_seconds > std::numeric_limits<time_t>::max()) {
		errno = EOVERFLOW;
		return -1;
	}
	return clock_result;
}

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
		outcome got = capture_outcome([&] {
			return print_uptime(c.seconds);
		});
		EXPECT_EQ(got.out, std::string(value_colour) + c.shown);
		EXPECT_EQ(got.result, 0);
	}
}

TEST(Uptime, CountsAreNarrowedTo32Bits)
{
	// No clock gets here, but the counts are 32-bit, each taken from the
	// 64-bit seconds and then narrowed.
	const int64_t day = 86400;
	const struct {
		int64_t seconds;
		const char *shown;
	} cases[] = {
		// 2^31 + 1 days wrap to a negative day count, so the hours
		// and minutes, narrowed as well, show.
		{ ((int64_t{ 1 } << 31) + 1) * day, "24h 0m" },
		// 2^32 + 5 days keep only the 5 of the low 32 bits.
		{ ((int64_t{ 1 } << 32) + 5) * day, "5 days" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.seconds);
		EXPECT_EQ(capture_stdout([&] {
			print_uptime(c.seconds);
		}),
		    std::string(value_colour) + c.shown);
	}
}

TEST(Uptime, AnyClockResultButZeroFails)
{
	const struct {
		int result;
		const char *shown;
	} cases[] = {
		{ 0, "1h 1m" },	 // the boot clock read
		{ -1, "" },	 // glibc: -1, the reason in errno
		{ -EINVAL, "" }, // bionic before Android 9: the error number
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.result);
		clock_result = c.result;
		clock_seconds = 3660;
		clock_nanoseconds = 0;
		clock_asked = CLOCK_REALTIME;
		outcome got = capture_outcome([] {
			return print_uptime_from(fake_clock);
		});
		EXPECT_EQ(clock_asked, CLOCK_BOOTTIME);
		EXPECT_EQ(got.out,
		    *c.shown ? std::string(value_colour) + c.shown : "");
		EXPECT_EQ(got.result, *c.shown ? 0 : 1);
	}
}

TEST(Uptime, ShowsTheClocksWholeSeconds)
{
	// Seventy years of 365 days pass 2^31 seconds; a time namespace takes
	// them as a boot offset.
	constexpr int64_t seventy_years = int64_t{ 25550 } * 86400 + 30;
	const bool wide_time = sizeof(time_t) >= sizeof(int64_t);
	const struct {
		int64_t seconds;
		long nanoseconds;
		const char *shown; // null: the row fails
	} cases[] = {
		// A nanosecond short of a minute: the fraction is dropped, not
		// rounded.
		{ 59, 999999999, "0h 0m" },
		// The seconds are never narrowed to 32 bits on the way; with a
		// 32-bit time_t the clock itself fails.
		{ seventy_years, 0, wide_time ? "25550 days" : nullptr },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.seconds);
		clock_result = 0;
		clock_seconds = c.seconds;
		clock_nanoseconds = c.nanoseconds;
		outcome got = capture_outcome([] {
			return print_uptime_from(fake_clock);
		});
		EXPECT_EQ(got.out,
		    c.shown ? std::string(value_colour) + c.shown : "");
		EXPECT_EQ(got.result, c.shown ? 0 : 1);
	}
}

} // namespace
