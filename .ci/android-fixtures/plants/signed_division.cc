// Divides signed 64-bit numbers, which 32-bit targets leave to the
// compiler's runtime (__aeabi_ldivmod on ARM, the one name glimra takes
// from it there; __divdi3 and __moddi3 on x86). It must build on every
// target, and run on its own: a runtime that computes prints
//	200000 / 86400 = 2, remainder 27200
//	-200000 / 86400 = -2, remainder -27200
// where a stub that returns at once hands back the dividend and divisor.
#include <stdint.h>
#include <stdio.h>

int
main(int argc, char **)
{
	// From argc, so that the compiler cannot divide at build time.
	int64_t seconds = INT64_C(199999) + argc;
	int64_t day = INT64_C(86399) + argc;
	const int64_t dividends[] = { seconds, -seconds };

	for (int64_t dividend : dividends)
		if (printf("%lld / %lld = %lld, remainder %lld\n",
			static_cast<long long>(dividend),
			static_cast<long long>(day),
			static_cast<long long>(dividend / day),
			static_cast<long long>(dividend % day)) < 0)
			return 1;
	return 0;
}
