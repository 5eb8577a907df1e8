// The C library and machine of the program under test, from its ELF
// header and notes.
#include "testing/program_under_test.h"

#include <elf.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <stdexcept>

#include "testing/test_root.h"
#include "testing/test_support.h"

namespace {

// The header, checked as far as the reads below need.
std::string
elf_bytes(const std::string &path)
{
	std::string bytes = read_file(path);
	if (bytes.size() < sizeof(Elf32_Ehdr) ||
	    memcmp(bytes.data(), ELFMAG, SELFMAG) != 0)
		throw std::runtime_error(path + " is no ELF file");
	return bytes;
}

// Offsets are 64-bit in a 64-bit ELF file even where size_t is 32 bits,
// so they are checked before they are narrowed.
template <typename T>
T
read_at(const std::string &bytes, uint64_t offset, const std::string &path)
{
	T value;
	if (offset > bytes.size() || bytes.size() - offset < sizeof value)
		throw std::runtime_error(path + ": ELF data past its end");
	memcpy(&value, bytes.data() + static_cast<size_t>(offset),
	    sizeof value);
	return value;
}

// Whether a note segment holds a note of that name; notes are 4-aligned
// on both classes as the linkers here write them.
template <typename Ehdr, typename Phdr, typename Nhdr>
bool
has_note(const std::string &bytes, const char *name, const std::string &path)
{
	auto header = read_at<Ehdr>(bytes, 0, path);
	for (size_t i = 0; i < header.e_phnum; ++i) {
		auto segment = read_at<Phdr>(bytes,
		    header.e_phoff + i * header.e_phentsize, path);
		if (segment.p_type != PT_NOTE)
			continue;
		uint64_t at = segment.p_offset, end = at + segment.p_filesz;
		while (at + sizeof(Nhdr) <= end) {
			auto note = read_at<Nhdr>(bytes, at, path);
			uint64_t name_at = at + sizeof note;
			if (note.n_namesz == strlen(name) + 1 &&
			    name_at < bytes.size() &&
			    bytes.compare(static_cast<size_t>(name_at),
				note.n_namesz - 1, name) == 0)
				return true;
			at = name_at + ((note.n_namesz + 3) & ~3u) +
			    ((note.n_descsz + 3) & ~3u);
		}
	}
	return false;
}

// Where the PT_INTERP segment lies, checked to lie inside the file: its
// offset and size, or size 0 when there is none.
struct segment_span {
	size_t offset = 0, size = 0;
};

template <typename Ehdr, typename Phdr>
segment_span
interpreter_span(const std::string &bytes, const std::string &path)
{
	auto header = read_at<Ehdr>(bytes, 0, path);
	for (size_t i = 0; i < header.e_phnum; ++i) {
		auto segment = read_at<Phdr>(bytes,
		    header.e_phoff + i * header.e_phentsize, path);
		if (segment.p_type != PT_INTERP)
			continue;
		if (segment.p_offset > bytes.size() ||
		    bytes.size() - segment.p_offset < segment.p_filesz)
			throw std::runtime_error(
			    path + ": ELF data past its end");
		return { static_cast<size_t>(segment.p_offset),
			static_cast<size_t>(segment.p_filesz) };
	}
	return {};
}

segment_span
interpreter_span_in(const std::string &bytes, const std::string &path)
{
	return bytes[EI_CLASS] == ELFCLASS64
	    ? interpreter_span<Elf64_Ehdr, Elf64_Phdr>(bytes, path)
	    : interpreter_span<Elf32_Ehdr, Elf32_Phdr>(bytes, path);
}

// The text of the PT_INTERP segment up to its terminator, or "" when
// there is none.
std::string
interpreter_in(const std::string &bytes, const std::string &path)
{
	segment_span span = interpreter_span_in(bytes, path);
	std::string text = bytes.substr(span.offset, span.size);
	return text.substr(0, text.find('\0'));
}

// A program that bionic's own linker loads is bionic's, note or none: the
// Android build links without the NDK's start files, which lay the note.
bool
loaded_by_bionic(const std::string &bytes, const std::string &path)
{
	std::string linker = interpreter_in(bytes, path);
	return linker == phone_linker || linker == "/system/bin/linker";
}

} // namespace

c_library
library_of(const std::string &binary)
{
	std::string bytes = elf_bytes(binary);
	bool android = bytes[EI_CLASS] == ELFCLASS64
	    ? has_note<Elf64_Ehdr, Elf64_Phdr, Elf64_Nhdr>(bytes, "Android",
		  binary)
	    : has_note<Elf32_Ehdr, Elf32_Phdr, Elf32_Nhdr>(bytes, "Android",
		  binary);
	return android || loaded_by_bionic(bytes, binary) ? c_library::bionic
							  : c_library::glibc;
}

std::string
interpreter_of(const std::string &binary)
{
	return interpreter_in(elf_bytes(binary), binary);
}

std::string
with_interpreter(const std::string &binary, const std::string &interpreter)
{
	std::string bytes = elf_bytes(binary);
	segment_span span = interpreter_span_in(bytes, binary);
	std::string old = interpreter_in(bytes, binary);
	if (old.empty() || old.size() != interpreter.size())
		throw std::runtime_error(binary + " names the interpreter \"" +
		    old + "\", not one as long as " + interpreter);
	bytes.replace(span.offset, old.size(), interpreter);
	return bytes;
}

std::string
machine_of(const std::string &binary)
{
	// e_machine sits at the same offset in both classes.
	switch (read_at<Elf32_Ehdr>(elf_bytes(binary), 0, binary).e_machine) {
	case EM_X86_64:
		return "x86_64";
	case EM_AARCH64:
		return "aarch64";
	// What uname says to a 32-bit program: qemu-arm's armv7, and what
	// an x86-64 kernel says to an i386 program under PER_LINUX32, which
	// 32-bit bionic sets at its start (so does qemu-i386).
	case EM_ARM:
		return "armv7l";
	case EM_386:
		return "i686";
	default:
		return "";
	}
}

int
bits_of(const std::string &binary)
{
	return elf_bytes(binary)[EI_CLASS] == ELFCLASS64 ? 64 : 32;
}

std::string
bionic_release_under_test()
{
	const char *release = getenv("GLIMRA_TEST_BIONIC_RELEASE");
	return release ? release : "";
}

c_library
library_under_test()
{
	static const c_library library = library_of(binary_under_test());
	return library;
}

const std::string &
machine_under_test()
{
	static const std::string machine = machine_of(binary_under_test());
	return machine;
}

int
bits_under_test()
{
	static const int bits = bits_of(binary_under_test());
	return bits;
}

const std::string &
interpreter_under_test()
{
	static const std::string path = interpreter_of(binary_under_test());
	return path;
}
