# How glimra is installed and shipped, beside the program's own install
# rules: the shell completions, the source release (the dist target) and
# the binary packages (CPack's package target).

# The completions offer after -d the names of the profile table in
# src/snapshot/profiles.cc, read from it here so the two cannot drift, and
# read again whenever it changes. A row the pattern cannot read stops the
# configure rather than leave a name out.
set(glimra_profiles_file "${PROJECT_SOURCE_DIR}/src/snapshot/profiles.cc")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
	"${glimra_profiles_file}")
file(READ "${glimra_profiles_file}" glimra_profiles)
set(glimra_rules_start "profile_rule rules[] = {\n")
string(FIND "${glimra_profiles}" "${glimra_rules_start}" glimra_start)
if(glimra_start EQUAL -1)
	message(FATAL_ERROR "no profile table (rules[]) in ${glimra_profiles_file}")
endif()
string(LENGTH "${glimra_rules_start}" glimra_length)
math(EXPR glimra_start "${glimra_start} + ${glimra_length}")
string(SUBSTRING "${glimra_profiles}" ${glimra_start} -1 glimra_rules)
string(FIND "${glimra_rules}" "\n};" glimra_end)
string(SUBSTRING "${glimra_rules}" 0 ${glimra_end} glimra_rules)
# The colours hold the semicolons and brackets that a CMake list reads as
# its own: take them out before the rows become a list.
string(REGEX REPLACE "[][;]" "_" glimra_rules "${glimra_rules}")
string(REPLACE "\n" ";" glimra_rule_lines "${glimra_rules}")
set(GLIMRA_PROFILE_NAMES)
foreach(line IN LISTS glimra_rule_lines)
	if(line MATCHES "^[ \t]*(//.*)?$")
		continue()
	endif()
	if(NOT line MATCHES "^[ \t]*{ \"([A-Za-z0-9]+)\",")
		message(FATAL_ERROR "cannot read a profile name from this row of "
			"${glimra_profiles_file}:\n${line}")
	endif()
	list(APPEND GLIMRA_PROFILE_NAMES "${CMAKE_MATCH_1}")
endforeach()
# The last profile matches no text: it is the kernel's own name, Linux.
list(APPEND GLIMRA_PROFILE_NAMES Linux)
list(JOIN GLIMRA_PROFILE_NAMES " " GLIMRA_PROFILE_NAMES)

set(glimra_completions "${PROJECT_BINARY_DIR}/completions")
configure_file(completions/glimra.bash.in "${glimra_completions}/glimra" @ONLY)
configure_file(completions/_glimra.in "${glimra_completions}/_glimra" @ONLY)
configure_file(completions/glimra.fish.in "${glimra_completions}/glimra.fish"
	@ONLY)
# Where each shell looks under its own prefix when nothing is configured
# (glimra_completion_folders, in that order: bash, zsh, fish).
set(glimra_completion_files glimra _glimra glimra.fish)
foreach(file folder IN ZIP_LISTS glimra_completion_files
		glimra_completion_folders)
	install(FILES "${glimra_completions}/${file}" DESTINATION ${folder})
endforeach()

# The source release: cmake --build BUILD --target dist writes
# glimra-VERSION.tar.gz and its .sha256 into BUILD, from the last commit.
add_custom_target(dist
	COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/dist.sh"
		--source "${PROJECT_SOURCE_DIR}"
		--name "${PROJECT_NAME}-${PROJECT_VERSION}"
		--out "${PROJECT_BINARY_DIR}"
	COMMENT "Making the source release from the last commit"
	VERBATIM)

# The binary packages: cmake --build BUILD --target package writes a
# .tar.gz of the install tree and a .deb into BUILD. The .deb installs
# under /usr (CPack's default for it) and takes Debian's layout from
# cmake/deb_layout.cmake; its Depends comes from the binary's needs.
# CPack's own package target would check the .deb's tools only once the
# .tar.gz was made, and its errors would follow the check's message, so
# the configuration takes another name, for which CMake makes no target,
# and the target below checks first and runs cpack only after.
set(CPACK_OUTPUT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackBinaryConfig.cmake")
# A folder configured before holds the old name, which brings CPack's
# own target back.
file(REMOVE "${PROJECT_BINARY_DIR}/CPackConfig.cmake")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_VENDOR "The glimra authors")
set(CPACK_PACKAGE_CONTACT "The glimra authors <glimra@example.org>"
	CACHE STRING "Maintainer named in the packages")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
	"one-screen system summary beside a distribution logo")
# Debian's control file wants the lines of the long description short.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
	"glimra prints a coloured text-art emblem of the distribution and,"
	"beside it, fourteen rows: os, kernel, user, uptime, architecture,"
	"shell, package count, memory, device model, host name, AVG, a spacer,"
	"group and six colour swatches. It is made to run at every new shell,"
	"on Android in Termux and on Linux, and needs nothing but the C library.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_FILE_NAME
	"${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GLIMRA_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/deb_tools.cmake"
	"${PROJECT_SOURCE_DIR}/cmake/deb_layout.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/tgz_remake.cmake"
	"${PROJECT_SOURCE_DIR}/cmake/deb_modes.cmake")
# The source release is the dist target's; CPack's own would take in the
# build folders and .git.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/")
include(CPack)
add_custom_target(package
	COMMAND "${CMAKE_COMMAND}" -P "${PROJECT_SOURCE_DIR}/cmake/deb_tools.cmake"
	COMMAND "${CMAKE_CPACK_COMMAND}" --config "${CPACK_OUTPUT_CONFIG_FILE}"
	WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
	VERBATIM)
add_dependencies(package glimra)
