// Runs one command through glimra's own command row code and copies the
// first line of its output, so bench/run can time the copy on long lines
// against head -n 1. Bench only.
#include <stdio.h>

#include "probes/probes.h"

int
main(int argc, char **argv)
{
	if (argc != 2) {
		fputs("usage: copy_line COMMAND\n", stderr);
		return 2;
	}
	int status = print_command_line(argv[1]);
	fflush(stdout);
	return status;
}
