// Must build: strchrnul arrived in bionic at API 24, so its declaration and
// its symbol are both there, and the planted faults fail for their own sake.
#include <stdio.h>
#include <string.h>

int
main(int argc, char **argv)
{
	const char *end = strchrnul(argv[0], '/');

	return printf("%d\n", static_cast<int>(end - argv[0])) < 0 || argc < 1;
}
