// Entry point; everything else lives in the core library so tests run it.
#include "report/info_row.h"

#include <stdio.h>

int
main(int argc, char **argv)
{
	// At a terminal stdout is line-buffered: a write, and a wake-up of the
	// terminal, for every row. The rows go out before each command starts,
	// so that its error output lands after them, and at the end; nothing
	// on screen needs more.
	setvbuf(stdout, nullptr, _IOFBF, 0);
	return glimra_main(argc, argv);
}
