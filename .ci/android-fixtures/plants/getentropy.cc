// Must not compile: getentropy arrived at API 28, so bionic's headers hide
// it from a build for API 24.
#include <unistd.h>

int
main()
{
	unsigned char seed[16];

	return getentropy(seed, sizeof seed);
}
