// The command line on any arguments (the input split at zero bytes), then
// the program's "-d" override on what it parsed: the name cut to fit, and
// the profile chosen again without touching the package command.
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "report/info_row.h"

namespace {

// A stand-in for the one collected from the system.
constexpr char collected_command[] = "collected";

std::vector<std::string>
arguments(const uint8_t *data, size_t size)
{
	std::vector<std::string> args = { "glimra" };
	std::string arg;

	for (size_t i = 0; i < size; i++) {
		if (data[i] == '\0') {
			args.push_back(arg);
			arg.clear();
		} else {
			arg += static_cast<char>(data[i]);
		}
	}
	args.push_back(arg);
	return args;
}

void
check_profile(const system_info &info)
{
	if (strnlen(info.distro_name, sizeof info.distro_name) ==
	    sizeof info.distro_name)
		abort();
	if (!info.accent_colour || !info.logo_lines || info.logo_line_count < 8)
		abort();
	for (size_t i = 0; i < info.logo_line_count; i++)
		if (!info.logo_lines[i])
			abort();
	if (info.package_command != collected_command)
		abort();
}

} // namespace

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	quiet_stdout();
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::vector<std::string> args = arguments(data, size);
	std::vector<char *> argv;
	argv.reserve(args.size() + 1);
	for (auto &arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);

	// 0, not 1: glibc then also forgets where it was inside an argument.
	optind = 0;
	opterr = 0;
	options opts{};
	parse_result result = parse_options(static_cast<int>(args.size()),
	    argv.data(), opts);
	if (result != parse_result::run || !opts.distro_override)
		return 0;

	system_info info{};
	info.package_command = collected_command;
	// The program's override; "." as the Android folder, so that rule is
	// tried while the working directory stays where it is.
	override_distro_in(info, opts.distro_override, ".");
	check_profile(info);
	if (strncmp(info.distro_name, opts.distro_override,
		sizeof info.distro_name - 1) != 0)
		abort();
	return 0;
}
