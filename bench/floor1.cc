// The least any implementation of the report must do, as one plain function:
// the same calls and files as glimra, every value gathered into locals, then
// the fourteen lines in one printf pass into a fully buffered stdout. A
// measuring stick for bench/run, never part of the program. It takes no
// options.
//
// floor2.cc builds this file with FLOOR_COMMANDS set: it then also runs the
// package count of the chosen profile and "id -gn" through popen, and shows
// their first lines, so its output is glimra's byte for byte. The rows before
// each command are flushed before it starts, since its standard error must
// reach the terminal in the middle of the report, not before it.
#include <inttypes.h>
#include <pwd.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>

#include "snapshot/logos.h"

#ifndef FLOOR_COMMANDS
#define FLOOR_COMMANDS 0
#endif

namespace {

constexpr char dpkg[] = "dpkg -l | tail -n+6 | wc -l | tr -d ' '";
constexpr char pacman[] = "pacman -Qq | wc -l";

// The first line of a command's output; false when it cannot be started.
bool
first_line(const char *command, char *line, int size)
{
	FILE *pipe = popen(command, "r");

	line[0] = '\0';
	if (!pipe)
		return false;
	if (fgets(line, size, pipe))
		line[strcspn(line, "\n")] = '\0';
	pclose(pipe);
	return true;
}

}	// namespace

