# The skip note (src/testing/skip_note.cc), a test tool that prints one
# line for each reason tests of a run skipped for, or nothing. ctest shows
# a skipped test only as "(Skipped)", and GoogleTest gives the reason only
# in the test's own output, which ctest keeps to itself. So each test
# writes GoogleTest's XML report into glimra_test_reports (the
# XML_OUTPUT_DIR of gtest_discover_tests), and the build folder's
# CTestCustom.cmake has ctest empty that folder before the tests
# (CTEST_CUSTOM_PRE_TEST) and run the note on it after them
# (CTEST_CUSTOM_POST_TEST), whose output it shows: the reasons reach its
# ordinary output. Included where glimra_tests is defined.
set(glimra_test_reports "${CMAKE_BINARY_DIR}/Testing/gtest-reports")
add_executable(skip_note src/testing/skip_note.cc)
target_link_libraries(skip_note PRIVATE glimra_test_tools glimra_warnings)
add_dependencies(glimra_tests skip_note)
set(skip_note_command "\"$<TARGET_FILE:skip_note>\"")
if(CMAKE_CROSSCOMPILING_EMULATOR)
	list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " skip_note_emulator)
	set(skip_note_command "${skip_note_emulator} ${skip_note_command}")
endif()
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/CTestCustom.cmake" CONTENT
"set(CTEST_CUSTOM_PRE_TEST [[\"${CMAKE_COMMAND}\" -E rm -rf \"${glimra_test_reports}\"]])
set(CTEST_CUSTOM_POST_TEST [[${skip_note_command} \"${glimra_test_reports}\"]])
")
