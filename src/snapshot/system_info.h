// The snapshot taken once before anything is printed, and the functions that
// fill it: uname, the distribution name and the profile chosen from it.
#pragma once

#include <stddef.h>
#include <stdio.h>
#include <sys/utsname.h>

struct system_info {
	char distro_name[129];
	utsname uts;
	const char
	    *package_command; // absent (null) when the profile counts nothing
	const char *accent_colour;
	size_t logo_line_count;
	const char *const *logo_lines;
};

// Ends the program with status 1 when uname fails.
system_info collect_system_info();

// 0 with the pretty name in buffer; 1 when there is none. The buffer doubles
// as the line buffer, so after a failure its contents are unspecified.
int read_os_release(char *buffer, size_t size);
int read_pretty_name(FILE *file, char *buffer, size_t size);

// Picks logo, accent colour and (when set_command) the package command from
// info.distro_name. May leave the process in the Android directory.
void apply_distro_profile(system_info &info, bool set_command);
void apply_distro_profile_in(system_info &info, bool set_command,
    const char *android_dir);
// What "-d" does: name replaces the collected name, cut to fit, and picks
// logo and accent; the collected package command stays.
void override_distro(system_info &info, const char *name);
void override_distro_in(system_info &info, const char *name,
    const char *android_dir);
void set_distro_profile(system_info &info, size_t logo_size,
    const char *command, const char *const *logo, const char *colour,
    bool set_command);
