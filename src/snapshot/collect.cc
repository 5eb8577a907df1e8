// Takes the snapshot: kernel identification, distribution name, profile.
#include "snapshot/system_info.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

system_info
collect_system_info()
{
	system_info info{};

	if (uname(&info.uts) < 0) {
		fprintf(stderr, "glimra: %s\n", strerror(errno));
		exit(1);
	}
	memset(info.distro_name, 0, sizeof info.distro_name);
	// Android has no os-release; the kernel's name then stands in.
	if (read_os_release(info.distro_name, sizeof info.distro_name) != 0)
		snprintf(info.distro_name, sizeof info.distro_name, "%s",
		    info.uts.sysname);
	apply_distro_profile(info, true);
	return info;
}
