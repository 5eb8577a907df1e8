// The shell row: the file name of the user's login shell.
#include "probes/probes.h"

#include <stdlib.h>
#include <string.h>

int
print_shell(const char *value)
{
	if (!value)
		return 1;
	// A value without a slash is no path, so there is no file name to show.
	const char *slash = strrchr(value, '/');
	if (!slash)
		return 1;
	printf("%s%s", value_colour, slash + 1);
	return 0;
}

int
row_shell(row_args, system_info)
{
	return print_shell(getenv("SHELL"));
}
