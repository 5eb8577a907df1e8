// Entry point; everything else lives in the core library so tests run it.
#include "report/info_row.h"

int
main(int argc, char **argv)
{
	return glimra_main(argc, argv);
}
