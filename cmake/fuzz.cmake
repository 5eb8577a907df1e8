# libFuzzer targets (fuzz/), built with clang in a folder of their own:
#
#	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ \
#		-DGLIMRA_FUZZ=ON -DBUILD_TESTING=OFF
#
# Every target of the build gets the sanitizers and coverage, so the core
# the fuzzers call is instrumented; fuzz/CMakeLists.txt adds the targets.
option(GLIMRA_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)
if(GLIMRA_FUZZ)
	if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
		message(FATAL_ERROR
			"GLIMRA_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
	endif()
	add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
		-fno-sanitize-recover=all -fno-omit-frame-pointer)
	add_link_options(-fsanitize=address,undefined)
endif()
