# The skip note (src/testing/skip_note.cc), a test tool that prints why
# end-to-end tests skip here, or nothing. ctest shows a skipped test only
# as "(Skipped)"; it runs the commands of CTEST_CUSTOM_POST_TEST from the
# build folder's CTestCustom.cmake after the tests and shows what they
# print, so the reason reaches its ordinary output. Included where
# glimra_tests is defined.
add_executable(skip_note src/testing/skip_note.cc)
target_link_libraries(skip_note PRIVATE glimra_test_tools glimra_warnings)
add_dependencies(glimra_tests skip_note)
set(skip_note_command "$<TARGET_FILE:skip_note>")
if(CMAKE_CROSSCOMPILING_EMULATOR)
	list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " skip_note_emulator)
	set(skip_note_command "${skip_note_emulator} ${skip_note_command}")
endif()
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/CTestCustom.cmake"
	CONTENT "set(CTEST_CUSTOM_POST_TEST \"${skip_note_command}\")\n")
