// The model-line reader on a file of any bytes, found after a path that
// does not open, as on a machine without the DMI files.
#include "fuzz_support.h"
#include "probes/probes.h"

namespace {

memory_file *model;

} // namespace

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	quiet_stdout();
	model = new memory_file;
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const char *paths[] = { "/nonexistent/glimra-fuzz/product_name",
		model->path() };

	model->fill(data, size);
	if (print_model(paths, 2) != 0)
		abort(); // the file always opens
	return 0;
}
