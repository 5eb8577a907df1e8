// A phone's own files in a root, for a program under test that bionic's
// linker loads (the Android build, PT_INTERP /system/bin/linker64, or
// /system/bin/linker for a 32-bit one): the linker and libraries in /system
// and an empty linker configuration, as a phone has them, from the folder
// GLIMRA_TEST_SYSTEM names. Without the
// configuration the linker warns on standard error; without /proc it
// cannot tell where a library lies and warns too (test_root_wrapper.cc
// lays /proc for it).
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

// A phone's /system as hostbionic's build leaves it: bin/linker64, lib64/.
constexpr char system_variable[] = "GLIMRA_TEST_SYSTEM";
constexpr char linker_config[] = "linkerconfig/ld.config.txt";
// Where a root without /system gets the linker and libraries instead: the
// linker finds them there on its default search path, so the run's
// environment stays the test's own.
constexpr char stand_in_folder[] = "vendor";

// The program's linker, and where it lies below /system.
const phone_linker &
linker_under_test()
{
	const phone_linker *linker = phone_linker_of(interpreter_under_test());
	if (!linker)
		throw std::logic_error("test root: " + binary_under_test() +
		    " is not loaded by bionic's linker");
	return *linker;
}

std::string
linker_in_system()
{
	return std::string(linker_under_test().interpreter)
	    .substr(sizeof phone_system);
}

std::string
system_source()
{
	const char *folder = getenv(system_variable);
	if (!folder || !*folder)
		throw std::runtime_error(std::string("test root: ") +
		    binary_under_test() + " is loaded by " +
		    linker_under_test().interpreter + ": " + system_variable +
		    " must name a folder holding " + linker_in_system() +
		    " and " + linker_under_test().libraries + "/");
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

// The linker and its libraries, laid below folder as below /system.
void
copy_phone_files(const test_root &root, const std::string &folder)
{
	std::filesystem::path source = system_source();
	std::string linker = linker_in_system();
	std::string libraries = linker_under_test().libraries;
	copy_file(root, source / linker, folder + "/" + linker);
	for (const auto &entry :
	    std::filesystem::directory_iterator(source / libraries))
		copy_file(root, entry.path(),
		    folder + "/" + libraries + "/" +
			entry.path().filename().string());
}

} // namespace

namespace test_root_detail {

bool
phone_program()
{
	return phone_linker_of(interpreter_under_test()) != nullptr;
}

void
lay_phone_system(const test_root &root)
{
	copy_phone_files(root, phone_system + 1);
	root.write(linker_config, "");
}

// A test that removed /system keeps its meaning: the program still finds
// none to enter, and the linker, started as a program, loads it from the
// stand-in folder.
run_options
phone_run(const test_root &root, run_options options)
{
	if (!phone_program() || options.argv.empty() ||
	    options.argv[0] != root_binary ||
	    root.exists(linker_under_test().interpreter))
		return options;
	std::string linker = std::string(stand_in_folder) + "/" +
	    linker_in_system();
	if (!root.exists(linker))
		copy_phone_files(root, stand_in_folder);
	std::vector<std::string> argv = { "/" + linker };
	argv.insert(argv.end(), options.argv.begin(), options.argv.end());
	options.argv = argv;
	return options;
}

} // namespace test_root_detail
