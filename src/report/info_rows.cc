// The rows of the report, in the order they are printed.
#include "report/info_row.h"

#include <iterator>
#include <string>

#include "probes/probes.h"

namespace {

constexpr char swatches[] =
    " \033[31m<> \033[32m<> \033[33m<> \033[34m<> \033[35m<> \033[36m<>\033[0m";

} // namespace

// clang-format off
constexpr info_row info_rows[] = {
	// value_fn          label       command
	{ row_os,           "   os ",  nullptr },
	{ row_kernel,       "   kr ",  nullptr },
	{ row_user,         "  usr ",  nullptr },
	{ row_uptime,       "  upt ",  nullptr },
	{ row_arch,         " arch ",  nullptr },
	{ row_shell,        "shell ",  nullptr },
	{ row_packages,     " pkgs ",  nullptr },
	{ row_memory,       "  mem ",  nullptr },
	{ row_model,        "model ",  nullptr },
	{ row_host,         " host ",  nullptr },
	{ row_unavailable,  "  AVG ",  nullptr },
	{ row_blank,        "      ",  nullptr },
	{ row_command,      " Id's ",  "id -gn" },
	{ row_blank,        swatches,  nullptr },
};
// clang-format on

static_assert(std::size(info_rows) == 14);

namespace {

// Every label but the swatches is six columns, so values line up.
constexpr bool
labels_are_six_wide()
{
	for (size_t r = 0; r + 1 < std::size(info_rows); ++r)
		if (std::char_traits<char>::length(info_rows[r].label) != 6)
			return false;
	return true;
}

static_assert(labels_are_six_wide());

} // namespace
