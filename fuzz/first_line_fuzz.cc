// The first-line copy of a command's output, from a descriptor of any
// bytes to a stream in memory: what comes out must be the input up to its
// first line break or zero byte, unchanged. Inputs past 64 KiB arrive in
// several reads.
#include <string.h>

#include "fuzz_support.h"
#include "probes/probes.h"

namespace {

memory_file *input;

} // namespace

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	input = new memory_file;
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char *copied = nullptr;
	size_t copied_size = 0;
	FILE *out = open_memstream(&copied, &copied_size);

	if (!out)
		abort();
	input->fill(data, size);
	copy_first_line(input->fd(), out);
	fclose(out);

	size_t line = 0;
	while (line < size && data[line] != '\n' && data[line] != '\0')
		line++;
	if (copied_size != line || memcmp(copied, data, line) != 0)
		abort();
	free(copied);
	return 0;
}
