# Run by CPack after it makes each package: gives the .deb's ar members
# mode 644 (cmake/ar_modes.sh), so that it is the same whatever the
# builder's umask.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
	return()
endif()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
	execute_process(COMMAND bash "${CPACK_GLIMRA_SOURCE_DIR}/cmake/ar_modes.sh"
			"${deb}"
		RESULT_VARIABLE status)
	if(NOT status EQUAL 0)
		message(FATAL_ERROR "deb_modes: cmake/ar_modes.sh failed on ${deb}")
	endif()
endforeach()
