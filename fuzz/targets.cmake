# libFuzzer targets, one per reader of outside bytes; see README.md.
# Included by cmake/fuzz.cmake once the core library is defined.
foreach(name first_line meminfo model options os_release)
	add_executable(fuzz_${name} ${CMAKE_CURRENT_LIST_DIR}/${name}_fuzz.cc)
	target_link_libraries(fuzz_${name} PRIVATE glimra_core)
	target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endforeach()
