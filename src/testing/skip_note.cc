// A test tool, run by ctest after the tests: one line for each reason that
// tests of this run skipped for, read from GoogleTest's XML reports in the
// folder it is given, and nothing when none skipped. ctest itself shows a
// skip only as "(Skipped)".
#include <stdio.h>

#include <string>

#include "testing/skip_reasons.h"

int
main(int argc, char **argv)
{
	if (argc != 2) {
		fputs("usage: skip_note FOLDER\n", stderr);
		return 2;
	}
	std::string note = skip_note(argv[1]);
	fputs(note.c_str(), stdout);
	return 0;
}
