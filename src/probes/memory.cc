// The memory row: used and total memory from the kernel's meminfo.
#include "probes/probes.h"

#include <inttypes.h>

namespace {

constexpr char meminfo_path[] = "/proc/meminfo";

// The kernel lists these five first, in this order; the scan stops at the
// first text that does not fit and leaves the later counters at 0.
constexpr char meminfo_format[] =
    "MemTotal: %jd kB\nMemFree: %jd kB\nMemAvailable: %jd kB\n"
    "Buffers: %jd kB\nCached: %jd kB";

static_assert(sizeof(intmax_t) == sizeof(uint64_t));

// Takes part from whole, stopping at 0: the kernel's counters are not read
// at one instant, so their parts may add up to more than the total.
uint64_t
take(uint64_t whole, uint64_t part)
{
	return part < whole ? whole - part : 0;
}

} // namespace

int
print_memory(FILE *meminfo)
{
	intmax_t total = 0, free = 0, available = 0, buffers = 0, cached = 0;

	// Without MemTotal and MemFree there is no figure, only a guess.
	if (fscanf(meminfo, meminfo_format, &total, &free, &available, &buffers,
		&cached) < 2)
		return 1;
	uint64_t used = static_cast<uint64_t>(total);
	used = take(used, static_cast<uint64_t>(cached));
	used = take(used, static_cast<uint64_t>(free));
	used = take(used, static_cast<uint64_t>(buffers));
	printf("%s%" PRIu64 "mb / %" PRIu64 "mb", value_colour, used / 1024,
	    static_cast<uint64_t>(total) / 1024);
	return 0;
}

int
row_memory(row_args, system_info)
{
	FILE *meminfo = fopen(meminfo_path, "r");

	if (!meminfo)
		return 1;
	int result = print_memory(meminfo);
	fclose(meminfo);
	return result;
}
