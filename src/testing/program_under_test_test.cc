// The reading of a program's C library and machine from its ELF file, and
// the table of what the C library changes, on hand-made ELF files and the
// test program itself.
#include "testing/program_under_test.h"

#include <elf.h>
#include <string.h>
#include <sys/utsname.h>
#include <time.h>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "testing/e2e_report.h"
#include "testing/libc_differences.h"
#include "testing/test_support.h"

namespace {

// An ELF header of the class Ehdr and Phdr make and one segment of that
// type holding payload.
template <typename Ehdr = Elf64_Ehdr, typename Phdr = Elf64_Phdr>
std::string
elf_with_segment(uint16_t machine, uint32_t type, const std::string &payload)
{
	Ehdr header{};
	memcpy(header.e_ident, ELFMAG, SELFMAG);
	header.e_ident[EI_CLASS] = sizeof header == sizeof(Elf64_Ehdr)
	    ? ELFCLASS64
	    : ELFCLASS32;
	header.e_ident[EI_DATA] = ELFDATA2LSB;
	header.e_ident[EI_VERSION] = EV_CURRENT;
	header.e_type = ET_EXEC;
	header.e_machine = machine;
	header.e_phoff = sizeof header;
	header.e_phentsize = sizeof(Phdr);
	header.e_phnum = 1;
	Phdr segment{};
	segment.p_type = type;
	segment.p_offset = sizeof header + sizeof segment;
	segment.p_filesz = static_cast<decltype(segment.p_filesz)>(
	    payload.size());
	std::string bytes(reinterpret_cast<const char *>(&header),
	    sizeof header);
	bytes.append(reinterpret_cast<const char *>(&segment), sizeof segment);
	return bytes + payload;
}

// One note of that name in a note segment, as bionic's start files lay
// the "Android" one.
std::string
elf_with_note(uint16_t machine, const std::string &note_name)
{
	std::string name = note_name + '\0';
	name.resize((name.size() + 3) & ~size_t{ 3 }, '\0');
	Elf64_Nhdr note{};
	note.n_namesz = static_cast<Elf64_Word>(note_name.size() + 1);
	note.n_descsz = 4;
	note.n_type = 1;
	std::string payload(reinterpret_cast<const char *>(&note), sizeof note);
	return elf_with_segment(machine, PT_NOTE,
	    payload + name + std::string("\x18\0\0\0", 4));
}

// A program interpreter, terminated as linkers write it, in a 64-bit file
// or a 32-bit one.
std::string
elf_with_interpreter(const std::string &path)
{
	return elf_with_segment(EM_AARCH64, PT_INTERP, path + '\0');
}

std::string
elf32_with_interpreter(uint16_t machine, const std::string &path)
{
	return elf_with_segment<Elf32_Ehdr, Elf32_Phdr>(machine, PT_INTERP,
	    path + '\0');
}

TEST(ProgramUnderTest, AnAndroidNoteMeansBionic)
{
	const struct {
		std::string bytes;
		c_library library;
		const char *machine;
		const char *what;
	} cases[] = {
		{ elf_with_note(EM_AARCH64, "Android"), c_library::bionic,
		    "aarch64", "bionic's note" },
		{ elf_with_note(EM_X86_64, "GNU"), c_library::glibc, "x86_64",
		    "another note" },
		{ elf_with_note(EM_X86_64, "Androi"), c_library::glibc,
		    "x86_64", "a name that only starts alike" },
		{ elf_with_note(EM_RISCV, "Android"), c_library::bionic, "",
		    "a machine not known here" },
		{ elf_with_note(EM_ARM, "Android"), c_library::bionic, "armv7l",
		    "32-bit ARM" },
		{ elf_with_note(EM_386, "Android"), c_library::bionic, "i686",
		    "32-bit x86" },
	};
	temp_dir dir;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		std::string path = dir.write("program", c.bytes);
		EXPECT_EQ(library_of(path), c.library);
		EXPECT_EQ(machine_of(path), c.machine);
	}
}

