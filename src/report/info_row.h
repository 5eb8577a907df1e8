// The report and the program around it: one row, the contract of its value
// function, the row table (info_rows.cc) and the colour sequences every value
// is printed with; the report and glimra_main (report.cc); the command-line
// options, the usage text, finish_output and finish_stream (options.cc).
#pragma once

#include <stddef.h>
#include <stdio.h>

#include "snapshot/system_info.h"

inline constexpr char value_colour[] = "\033[1;37m";
inline constexpr char reset[] = "\033[0m";

// What a value function gets of its row: everything but the function itself.
struct row_args {
	const char *label;
	const char *command; // only the command rows have one
};

// 0 once the value is printed (value colour first, no line break), or having
// printed nothing at all; non-zero having printed nothing, so "none" is shown.
using row_value_fn = int (*)(row_args, system_info);

struct info_row {
	row_value_fn value_fn; // null ends the table
	const char *label;
	const char *command;
};

int row_os(row_args, system_info info);
int row_kernel(row_args, system_info info);
int row_arch(row_args, system_info info);
int row_unavailable(row_args, system_info);
int row_blank(row_args, system_info);

extern const info_row info_rows[14];

// Prints every row beside the logo, then the logo's tail.
void print_report(const system_info &info, bool no_logo);

// The whole program; returns the exit status.
int glimra_main(int argc, char **argv);

// What the command line asks for.
struct options {
	bool no_logo;
	const char *distro_override; // null unless "-d" was given
};

enum class parse_result { run, help, bad };

// Parses with getopt in the order given; stops at "-h" or a bad option.
parse_result parse_options(int argc, char **argv, options &out);
void print_usage();

// Flushes standard output; status unchanged when every write went through,
// else the reason on standard error and 1.
int finish_output(int status);
// The same for any stream, so a test can hand in one whose writes failed.
int finish_stream(FILE *out, int status);
