// The rows that show the first line a shell command writes.
#include "probes/probes.h"

#include <string.h>
#include <unistd.h>

namespace {

// Length of the first line in bytes, up to the first line break or zero
// byte; size when there is neither.
size_t
first_line_length(const char *bytes, size_t size)
{
	const void *newline = memchr(bytes, '\n', size);
	size_t length = newline
	    ? static_cast<size_t>(static_cast<const char *>(newline) - bytes)
	    : size;
	const void *zero = memchr(bytes, '\0', length);
	return zero
	    ? static_cast<size_t>(static_cast<const char *>(zero) - bytes)
	    : length;
}

} // namespace

void
copy_first_line(int fd, FILE *out)
{
	char chunk[65536];
	ssize_t got;

	// Whole chunks rather than a byte at a time: the line has no length
	// limit, and what follows it is discarded anyway.
	while ((got = read(fd, chunk, sizeof chunk)) > 0) {
		size_t size = static_cast<size_t>(got);
		size_t length = first_line_length(chunk, size);
		fwrite(chunk, 1, length, out);
		if (length < size)
			return;
	}
}

int
print_command_line(const char *command)
{
	if (!command)
		return 1;
	// What the command writes to standard error then lands after the rows
	// already printed, not before them.
	fflush(stdout);
	FILE *pipe = popen(command, "r");
	if (!pipe)
		return 1;
	fputs(value_colour, stdout);
	copy_first_line(fileno(pipe), stdout);
	pclose(pipe);
	return 0;
}

int
row_packages(row_args, system_info info)
{
	return print_command_line(info.package_command);
}

int
row_command(row_args row, system_info)
{
	return print_command_line(row.command);
}
