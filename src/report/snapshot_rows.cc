// The rows whose values are already in the snapshot, and the fixed ones.
#include "report/info_row.h"

int
row_os(row_args, system_info info)
{
	printf("%s%s", value_colour, info.distro_name);
	return 0;
}

int
row_kernel(row_args, system_info info)
{
	printf("%s%s", value_colour, info.uts.release);
	return 0;
}

int
row_arch(row_args, system_info info)
{
	printf("%s%s", value_colour, info.uts.machine);
	return 0;
}

int
row_unavailable(row_args, system_info)
{
	return 1;
}

int
row_blank(row_args, system_info)
{
	return 0;
}
