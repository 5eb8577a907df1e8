// Value functions that ask the system when their row is printed, and the
// cores behind them that take the fixed input as parameters.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "report/info_row.h"

int row_user(row_args, system_info);
int row_uptime(row_args, system_info);
int row_shell(row_args, system_info);
int row_memory(row_args, system_info);
int row_model(row_args, system_info);
int row_host(row_args, system_info);

struct passwd;

// The cores behind those rows: each prints its value and returns 0, or
// prints nothing and returns 1.
int print_user(const passwd *account); // 1 when there is no account
int print_uptime(int64_t seconds);
// Stands for clock_gettime, so a test can hand back any result.
using clock_read_fn = int (*)(clockid_t clock, timespec *time);
// Reads CLOCK_BOOTTIME through read_clock; 1 when it does not return 0.
int print_uptime_from(clock_read_fn read_clock);
int print_shell(const char *value); // the SHELL value, null when unset
int print_memory(FILE *meminfo);    // reads; the caller closes
// Reads the first of count paths that opens; 0 without printing anything
// when it yields no text.
int print_model(const char *const *paths, size_t count);

// Stands for gethostname, so a test can hand back any bytes.
using host_lookup_fn = int (*)(char *name, size_t size);
int print_host(host_lookup_fn lookup);

int row_packages(row_args, system_info info);
int row_command(row_args row, system_info);

// Copies the first line of the command's output; 1 when there is no command
// or it cannot be started.
int print_command_line(const char *command);

// Writes what fd yields up to its first line break or zero byte, or to its
// end; a read error counts as the end.
void copy_first_line(int fd, FILE *out);
