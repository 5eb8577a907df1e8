// What the end-to-end tests need to know of the program the roots hold
// (binary_under_test()), read from its ELF file: the C library it was
// built with and the machine it is built for. Tests only.
#pragma once

#include <string>

enum class c_library { glibc, bionic };

// bionic's start files brand every program with an ELF note named
// "Android"; a program without one counts as glibc's. Throws when the
// file cannot be read or is no ELF file.
c_library library_of(const std::string &binary);
// The machine as uname(2) names it for the ELF file's e_machine
// ("x86_64", "aarch64"...), or "" for one not known here.
std::string machine_of(const std::string &binary);

// Both for binary_under_test(), read once.
c_library library_under_test();
const std::string &machine_under_test();
