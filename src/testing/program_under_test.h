// What the end-to-end tests need to know of the program the roots hold
// (binary_under_test()), read from its ELF file: the C library it was
// built with and the machine it is built for; and, named by the run's
// environment, which release of bionic it is. Tests only.
#pragma once

#include <string>

enum class c_library { glibc, bionic };

// Where a phone keeps bionic's linker for 64-bit programs, the program
// interpreter the NDK links them with.
inline constexpr char phone_linker[] = "/system/bin/linker64";

// bionic's start files brand every program with an ELF note named
// "Android", and bionic's linker loads its dynamic programs; any other
// program counts as glibc's. Throws when the file cannot be read or is no
// ELF file.
c_library library_of(const std::string &binary);
// The program interpreter the file names (PT_INTERP), "" for a static
// program. Throws as library_of does.
std::string interpreter_of(const std::string &binary);
// The file's bytes with its program interpreter renamed to one of the
// same length, so that nothing else in the file moves. Throws when the
// file names no interpreter or one of another length, and as library_of.
std::string with_interpreter(const std::string &binary,
    const std::string &interpreter);
// The machine as uname(2) names it for the ELF file's e_machine
// ("x86_64", "aarch64", "armv7l", "i686"), or "" for one not known here.
std::string machine_of(const std::string &binary);
// 32 or 64, from the ELF file's class. A 32-bit program's time_t is 32
// bits: bionic's always, glibc's as this project builds it (without
// _TIME_BITS=64).
int bits_of(const std::string &binary);

// The Android release whose bionic runs a bionic program under test (the
// linker and libc.so that load it), from GLIMRA_TEST_BIONIC_RELEASE: ""
// (unset or empty) for today's, "7.0" for Android 7.0's. The same file
// runs on both, so it cannot tell them apart; whoever runs the tests says
// which it is.
std::string bionic_release_under_test();

// Each for binary_under_test(), read once.
c_library library_under_test();
const std::string &machine_under_test();
int bits_under_test();
const std::string &interpreter_under_test();
