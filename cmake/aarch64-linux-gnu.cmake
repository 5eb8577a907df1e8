# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu). Tests run under qemu-aarch64 (qemu-user); GoogleTest
# is the multiarch libgtest-dev:arm64 in /usr/lib/aarch64-linux-gnu.
#
#	cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(GLIMRA_AARCH64_SYSROOT /usr/aarch64-linux-gnu
	CACHE PATH "The cross sysroot holding the arm64 loader and libraries")
find_program(GLIMRA_QEMU_AARCH64 qemu-aarch64 REQUIRED)
# The arm64 loader is started by name rather than found through qemu's -L:
# -L lays the sysroot over every path the emulated program names, so its
# lib/ and bin/ would hide the host's /lib and /bin from the tests, which
# lay out roots that mirror them. Absolute paths, since the end-to-end tests
# run the same command inside their roots, which hold the host's /usr.
set(CMAKE_CROSSCOMPILING_EMULATOR
	${GLIMRA_QEMU_AARCH64}
	${GLIMRA_AARCH64_SYSROOT}/lib/ld-linux-aarch64.so.1
	--library-path ${GLIMRA_AARCH64_SYSROOT}/lib)

# Libraries and packages, GoogleTest among them, come from the arm64
# multiarch folders such as /usr/lib/aarch64-linux-gnu, never the host's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
