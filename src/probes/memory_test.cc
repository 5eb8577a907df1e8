// The memory row's scan and arithmetic, on small meminfo fixtures.
#include "probes/probes.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace {

struct memory_case {
	const char *meminfo;
	const char *shown; // null when the row fails
};

void
check(const memory_case &c)
{
	SCOPED_TRACE(c.meminfo);
	FILE *meminfo = memory_stream(c.meminfo);
	outcome got = capture_outcome([&] {
		return print_memory(meminfo);
	});
	fclose(meminfo);
	if (c.shown) {
		EXPECT_EQ(got.result, 0);
		EXPECT_EQ(got.out, std::string(value_colour) + c.shown);
	} else {
		EXPECT_EQ(got.result, 1);
		EXPECT_EQ(got.out, "");
	}
}

TEST(Memory, UsedIsTotalLessCachedFreeAndBuffers)
{
	const memory_case cases[] = {
		// A real file's layout: padded numbers, more lines after Cached.
		{ "MemTotal:       16318480 kB\n"
		  "MemFree:         1054832 kB\n"
		  "MemAvailable:    9876543 kB\n"
		  "Buffers:          412300 kB\n"
		  "Cached:          6201000 kB\n"
		  "SwapCached:            0 kB\n",
		    "8447mb / 15936mb" },
		// Available takes no part: a wild value changes nothing.
		{ "MemTotal: 16318480 kB\nMemFree: 1054832 kB\n"
		  "MemAvailable: 99999999 kB\nBuffers: 412300 kB\n"
		  "Cached: 6201000 kB\n",
		    "8447mb / 15936mb" },
		// Under 1024 kB in use rounds down to 0.
		{ "MemTotal: 4096 kB\nMemFree: 1000 kB\nMemAvailable: 0 kB\n"
		  "Buffers: 1000 kB\nCached: 1073 kB\n",
		    "0mb / 4mb" },
		// Exactly 1024 kB in use is the first whole megabyte.
		{ "MemTotal: 4096 kB\nMemFree: 1000 kB\nMemAvailable: 0 kB\n"
		  "Buffers: 1000 kB\nCached: 1072 kB\n",
		    "1mb / 4mb" },
		// A phone of 12 GiB: past 4 GiB, as many 32-bit userlands have.
		{ "MemTotal: 12582912 kB\nMemFree: 4194304 kB\n"
		  "MemAvailable: 6291456 kB\nBuffers: 1048576 kB\n"
		  "Cached: 2097152 kB\n",
		    "5120mb / 12288mb" },
		// Every counter past 2^32 kB, where 32 bits would wrap.
		{ "MemTotal: 25769803776 kB\nMemFree: 8589934592 kB\n"
		  "MemAvailable: 0 kB\nBuffers: 4294967296 kB\n"
		  "Cached: 4294967296 kB\n",
		    "8388608mb / 25165824mb" },
		// The top of the counters' range, in the total and in free.
		{ "MemTotal: 9223372036854775807 kB\nMemFree: 0 kB\n",
		    "9007199254740991mb / 9007199254740991mb" },
		{ "MemTotal: 9223372036854775807 kB\n"
		  "MemFree: 9223372036854774783 kB\n",
		    "1mb / 9007199254740991mb" },
	};
	for (const auto &c : cases)
		check(c);
}

TEST(Memory, PartsBeyondTheTotalLeaveNothingUsed)
{
	const memory_case cases[] = {
		// Cached alone beyond the total.
		{ "MemTotal: 2048 kB\nMemFree: 100 kB\nMemAvailable: 0 kB\n"
		  "Buffers: 100 kB\nCached: 4096 kB\n",
		    "0mb / 2mb" },
		// Each part fits, their sum does not.
		{ "MemTotal: 2048 kB\nMemFree: 1024 kB\nMemAvailable: 0 kB\n"
		  "Buffers: 512 kB\nCached: 1024 kB\n",
		    "0mb / 2mb" },
		// Parts whose sum wraps past 2^64 to exactly 0, below the total.
		{ "MemTotal: 4096 kB\nMemFree: 9223372036854775807 kB\n"
		  "MemAvailable: 0 kB\nBuffers: 2 kB\n"
		  "Cached: 9223372036854775807 kB\n",
		    "0mb / 4mb" },
	};
	for (const auto &c : cases)
		check(c);
}

TEST(Memory, FieldsAfterTheScanStopsCountAsZero)
{
	const memory_case cases[] = {
		// No MemAvailable: buffers and cached stay 0, used is total - free.
		{ "MemTotal: 8192 kB\nMemFree: 2048 kB\nBuffers: 512 kB\n"
		  "Cached: 512 kB\n",
		    "6mb / 8mb" },
		// Ends after MemFree.
		{ "MemTotal: 8192 kB\nMemFree: 2048 kB\n", "6mb / 8mb" },
	};
	for (const auto &c : cases)
		check(c);
}

TEST(Memory, WithoutTotalAndFreeTheRowFails)
{
	const memory_case cases[] = {
		{ "", nullptr }, // empty file
		{ "MemFree: 2048 kB\nMemTotal: 8192 kB\n",
		    nullptr },			    // wrong first line
		{ "MemTotal: 8192 kB\n", nullptr }, // ends after MemTotal
		{ "MemTotal: 8192 kB\nMemFree: lots\n",
		    nullptr }, // MemFree unreadable
	};
	for (const auto &c : cases)
		check(c);
}

} // namespace