TEST(ProgramUnderTest, BionicsLinkerAsInterpreterMeansBionic)
{
	const struct {
		std::string bytes;
		const char *interpreter;
		c_library library;
		const char *what;
	} cases[] = {
		{ elf_with_interpreter("/system/bin/linker64"),
		    "/system/bin/linker64", c_library::bionic,
		    "a phone's 64-bit program, without the note" },
		{ elf_with_interpreter("/system/bin/linker"),
		    "/system/bin/linker", c_library::bionic,
		    "the 32-bit linker's path" },
		{ elf32_with_interpreter(EM_ARM, "/system/bin/linker"),
		    "/system/bin/linker", c_library::bionic,
		    "a phone's 32-bit program" },
		{ elf32_with_interpreter(EM_386, "/lib/ld-linux.so.2"),
		    "/lib/ld-linux.so.2", c_library::glibc,
		    "glibc's 32-bit loader" },
		{ elf_with_interpreter("/lib/ld-linux-aarch64.so.1"),
		    "/lib/ld-linux-aarch64.so.1", c_library::glibc,
		    "glibc's loader" },
		{ elf_with_interpreter("/system/bin/linker64.old"),
		    "/system/bin/linker64.old", c_library::glibc,
		    "a path that only starts alike" },
		{ elf_with_note(EM_AARCH64, "Android"), "", c_library::bionic,
		    "a static program: no interpreter" },
	};
	temp_dir dir;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		std::string path = dir.write("program", c.bytes);
		EXPECT_EQ(interpreter_of(path), c.interpreter);
		EXPECT_EQ(library_of(path), c.library);
		EXPECT_EQ(bits_of(path),
		    c.bytes[EI_CLASS] == ELFCLASS32 ? 32 : 64);
	}
	// A segment said to reach past the file's end is refused.
	std::string cut = elf_with_interpreter("/system/bin/linker64");
	cut.resize(cut.size() - 4);
	EXPECT_THROW(interpreter_of(dir.write("program", cut)),
	    std::runtime_error);
}

TEST(ProgramUnderTest, AnInterpreterIsRenamedInPlaceToOneAsLong)
{
	temp_dir dir;
	std::string bytes = elf_with_interpreter("/system/bin/linker64");
	std::string renamed = with_interpreter(dir.write("program", bytes),
	    "/vendor/bin/linker64");
	EXPECT_EQ(interpreter_of(dir.write("renamed", renamed)),
	    "/vendor/bin/linker64");
	// Nothing else moves: the same size, and only the two words differ.
	ASSERT_EQ(renamed.size(), bytes.size());
	size_t at = bytes.find("/system/");
	EXPECT_EQ(renamed.substr(0, at), bytes.substr(0, at));
	EXPECT_EQ(renamed.substr(at + 7), bytes.substr(at + 7));
	// A 32-bit program's, in the other class's headers.
	std::string program32 = dir.write("program32",
	    elf32_with_interpreter(EM_ARM, "/system/bin/linker"));
	EXPECT_EQ(interpreter_of(dir.write("renamed32",
		      with_interpreter(program32, "/vendor/bin/linker"))),
	    "/vendor/bin/linker");
	// A path of another length would move the rest, and a static
	// program has none to rename.
	EXPECT_THROW(with_interpreter(dir.path() + "/program",
			 "/vendor/linker64"),
	    std::runtime_error);
	EXPECT_THROW(with_interpreter(dir.write("static",
					  elf_with_note(EM_AARCH64, "Android")),
			 "/vendor/bin/linker64"),
	    std::runtime_error);
}

TEST(ProgramUnderTest, TheTestProgramIsGlibcsAndOfThisMachine)
{
	EXPECT_EQ(library_of("/proc/self/exe"), c_library::glibc);
	utsname uts{};
	ASSERT_EQ(uname(&uts), 0);
	std::string machine = machine_of("/proc/self/exe");
	if (!machine.empty()) {
		EXPECT_EQ(machine, uts.machine);
	}
	// The end-to-end tests take a program's time_t from its class.
	EXPECT_EQ(bits_of("/proc/self/exe"),
	    static_cast<int>(sizeof(void *) * 8));
	EXPECT_EQ(bits_of("/proc/self/exe"),
	    static_cast<int>(sizeof(time_t) * 8));
}

TEST(ProgramUnderTest, WhatIsNoElfFileIsRefused)
{
	temp_dir dir;
	std::string bytes = elf_with_note(EM_X86_64, "Android");
	// One input for each check: the script is shorter than an ELF header, 100 bytes end inside the
	// segment header (64 to 120), and 130 bytes end inside the note's header (120 to 132).
	for (const std::string &cut : { std::string("#!/bin/sh\necho glimra\n"),
		 bytes.substr(0, 100), bytes.substr(0, 130) }) {
		SCOPED_TRACE(cut.size());
		EXPECT_THROW(library_of(dir.write("program", cut)),
		    std::runtime_error);
	}
	EXPECT_THROW(library_of(dir.path() + "/missing"), std::runtime_error);
}

