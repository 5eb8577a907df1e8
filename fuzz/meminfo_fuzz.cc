// The meminfo scan and its arithmetic on any bytes.
#include <vector>

#include "fuzz_support.h"
#include "probes/probes.h"

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	quiet_stdout();
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::vector<char> copy(size + 1);
	FILE *file = input_stream(data, size, copy.data());

	int result = print_memory(file);
	fclose(file);
	if (result != 0 && result != 1)
		abort();
	return 0;
}
