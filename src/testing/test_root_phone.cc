// A phone's own files in a root, for a program under test that bionic's
// linker loads (the Android build, PT_INTERP /system/bin/linker64): the
// linker and libraries in /system and an empty linker configuration, as a
// phone has them, from the folder GLIMRA_TEST_SYSTEM names. Without the
// configuration today's linker warns on standard error; without /proc it
// cannot tell where a library lies and warns too (test_root_wrapper.cc
// lays /proc for it); /dev/urandom, which Android 7.0's libc needs, comes
// with the other devices (bound_devices()).
#include "testing/test_root.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "testing/program_under_test.h"
#include "testing/test_root_internal.h"
#include "testing/test_support.h"

using namespace test_root_detail;

namespace {

// A phone's /system as hostbionic's build leaves it: bin/LINKER, LIBRARIES/.
constexpr char system_variable[] = "GLIMRA_TEST_SYSTEM";
constexpr char linker_config[] = "linkerconfig/ld.config.txt";

// Each linker a phone program may ask for, and where a root without
// /system holds it instead: in /vendor, whose libraries the linker of
// every release searches by default, at a path of the same length, so a
// copy of the program can name it in place. Android 7.0's linker cannot
// be started as a program, so it must be the program's interpreter.
// clang-format off
constexpr struct phone_layout {
	const char *linker;	// PT_INTERP, in /system/bin
	const char *stand_in;	// the same length, in /vendor/bin
	const char *libraries;	// beside bin/ in both
} phone_layouts[] = {
	{ "/system/bin/linker64", "/vendor/bin/linker64", "lib64" },
	{ "/system/bin/linker",   "/vendor/bin/linker",   "lib" },
};
// clang-format on

const phone_layout *
layout_of(const std::string &interpreter)
{
	for (const auto &layout : phone_layouts)
		if (interpreter == layout.linker)
			return &layout;
	return nullptr;
}

std::string
system_source(const phone_layout &layout)
{
	const char *folder = getenv(system_variable);
	if (!folder || !*folder)
		throw std::runtime_error(std::string("test root: ") +
		    binary_under_test() + " is loaded by " + layout.linker +
		    ": " + system_variable +
		    " must name a folder holding bin/" +
		    std::filesystem::path(layout.linker).filename().string() +
		    " and " + layout.libraries + "/");
	return folder;
}

void
copy_file(const test_root &root, const std::filesystem::path &from,
    const std::string &to)
{
	struct stat st;
	if (stat(from.c_str(), &st) != 0)
		fail_errno("cannot read " + from.string());
	root.write(to, read_file(from), st.st_mode & 0777);
}

// The linker at folder/bin/ and its libraries in folder/LIBRARIES/.
void
copy_phone_files(const test_root &root, const std::string &folder,
    const phone_layout &layout)
{
	std::filesystem::path source = system_source(layout);
	std::string linker =
	    std::filesystem::path(layout.linker).filename().string();
	copy_file(root, source / "bin" / linker, folder + "/bin/" + linker);
	for (const auto &entry :
	    std::filesystem::directory_iterator(source / layout.libraries))
		copy_file(root, entry.path(),
		    folder + "/" + layout.libraries + "/" +
			entry.path().filename().string());
}

} // namespace

namespace test_root_detail {

bool
phone_program()
{
	return layout_of(interpreter_under_test()) != nullptr;
}

void
lay_phone_system(const test_root &root)
{
	copy_phone_files(root, "system", *layout_of(interpreter_under_test()));
	root.write(linker_config, "");
}

// A test that removed /system keeps its meaning: the program still finds
// none to enter, and its copy in the root asks for the linker in /vendor.
void
lay_stand_in_linker(const test_root &root)
{
	const phone_layout *layout = layout_of(interpreter_under_test());
	if (!layout || root.exists(layout->linker))
		return;
	if (!root.exists(layout->stand_in))
		copy_phone_files(root, "vendor", *layout);
	std::string program = root.host_path(root_binary);
	if (root.exists(root_binary) &&
	    interpreter_of(program) == layout->linker)
		root.write(root_binary,
		    with_interpreter(program, layout->stand_in), 0755);
}

} // namespace test_root_detail
