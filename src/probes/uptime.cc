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
row_uptime(row_args, system_info)
{
	timespec ts;

	if (clock_gettime(CLOCK_BOOTTIME, &ts) == -1)
		return 1;
	return print_uptime(ts.tv_sec);
}
