# Build for Android at API level 24 without the NDK, on one of the four
# architectures Termux builds for (GLIMRA_ANDROID_ARCH: aarch64, armv7a, i686
# or x86_64): Debian's clang and lld, LLVM's libc++ headers (libc++-dev), and
# bionic's own headers and symbol map from ../shared/bionic. The headers
# hide what arrived after API 24, so using it fails to compile; the link is
# against a stub libc.so holding exactly what bionic exports to that
# architecture at API 24 and no C++ runtime, so a call into anything else
# fails to link. .ci/android makes the stub and the start-up object
# (.ci/android-fixtures/start.c) in GLIMRA_ANDROID_LIB first:
#
#	cmake -S . -B build-android-armv7a -DBUILD_TESTING=OFF \
#		-DCMAKE_TOOLCHAIN_FILE=.ci/android-fixtures/android24.cmake \
#		-DGLIMRA_ANDROID_ARCH=armv7a \
#		-DGLIMRA_ANDROID_LIB=$PWD/build-android-armv7a-lib
#
# GLIMRA_ANDROID_BUILTINS, when set, is linked statically after libc, as
# the NDK links its libclang_rt.builtins: the compiler's runtime, which
# 32-bit code calls for 64-bit arithmetic: an archive, of whose members the
# link takes only those the program asks for.
#
# The flags below are CMake's initial CMAKE_CXX_FLAGS: a CMAKE_CXX_FLAGS given
# on the command line replaces them, so extra flags go elsewhere (such as
# CMAKE_CXX_FLAGS_RELEASE).

set(GLIMRA_ANDROID_ARCH "" CACHE STRING
	"The Android architecture: aarch64, armv7a, i686 or x86_64")
# Another level only for a check of what the build decides by it (the
# stub libc.so stays API 24's).
set(GLIMRA_ANDROID_API 24 CACHE STRING "The API level the compiler targets")
# Each architecture's clang target and kernel headers (bionic keeps one
# folder for both x86 widths).
if(GLIMRA_ANDROID_ARCH STREQUAL "aarch64")
	set(glimra_android aarch64-linux-android${GLIMRA_ANDROID_API} asm-arm64)
elseif(GLIMRA_ANDROID_ARCH STREQUAL "armv7a")
	set(glimra_android armv7a-linux-androideabi${GLIMRA_ANDROID_API} asm-arm)
elseif(GLIMRA_ANDROID_ARCH STREQUAL "i686")
	set(glimra_android i686-linux-android${GLIMRA_ANDROID_API} asm-x86)
elseif(GLIMRA_ANDROID_ARCH STREQUAL "x86_64")
	set(glimra_android x86_64-linux-android${GLIMRA_ANDROID_API} asm-x86)
else()
	message(FATAL_ERROR "Android build: GLIMRA_ANDROID_ARCH is "
		"\"${GLIMRA_ANDROID_ARCH}\"; give aarch64, armv7a, i686 or x86_64")
endif()
list(GET glimra_android 0 glimra_android_target)
list(GET glimra_android 1 glimra_android_asm)

# "Android" would make CMake look for an NDK; to CMake this is a Linux
# target whose compiler, headers and libraries are all named below.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${GLIMRA_ANDROID_ARCH})
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${glimra_android_target})
set(CMAKE_CXX_COMPILER_TARGET ${glimra_android_target})

set(GLIMRA_BIONIC "${CMAKE_CURRENT_LIST_DIR}/../../../shared/bionic"
	CACHE PATH "bionic's headers and libc.map.txt")
set(GLIMRA_ANDROID_LIB "" CACHE PATH
	"Absolute path of the folder holding the stub libc.so and start.o")
set(GLIMRA_ANDROID_BUILTINS "" CACHE FILEPATH
	"The compiler's runtime to link statically, or nothing")
# CMake's compiler checks build and link test programs in other folders
# with this file; they need the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLIMRA_ANDROID_ARCH
	GLIMRA_ANDROID_API GLIMRA_BIONIC GLIMRA_ANDROID_LIB GLIMRA_ANDROID_BUILTINS)
set(glimra_android_libc "${GLIMRA_ANDROID_LIB}/libc.so")
set(glimra_android_start "${GLIMRA_ANDROID_LIB}/start.o")
foreach(needed "${GLIMRA_BIONIC}/include/stdio.h" "${glimra_android_libc}"
		"${glimra_android_start}" ${GLIMRA_ANDROID_BUILTINS})
	if(NOT IS_ABSOLUTE "${needed}" OR NOT EXISTS "${needed}")
		message(FATAL_ERROR "Android build: no ${needed} (GLIMRA_BIONIC, "
			"GLIMRA_ANDROID_LIB, GLIMRA_ANDROID_BUILTINS, absolute; "
			".ci/android makes the stubs)")
	endif()
endforeach()

# libc++ from the same LLVM as the compiler: its headers sit beside clang's
# resource folder (/usr/lib/llvm-N/lib/clang/V and /usr/lib/llvm-N/include).
execute_process(COMMAND clang -print-resource-dir
	OUTPUT_VARIABLE glimra_clang_resources OUTPUT_STRIP_TRAILING_WHITESPACE
	COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(glimra_libcxx
	"${glimra_clang_resources}/../../../include/c++/v1" ABSOLUTE)
if(NOT EXISTS "${glimra_libcxx}/__config")
	message(FATAL_ERROR "Android build: no libc++ headers in "
		"${glimra_libcxx} (apt-get install libc++-dev libc++abi-dev)")
endif()

# The NDK's include order: the C++ library, the compiler's own headers
# (stddef.h, stdarg.h), then libc and the kernel's headers as bionic has them.
set(glimra_android_includes
	-nostdinc -nostdinc++
	-isystem "${glimra_libcxx}"
	-isystem "${glimra_clang_resources}/include"
	-isystem "${GLIMRA_BIONIC}/include"
	-isystem "${GLIMRA_BIONIC}/kernel/uapi"
	-isystem "${GLIMRA_BIONIC}/kernel/uapi/${glimra_android_asm}"
	-isystem "${GLIMRA_BIONIC}/kernel/android/uapi")
list(JOIN glimra_android_includes " " glimra_android_includes)
set(CMAKE_C_FLAGS_INIT "${glimra_android_includes}")
set(CMAKE_CXX_FLAGS_INIT "${glimra_android_includes}")

# No start-up files, libraries or compiler runtime but ours: start.o (for
# programs), the stub libc.so and GLIMRA_ANDROID_BUILTINS. --no-undefined
# makes lld say which symbol is missing, in a shared library too. CMake
# hands the compile flags to the link as well, where clang would warn that
# -nostdinc is unused.
set(glimra_android_link "-fuse-ld=lld -nostdlib -Wl,--no-undefined \
-Wno-unused-command-line-argument -L${GLIMRA_ANDROID_LIB}")
set(glimra_android_libraries -lc)
set(CMAKE_EXE_LINKER_FLAGS_INIT
	"${glimra_android_link} ${glimra_android_start}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${glimra_android_link}")
if(GLIMRA_ANDROID_BUILTINS)
	string(APPEND glimra_android_libraries " ${GLIMRA_ANDROID_BUILTINS}")
endif()
set(CMAKE_C_STANDARD_LIBRARIES "${glimra_android_libraries}")
set(CMAKE_CXX_STANDARD_LIBRARIES "${glimra_android_libraries}")

# Nothing is looked for on the host: every library comes from above.
set(CMAKE_FIND_ROOT_PATH "${GLIMRA_ANDROID_LIB}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
