// The model row: the device model from firmware tables or the device tree.
#include "probes/probes.h"

#include <string.h>

#include <iterator>

namespace {

// PCs describe themselves through DMI; boards without it through the
// device tree.
constexpr const char *model_paths[] = {
	"/sys/devices/virtual/dmi/id/product_name",
	"/sys/devices/virtual/dmi/id/product_version",
	"/sys/firmware/devicetree/base/model",
};

FILE *
open_first(const char *const *paths, size_t count)
{
	for (size_t i = 0; i < count; i++) {
		FILE *file = fopen(paths[i], "r");
		if (file)
			return file;
	}
	return nullptr;
}

} // namespace

int
print_model(const char *const *paths, size_t count)
{
	char line[513];
	FILE *file = open_first(paths, count);

	if (!file)
		return 1;
	// An empty file, or one that cannot be read, still counts as found:
	// the row then shows no value rather than "none".
	if (!fgets(line, sizeof line, file)) {
		fclose(file);
		return 0;
	}
	fclose(file);
	// A device-tree model ends in a zero byte instead, which ends the
	// text just as well.
	line[strcspn(line, "\n")] = '\0';
	printf("%s%s", value_colour, line);
	return 0;
}

int
row_model(row_args, system_info)
{
	return print_model(model_paths, std::size(model_paths));
}
