// The os-release reader on any bytes, with the buffer size the program
// uses: whatever it returns, a found name is terminated inside the buffer.
#include <string.h>

#include <vector>

#include "fuzz_support.h"
#include "snapshot/system_info.h"

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::vector<char> copy(size + 1);
	FILE *file = input_stream(data, size, copy.data());
	char name[129];

	memset(name, 'x', sizeof name);
	int result = read_pretty_name(file, name, sizeof name);
	fclose(file);
	if (result != 0 && result != 1)
		abort();
	if (result == 0 && strnlen(name, sizeof name) == sizeof name)
		abort();
	return 0;
}