TEST(LibcDifferences, BionicNamesIdsByAndroidsTableAndAppRule)
{
	const libc_behaviour &bionic = behaviour_of(c_library::bionic);
	const libc_behaviour &bionic_7_0 = behaviour_of(c_library::bionic,
	    "7.0");
	const libc_behaviour &glibc = behaviour_of(c_library::glibc);
	const struct {
		uid_t uid;
		std::string bionic_name, bionic_7_0_name, glibc_name;
	} cases[] = {
		{ 0, shown("root"), shown("root"), shown("root") },
		{ 1000, shown("system"), shown("system"), shown("tester") },
		{ 2000, shown("shell"), shown("shell"), shown_none() },
		{ 4242, shown_none(), shown_none(), shown_none() },
		// in /etc/passwd, which Android 7.0 never reads
		{ long_account_uid, shown(long_account_name), shown_none(),
		    shown(long_account_name) },
		// the first app
		{ 10000, shown("u0_a0"), shown("u0_a0"), shown_none() },
		{ 10050, shown("u0_a50"), shown("u0_a50"), shown_none() },
		// a second user's app
		{ 110050, shown("u1_a50"), shown("u1_a50"), shown_none() },
		// a second user's root, named from Android 7.0's table only
		{ 100000, shown_none(), shown("u1_root"), shown_none() },
		{ 101000, shown("u1_system"), shown("u1_system"),
		    shown_none() },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.uid);
		EXPECT_EQ(bionic.user_row(c.uid), c.bionic_name);
		EXPECT_EQ(bionic_7_0.user_row(c.uid), c.bionic_7_0_name);
		EXPECT_EQ(glibc.user_row(c.uid), c.glibc_name);
	}
	// Android 7.0 names 65534, which its table lacks, as an app; its
	// isolated apps began at 99000, not 90000.
	EXPECT_EQ(bionic_7_0.user_row(65534), shown("u0_a55534"));
	EXPECT_EQ(bionic_7_0.user_row(90001), shown("u0_a80001"));
	EXPECT_EQ(bionic_7_0.user_row(99001), shown("u0_i1"));
	// An id this copy of the table does not know is the test's mistake.
	EXPECT_THROW(bionic.user_row(1001), std::logic_error);
	EXPECT_THROW(bionic.user_row(101001), std::logic_error);
	EXPECT_THROW(bionic_7_0.user_row(1001), std::logic_error);
	EXPECT_THROW(bionic_7_0.user_row(101001), std::logic_error);
}

TEST(LibcDifferences, ARowIsPickedByLibraryAndBionicRelease)
{
	EXPECT_EQ(behaviour_of(c_library::glibc).closed_stdout_status, 1);
	EXPECT_EQ(behaviour_of(c_library::bionic).closed_stdout_status, 0);
	EXPECT_EQ(behaviour_of(c_library::bionic, "7.0").closed_stdout_status,
	    1);
	// A release the table lacks, or one named for glibc, is a slip in
	// the run's settings, never a silent fall back to another row.
	EXPECT_THROW(behaviour_of(c_library::bionic, "8.0"),
	    std::invalid_argument);
	EXPECT_THROW(behaviour_of(c_library::glibc, "7.0"),
	    std::invalid_argument);
}

TEST(LibcDifferences, BionicComplainsOfEachNameWithoutThePrefix)
{
	const libc_behaviour &bionic = behaviour_of(c_library::bionic);
	const std::string passwd =
	    "root:x:0:0::/root:/bin/sh\nsystem_x:x:5000:5000::/:/bin/sh\n"
	    "tester:x:1000:1000::/home/tester:/bin/sh";
	const std::string noise =
	    "libc: Found user/group name 'root' in '/etc/passwd' without "
	    "required prefix 'system_'\n"
	    "libc: Found user/group name 'tester' in '/etc/passwd' without "
	    "required prefix 'system_'\n";
	EXPECT_EQ(bionic.account_noise(4242, passwd), noise);
	EXPECT_EQ(bionic.account_noise(10123, passwd), noise);
	// Android's table answers first, and the file is never read.
	EXPECT_EQ(bionic.account_noise(2000, passwd), "");
	EXPECT_EQ(behaviour_of(c_library::glibc).account_noise(4242, passwd),
	    "");
	// Android 7.0 never opens the file.
	EXPECT_EQ(behaviour_of(c_library::bionic, "7.0")
		      .account_noise(4242, passwd),
	    "");
}

} // namespace
