# The fault launcher (src/testing/fault_launcher.cc), a test tool that runs a
# program with chosen system calls failing; the end-to-end tests copy it
# into their throwaway roots. Included where glimra_tests is defined.
add_executable(fault_launcher src/testing/fault_launcher.cc)
target_link_libraries(fault_launcher PRIVATE glimra_warnings)
add_dependencies(glimra_tests fault_launcher)
target_compile_definitions(glimra_tests PRIVATE
	GLIMRA_FAULT_LAUNCHER="$<TARGET_FILE:fault_launcher>")
