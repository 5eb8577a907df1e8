// The host row: the host name, asked afresh rather than taken from uname.
#include "probes/probes.h"

#include <unistd.h>

int
print_host(host_lookup_fn lookup)
{
	char name[256];

	if (lookup(name, sizeof name) < 0)
		return 1;
	// A name that fills the buffer may come back without a terminator.
	name[sizeof name - 1] = '\0';
	printf("%s%s", value_colour, name);
	return 0;
}

int
row_host(row_args, system_info)
{
	return print_host(gethostname);
}
