// The uptime row: time since boot, suspended time included.
#include "probes/probes.h"

#include <time.h>

int
print_uptime(int64_t seconds)
{
	// The counts are 32-bit on purpose: the row shows what the narrowed
	// numbers hold, so a boot time beyond their range wraps rather than
	// widening the field.
	int days = static_cast<int>(seconds / 86400);
	int hours = static_cast<int>(seconds / 3600);
	int minutes = static_cast<int>(seconds / 60 - int64_t{ hours } * 60);

	// Hours are counted from boot, not within the day, so once a day has
	// passed only the days are shown.
	if (days > 0)
		printf("%s%d days", value_colour, days);
	else
		printf("%s%dh %dm", value_colour, hours, minutes);
	return 0;
}

int
print_uptime_from(clock_read_fn read_clock)
{
	timespec ts;

	// Any result but 0 is a failure: bionic before Android 9 returns the
	// negative error number rather than -1, and leaves ts unset.
	if (read_clock(CLOCK_BOOTTIME, &ts) != 0)
		return 1;
	return print_uptime(ts.tv_sec);
}

int
row_uptime(row_args, system_info)
{
	return print_uptime_from(clock_gettime);
}
