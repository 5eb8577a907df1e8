// The build's step that clears DF_1_PIE for Android's old linkers
// (clear_pie_flag.sh beside this file), run on small ELF files made here:
// both classes, other flags beside it, files it must leave alone and
// files it must refuse.
#include <elf.h>
#include <spawn.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_support.h"

namespace {

// DT_FLAGS_1's bits, by value: not every C library's elf.h names PIE.
constexpr uint64_t flag_now = 0x1;
constexpr uint64_t flag_origin = 0x80;
constexpr uint64_t flag_pie = 0x08000000;
// Beside PIE in the same byte of the value (DF_1_KMOD, DF_1_STUB).
constexpr uint64_t flags_around_pie = 0x14000000;
constexpr uint64_t flag_bind_now = 0x8; // DT_FLAGS's DF_BIND_NOW

struct dynamic_entry {
	int64_t tag;
	uint64_t value;
};

struct elf_layout {
	std::vector<dynamic_entry> entries;
	bool dynamic = true; // a PT_DYNAMIC segment, else a PT_NOTE there
};

// An ELF header, a PT_LOAD and a PT_DYNAMIC program header, then the
// dynamic entries, as a linker lays them out in that class.
template <typename Ehdr, typename Phdr, typename Dyn, unsigned char elf_class>
std::string
elf_file(const elf_layout &layout)
{
	Ehdr header{};
	memcpy(header.e_ident, ELFMAG, SELFMAG);
	header.e_ident[EI_CLASS] = elf_class;
	header.e_ident[EI_DATA] = ELFDATA2LSB;
	header.e_ident[EI_VERSION] = EV_CURRENT;
	header.e_type = ET_DYN;
	header.e_phoff = sizeof header;
	header.e_phentsize = sizeof(Phdr);
	header.e_phnum = 2;
	Phdr segments[2]{};
	segments[0].p_type = PT_LOAD;
	segments[1].p_type = layout.dynamic ? PT_DYNAMIC : PT_NOTE;
	segments[1].p_offset = sizeof header + sizeof segments;
	segments[1].p_filesz = static_cast<decltype(segments[1].p_filesz)>(
	    layout.entries.size() * sizeof(Dyn));
	std::string bytes(reinterpret_cast<const char *>(&header),
	    sizeof header);
	bytes.append(reinterpret_cast<const char *>(segments), sizeof segments);
	for (const auto &entry : layout.entries) {
		Dyn dyn{};
		dyn.d_tag = static_cast<decltype(dyn.d_tag)>(entry.tag);
		dyn.d_un.d_val = static_cast<decltype(dyn.d_un.d_val)>(
		    entry.value);
		bytes.append(reinterpret_cast<const char *>(&dyn), sizeof dyn);
	}
	return bytes;
}

constexpr auto elf64 = elf_file<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn, ELFCLASS64>;
constexpr auto elf32 = elf_file<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn, ELFCLASS32>;

// What lld writes in a PIE, with DT_FLAGS_1 holding flags_1.
elf_layout
linked_pie(uint64_t flags_1)
{
	return { { { DT_FLAGS, flag_bind_now }, { DT_FLAGS_1, flags_1 },
	    { DT_NULL, 0 } } };
}

// Closes a descriptor when it goes.
struct fd_guard {
	explicit fd_guard(int opened) : fd(opened) {}
	~fd_guard() { close(fd); }
	fd_guard(const fd_guard &) = delete;
	fd_guard &operator=(const fd_guard &) = delete;
	int get() const { return fd; }
	int fd;
};

struct step_result {
	int status = -1; // the exit status, -1 after a signal
	std::string out, err;
};

// Runs the step on file through sh, as the build does.
step_result
run_step(const std::string &file)
{
	fd_guard out(temp_file()), err(temp_file());
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, out.get(), 1);
	posix_spawn_file_actions_adddup2(&actions, err.get(), 2);
	std::string words[] = { "sh", GLIMRA_CLEAR_PIE_FLAG_SCRIPT, file };
	char *argv[] = { words[0].data(), words[1].data(), words[2].data(),
		nullptr };
	pid_t pid;
	int spawned = posix_spawnp(&pid, "sh", &actions, nullptr, argv,
	    environ);
	posix_spawn_file_actions_destroy(&actions);
	step_result result;
	if (spawned != 0) {
		ADD_FAILURE() << "cannot start sh: " << strerror(spawned);
		return result;
	}
	int status;
	if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
		result.status = WEXITSTATUS(status);
	lseek(out.get(), 0, SEEK_SET);
	lseek(err.get(), 0, SEEK_SET);
	result.out = read_all(out.get());
	result.err = read_all(err.get());
	return result;
}

// The names in a folder: the step's copy must not outlive it.
std::vector<std::string>
names_in(const std::string &folder)
{
	std::vector<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	return names;
}

mode_t
mode_of(const std::string &path)
{
	struct stat st {};
	EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
	return st.st_mode & 07777;
}

