# Cross build for 32- and 64-bit Linux with Debian's cross compilers
# (g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf, g++-i686-linux-gnu), named
# by their triple. Tests run under qemu-user (qemu-aarch64, qemu-arm,
# qemu-i386); GoogleTest is the multiarch libgtest-dev of that architecture
# (libgtest-dev:arm64, :armhf, :i386) in /usr/lib/<multiarch>.
#
#	cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/cross-linux.cmake \
#		-DGLIMRA_CROSS=arm-linux-gnueabihf
set(GLIMRA_CROSS "" CACHE STRING
	"The cross compiler's triple: aarch64-linux-gnu, arm-linux-gnueabihf or i686-linux-gnu")
# CMake's compiler checks build test programs with this file in other
# folders; they need the triple too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLIMRA_CROSS)

# Each triple's processor, multiarch folder, loader and emulator.
if(GLIMRA_CROSS STREQUAL "aarch64-linux-gnu")
	set(glimra_cross aarch64 aarch64-linux-gnu ld-linux-aarch64.so.1 qemu-aarch64)
elseif(GLIMRA_CROSS STREQUAL "arm-linux-gnueabihf")
	set(glimra_cross arm arm-linux-gnueabihf ld-linux-armhf.so.3 qemu-arm)
elseif(GLIMRA_CROSS STREQUAL "i686-linux-gnu")
	set(glimra_cross i686 i386-linux-gnu ld-linux.so.2 qemu-i386)
else()
	message(FATAL_ERROR "cross build: GLIMRA_CROSS is \"${GLIMRA_CROSS}\"; "
		"give aarch64-linux-gnu, arm-linux-gnueabihf or i686-linux-gnu")
endif()
list(GET glimra_cross 0 CMAKE_SYSTEM_PROCESSOR)
list(GET glimra_cross 1 CMAKE_LIBRARY_ARCHITECTURE)
list(GET glimra_cross 2 glimra_cross_loader)
list(GET glimra_cross 3 glimra_cross_qemu)
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${GLIMRA_CROSS}-gcc)
set(CMAKE_CXX_COMPILER ${GLIMRA_CROSS}-g++)

set(GLIMRA_CROSS_SYSROOT /usr/${GLIMRA_CROSS}
	CACHE PATH "The cross sysroot holding the loader and libraries")
find_program(GLIMRA_QEMU ${glimra_cross_qemu} REQUIRED)
# The loader is started by name rather than found through qemu's -L: -L
# lays the sysroot over every path the emulated program names, so its lib/
# and bin/ would hide the host's /lib and /bin from the tests, which lay out
# roots that mirror them. Absolute paths, since the end-to-end tests run the
# same command inside their roots, which hold the host's /usr.
set(CMAKE_CROSSCOMPILING_EMULATOR
	${GLIMRA_QEMU}
	${GLIMRA_CROSS_SYSROOT}/lib/${glimra_cross_loader}
	--library-path ${GLIMRA_CROSS_SYSROOT}/lib)

# Libraries and packages, GoogleTest among them, come from the multiarch
# folders named by CMAKE_LIBRARY_ARCHITECTURE above (such as
# /usr/lib/arm-linux-gnueabihf), never the host's.
