// Divides unsigned 64-bit numbers, which 32-bit targets leave to the
// compiler's runtime (__aeabi_uldivmod on ARM, __udivdi3 on x86). It must
// build where the real builtins archive is linked and on 64-bit targets, and
// fail to link on ARM, whose list of runtime names holds only what glimra
// takes: a name beyond the list must be named by the link.
#include <stdint.h>
#include <stdio.h>

int
main(int argc, char **)
{
	uint64_t seconds = UINT64_C(1) << 40;
	uint64_t divisor = static_cast<uint64_t>(argc) + 86399;
	auto days = static_cast<unsigned long long>(seconds / divisor);

	return printf("%llu\n", days) < 0;
}