TEST(ClearPieFlag, ClearsThatBitAloneInEitherClass)
{
	const struct {
		std::string before, after;
		const char *what;
	} cases[] = {
		{ elf64(linked_pie(flag_now | flag_pie)),
		    elf64(linked_pie(flag_now)),
		    "a 64-bit PIE as lld links it" },
		{ elf32(linked_pie(flag_now | flag_pie)),
		    elf32(linked_pie(flag_now)),
		    "a 32-bit PIE (armv7a, i686)" },
		{ elf64(linked_pie(
		      flag_now | flag_origin | flags_around_pie | flag_pie)),
		    elf64(
			linked_pie(flag_now | flag_origin | flags_around_pie)),
		    "other flags, two in PIE's own byte" },
		{ elf32(linked_pie(flags_around_pie | flag_pie)),
		    elf32(linked_pie(flags_around_pie)),
		    "other flags in a 32-bit file" },
	};
	temp_dir dir;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		std::string path = dir.write("glimra", c.before);
		ASSERT_EQ(chmod(path.c_str(), 0755), 0);
		step_result r = run_step(path);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(read_file(path), c.after);
		EXPECT_EQ(mode_of(path), 0755u);
		EXPECT_EQ(names_in(dir.path()),
		    std::vector<std::string>{ "glimra" });
	}
}

// Runs the step on bytes that it must leave as they are, with that status
// and message, and no copy left beside them.
void
expect_left_as_is(const temp_dir &dir, const std::string &bytes, int status,
    const std::string &message)
{
	std::string path = dir.write("glimra", bytes);
	step_result r = run_step(path);
	EXPECT_EQ(r.status, status);
	EXPECT_EQ(r.err,
	    message.empty()
		? ""
		: "clear_pie_flag: " + path + ": " + message + "\n");
	EXPECT_EQ(read_file(path), bytes);
	EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{ "glimra" });
}

TEST(ClearPieFlag, LeavesAFileWithoutTheFlagAsItIs)
{
	const struct {
		std::string bytes;
		const char *what;
	} cases[] = {
		{ elf64(linked_pie(flag_now)), "DT_FLAGS_1 without PIE" },
		{ elf64({ { { DT_FLAGS, flag_bind_now }, { DT_NULL, 0 } } }),
		    "no DT_FLAGS_1" },
		{ elf32({ { { DT_NULL, 0 } } }), "an empty dynamic section" },
		// Entries past DT_NULL are none: the linker never reads them.
		{ elf64({ { { DT_NULL, 0 }, { DT_FLAGS_1, flag_pie } } }),
		    "the flag after the end" },
		// A static program has no dynamic section for a linker to read.
		{ elf64({ linked_pie(flag_pie).entries, false }),
		    "no PT_DYNAMIC" },
	};
	temp_dir dir;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		expect_left_as_is(dir, c.bytes, 0, "");
	}
}

// The file's bytes with the value at offset replaced by the value's bytes.
// Copied in place: g++ 12 at -O3 takes a replace() by a string of the same
// size for a copy that may overlap (-Wrestrict), though it cannot.
template <typename T>
std::string
patched(std::string bytes, size_t offset, T value)
{
	if (offset > bytes.size() || bytes.size() - offset < sizeof value)
		throw std::out_of_range("patched: offset past the file's end");
	memcpy(bytes.data() + offset, &value, sizeof value);
	return bytes;
}

TEST(ClearPieFlag, RefusesWhatIsNoSoundElfFileAndLeavesItAlone)
{
	std::string pie = elf64(linked_pie(flag_now | flag_pie));
	std::string no_end = elf64({ { { DT_FLAGS_1, flag_now | flag_pie } } });
	const struct {
		std::string bytes;
		const char *message;
	} cases[] = {
		{ "#!/bin/sh\necho glimra\n", "not an ELF file" },
		{ "", "not an ELF file" },
		{ pie.substr(0, 40), "damaged: shorter than its ELF header" },
		{ patched<uint8_t>(pie, EI_CLASS, 3),
		    "damaged: unknown ELF class 3" },
		{ patched<uint8_t>(pie, EI_DATA, ELFDATA2MSB),
		    "a big-endian ELF file, which no Android target is" },
		{ patched<uint16_t>(pie, offsetof(Elf64_Ehdr, e_phentsize), 40),
		    "damaged: program headers of 40 bytes, not 56" },
		{ patched<uint16_t>(pie, offsetof(Elf64_Ehdr, e_phnum), 1000),
		    "damaged: its program headers lie past its end" },
		{ pie.substr(0, pie.size() - 8),
		    "damaged: its dynamic section lies past its end" },
		// The flag is found before the missing end: nothing is written.
		{ no_end, "damaged: its dynamic section has no end (DT_NULL)" },
		{ patched<uint64_t>(pie, offsetof(Elf64_Ehdr, e_phoff),
		      uint64_t{ 1 } << 63),
		    "damaged: its header is out of range" },
	};
	temp_dir dir;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		expect_left_as_is(dir, c.bytes, 1, c.message);
	}
	std::string missing = dir.path() + "/missing";
	step_result r = run_step(missing);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err,
	    "clear_pie_flag: " + missing + ": no such readable file\n");
	EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
