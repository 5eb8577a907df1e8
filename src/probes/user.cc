// The user row: the account name of the effective user id.
#include "probes/probes.h"

#include <pwd.h>
#include <unistd.h>

int
print_user(const passwd *account)
{
	// A user id with no account entry, common in containers, has no name.
	if (!account)
		return 1;
	printf("%s%s", value_colour, account->pw_name);
	return 0;
}

int
row_user(row_args, system_info)
{
	return print_user(getpwuid(geteuid()));
}
