// The report: each row beside its logo line, then the rest of the logo, and
// the program's run from options to exit status.
#include "report/info_row.h"

#include <iterator>

namespace {

// Past the drawing, the last entry fills the logo cell.
const char *
logo_cell(const system_info &info, size_t index)
{
	if (index < info.logo_line_count)
		return info.logo_lines[index];
	return info.logo_lines[info.logo_line_count - 1];
}

} // namespace

void
print_report(const system_info &info, bool no_logo)
{
	size_t logo_index = 0;

	for (size_t r = 0; r < std::size(info_rows) && info_rows[r].value_fn;
	     ++r) {
		const info_row &row = info_rows[r];
		if (!no_logo)
			fputs(logo_cell(info, logo_index), stdout);
		fputs(info.accent_colour, stdout);
		fputs(row.label, stdout);
		// Each call gets its own copies; nothing it changes comes back.
		if (row.value_fn(row_args{ row.label, row.command }, info) != 0)
			printf("%s%s", value_colour, "none");
		++logo_index;
		printf("%s\n", reset);
	}
	// The filler entry is never printed on a line of its own.
	for (; logo_index + 1 < info.logo_line_count; ++logo_index)
		if (!no_logo)
			printf("%s\n", info.logo_lines[logo_index]);
}

int
glimra_main(int argc, char **argv)
{
	options opts{};

	switch (parse_options(argc, argv, opts)) {
	case parse_result::help:
		print_usage();
		return finish_output(0);
	case parse_result::bad:
		print_usage();
		return finish_output(1);
	case parse_result::run:
		break;
	}
	system_info info = collect_system_info();
	if (opts.distro_override)
		override_distro(info, opts.distro_override);
	print_report(info, opts.no_logo);
	printf("%s", reset);
	return finish_output(0);
}
