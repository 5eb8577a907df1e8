# Run by the package target (cmake -P) before cpack, and by CPack before it
# makes each package (cpack run by hand): the .deb's Depends comes from
# dpkg-shlibdeps, on the binaries that file finds, and without either CPack
# would stop with a message that names no package, or make a .deb with no
# Depends at all. Stop first, naming every package that is missing.
if(DEFINED CPACK_GENERATOR AND NOT CPACK_GENERATOR STREQUAL "DEB")
	return()
endif()

set(missing)
foreach(tool_package IN ITEMS "file:file" "dpkg-shlibdeps:dpkg-dev")
	string(REPLACE ":" ";" tool_package "${tool_package}")
	list(GET tool_package 0 tool)
	list(GET tool_package 1 package)
	find_program(found_${tool} ${tool})
	if(NOT found_${tool})
		list(APPEND missing "${package}")
	endif()
endforeach()
if(missing)
	list(JOIN missing " " missing)
	message(FATAL_ERROR "Making the .deb needs the programs file and "
		"dpkg-shlibdeps, which work out its Depends. Install the packages "
		"missing here (Debian and Ubuntu: apt-get install ${missing}), or "
		"make only the .tar.gz: cpack --config CPackBinaryConfig.cmake -G TGZ "
		"in the build folder.")
endif()
