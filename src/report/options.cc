// The command line: options, the usage text and how the run ends.
#include "report/info_row.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

parse_result
parse_options(int argc, char **argv, options &out)
{
	int option;

	while ((option = getopt(argc, argv, "hld:")) != -1) {
		switch (option) {
		case 'h':
			return parse_result::help;
		case 'l':
			out.no_logo = true;
			break;
		case 'd':
			out.distro_override = optarg;
			break;
		default:
			return parse_result::bad;
		}
	}
	return parse_result::run;
}

void
print_usage()
{
	fputs("glimra [-hld]\n"
	      "\t-h Help\n"
	      "\t-l Dont print logo\n"
	      "\t-d STR Set STR as distro name\n",
	    stdout);
}

int
finish_stream(FILE *out, int status)
{
	errno = 0;
	if (fflush(out) == 0 && !ferror(out))
		return status;
	// An earlier failed write may have left nothing to flush and no errno.
	int error = errno != 0 ? errno : EIO;
	fprintf(stderr, "glimra: %s\n", strerror(error));
	return 1;
}

int
finish_output(int status)
{
	return finish_stream(stdout, status);
}