int
main()
{
	utsname uts;

	// Fully buffered: at a terminal, no write for every line.
	setvbuf(stdout, nullptr, _IOFBF, 0);

	if (uname(&uts) < 0)
		return 1;

	char name[129] = "";
	bool named = false;
	if (FILE *file = fopen("/etc/os-release", "r")) {
		char line[129];
		while (!named && fgets(line, sizeof line, file)) {
			if (strncmp(line, "PRETTY_NAME=\"", 13) != 0)
				continue;
			line[strcspn(line, "\n")] = '\0';
			size_t length = strlen(line);
			if (length > 13 && line[length - 1] == '"')
				line[length - 1] = '\0';
			snprintf(name, sizeof name, "%s", line + 13);
			named = true;
		}
		fclose(file);
	}
	if (!named)
		snprintf(name, sizeof name, "%s", uts.sysname);

	const char *const *logo = logo_linux;
	size_t logo_count = std::size(logo_linux);
	const char *accent = "\033[1;36m";
	const char *packages = nullptr;
	if (strstr(name, "Debian")) {
		logo = logo_debian, logo_count = std::size(logo_debian);
		accent = "\033[0;31m", packages = dpkg;
	} else if (strstr(name, "Void")) {
		logo = logo_void, logo_count = std::size(logo_void);
		accent = "\033[0;32m", packages = "xbps-query -l | wc -l";
	} else if (strstr(name, "Alpine")) {
		logo = logo_alpine, logo_count = std::size(logo_alpine);
		accent = "\033[1;34m";
		packages = "grep 'P:' /lib/apk/db/installed | wc -l";
	} else if (strstr(name, "Arch") || strstr(name, "Artix")) {
		logo = logo_arch, logo_count = std::size(logo_arch);
		accent = "\033[0;34m", packages = pacman;
	} else if (strstr(name, "Ubuntu")) {
		logo = logo_ubuntu, logo_count = std::size(logo_ubuntu);
		accent = "\033[1;33m", packages = dpkg;
	} else if (strstr(name, "Mint")) {
		logo = logo_mint, logo_count = std::size(logo_mint);
		accent = "\033[1;32m", packages = dpkg;
	} else if (strstr(name, "OpenBSD")) {
		logo = logo_openbsd, logo_count = std::size(logo_openbsd);
		accent = "\033[1;33m";
		packages = "/bin/ls -1 /var/db/pkg/ | wc -l | tr -d ' '";
	} else if (strstr(name, "Manana")) {
		logo = logo_manana, logo_count = std::size(logo_manana);
		accent = "\033[1;32m", packages = pacman;
	} else if (chdir("/system") == 0 && strcmp(name, "Linux") == 0) {
		logo = logo_android, logo_count = std::size(logo_android);
		accent = "\033[32m", packages = dpkg;
	}

	const passwd *account = getpwuid(geteuid());
	const char *user = account ? account->pw_name : "none";

	char uptime[32] = "none";
	timespec boot;
	if (clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
		int64_t s = boot.tv_sec;
		if (s / 86400 > 0)
			snprintf(uptime, sizeof uptime, "%d days",
			    static_cast<int>(s / 86400));
		else
			snprintf(uptime, sizeof uptime, "%dh %dm",
			    static_cast<int>(s / 3600),
			    static_cast<int>(s / 60 - s / 3600 * 60));
	}

	const char *shell = getenv("SHELL");
	shell = shell && strrchr(shell, '/') ? strrchr(shell, '/') + 1 : "none";

	char memory[64] = "none";
	if (FILE *file = fopen("/proc/meminfo", "r")) {
		intmax_t total = 0, free = 0, available = 0, buffers = 0,
		    cached = 0;
		if (fscanf(file,
		        "MemTotal: %jd kB\nMemFree: %jd kB\n"
		        "MemAvailable: %jd kB\nBuffers: %jd kB\nCached: %jd kB",
		        &total, &free, &available, &buffers, &cached) >= 2) {
			// As the program: no figure without MemTotal and
			// MemFree, and parts beyond the total leave 0.
			uint64_t used = static_cast<uint64_t>(total);
			for (intmax_t part : { cached, free, buffers })
				used = static_cast<uint64_t>(part) < used
				    ? used - static_cast<uint64_t>(part)
				    : 0;
			snprintf(memory, sizeof memory,
			    "%" PRIu64 "mb / %" PRIu64 "mb", used / 1024,
			    static_cast<uint64_t>(total) / 1024);
		}
		fclose(file);
	}

	char model[513] = "none";
	const char *model_colour = "\033[1;37m";
	const char *model_paths[] = {
		"/sys/devices/virtual/dmi/id/product_name",
		"/sys/devices/virtual/dmi/id/product_version",
		"/sys/firmware/devicetree/base/model",
	};
	for (const char *path : model_paths) {
		FILE *file = fopen(path, "r");
		if (!file)
			continue;
		if (fgets(model, sizeof model, file))
			model[strcspn(model, "\n")] = '\0';
		else
			model[0] = '\0', model_colour = "";
		fclose(file);
		break;
	}

	char host[256] = "none";
	if (gethostname(host, sizeof host) < 0)
		snprintf(host, sizeof host, "none");
	host[sizeof host - 1] = '\0';

	const char *cell[14];
	for (size_t i = 0; i < 14; i++)
		cell[i] = logo[i < logo_count ? i : logo_count - 1];
	char package_line[4096] = "", group[4096] = "";
	printf("%s%s   os \033[1;37m%s\033[0m\n"
	       "%s%s   kr \033[1;37m%s\033[0m\n"
	       "%s%s  usr \033[1;37m%s\033[0m\n"
	       "%s%s  upt \033[1;37m%s\033[0m\n"
	       "%s%s arch \033[1;37m%s\033[0m\n"
	       "%s%sshell \033[1;37m%s\033[0m\n"
	       "%s%s pkgs \033[1;37m",
	    cell[0], accent, name, cell[1], accent, uts.release, cell[2], accent,
	    user, cell[3], accent, uptime, cell[4], accent, uts.machine, cell[5],
	    accent, shell, cell[6], accent);
	// What a command writes on standard error must land after the rows
	// before it, so those are out before it starts.
	if (FLOOR_COMMANDS) {
		if (packages)
			fflush(stdout);
		if (!packages || !first_line(packages, package_line,
		        sizeof package_line))
			snprintf(package_line, sizeof package_line, "none");
	}
	printf("%s\033[0m\n"
	       "%s%s  mem \033[1;37m%s\033[0m\n"
	       "%s%smodel %s%s\033[0m\n"
	       "%s%s host \033[1;37m%s\033[0m\n"
	       "%s%s  AVG \033[1;37mnone\033[0m\n"
	       "%s%s      \033[0m\n"
	       "%s%s Id's \033[1;37m",
	    package_line, cell[7], accent, memory, cell[8], accent, model_colour,
	    model, cell[9], accent, host, cell[10], accent, cell[11], accent,
	    cell[12], accent);
	if (FLOOR_COMMANDS) {
		fflush(stdout);
		if (!first_line("id -gn", group, sizeof group))
			snprintf(group, sizeof group, "none");
	}
	printf("%s\033[0m\n"
	       "%s%s \033[31m<> \033[32m<> \033[33m<> \033[34m<> \033[35m<> "
	       "\033[36m<>\033[0m\033[0m\n",
	    group, cell[13], accent);
	for (size_t i = 14; i + 1 < logo_count; i++)
		printf("%s\n", logo[i]);
	printf("\033[0m");
	return 0;
}
