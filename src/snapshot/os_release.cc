// Reads the distribution's pretty name from the os-release file.
#include "snapshot/system_info.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace {

constexpr char os_release_path[] = "/etc/os-release";
constexpr char prefix[] = "PRETTY_NAME=\"";
constexpr size_t prefix_length = sizeof prefix - 1;

void
strip_last(char *text, char last)
{
	size_t length = strlen(text);

	if (length > 0 && text[length - 1] == last)
		text[length - 1] = '\0';
}

} // namespace

int
read_pretty_name(FILE *file, char *buffer, size_t size)
{
	// A line longer than the buffer arrives in pieces, each tested as a line.
	int chunk = size > INT_MAX ? INT_MAX : static_cast<int>(size);

	while (fgets(buffer, chunk, file)) {
		if (strncmp(buffer, prefix, prefix_length) != 0)
			continue;
		char *value = buffer + prefix_length;
		strip_last(value, '\n');
		strip_last(value, '"');
		// The value overlaps the buffer it moves to, so it goes through a copy.
		char *copy = strdup(value);
		if (!copy)
			return 1;
		snprintf(buffer, size, "%s", copy);
		free(copy);
		return 0;
	}
	return 1;
}

int
read_os_release(char *buffer, size_t size)
{
	FILE *file = fopen(os_release_path, "r");

	if (!file)
		return 1;
	int result = read_pretty_name(file, buffer, size);
	fclose(file);
	return result;
}
