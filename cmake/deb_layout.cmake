# Run by CPack on its staged install before it makes each package: gives
# the .deb Debian's layout, where the plain install tree differs from it.
# The man page is gzipped (-n, so the bytes do not depend on the time),
# the licence becomes share/doc/glimra/copyright beside a gzipped
# changelog, and the zsh completion moves to the folder Debian's zsh
# searches, vendor-completions; its site-functions is for /usr/local.
# Last, the modes that the builder's umask gave the folders and the files
# made here are set, so that the .deb is the same whoever makes it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
	return()
endif()

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(share "${root}/share")
set(doc "${share}/doc/${CPACK_PACKAGE_NAME}")

function(gzip_into source target)
	execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}"
		RESULT_VARIABLE status)
	if(NOT status EQUAL 0)
		message(FATAL_ERROR "deb_layout: gzip failed on ${source}")
	endif()
endfunction()

# CHANGELOG.md in the form Debian's tools read: one entry per "## VERSION"
# section, its "- " items as "  * ", dated SOURCE_DATE_EPOCH if set, else
# now.
function(debian_changelog source target)
	file(STRINGS "${source}" lines)
	string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
	set(trailer " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
	set(text)
	set(open FALSE)
	foreach(line IN LISTS lines)
		if(line MATCHES "^## ([^ ]+)")
			if(open)
				string(APPEND text "\n${trailer}\n")
			endif()
			string(APPEND text "${CPACK_PACKAGE_NAME} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
			set(open TRUE)
		elseif(open AND line MATCHES "^- (.*)")
			string(APPEND text "  * ${CMAKE_MATCH_1}\n")
		elseif(open AND line MATCHES "^ +(.*)")
			string(APPEND text "    ${CMAKE_MATCH_1}\n")
		elseif(open AND NOT line STREQUAL "")
			string(APPEND text "  ${line}\n")
		endif()
	endforeach()
	if(NOT open)
		message(FATAL_ERROR "deb_layout: no \"## VERSION\" section in ${source}")
	endif()
	file(WRITE "${target}" "${text}\n${trailer}")
endfunction()

file(GLOB pages "${share}/man/man1/*.1")
foreach(page IN LISTS pages)
	gzip_into("${page}" "${page}.gz")
	file(REMOVE "${page}")
endforeach()

file(MAKE_DIRECTORY "${doc}")
configure_file("${CPACK_GLIMRA_SOURCE_DIR}/LICENSE" "${doc}/copyright" COPYONLY)
debian_changelog("${CPACK_GLIMRA_SOURCE_DIR}/CHANGELOG.md" "${doc}/changelog")
gzip_into("${doc}/changelog" "${doc}/changelog.gz")
file(REMOVE "${doc}/changelog")

file(MAKE_DIRECTORY "${share}/zsh/vendor-completions")
file(RENAME "${share}/zsh/site-functions/_glimra"
	"${share}/zsh/vendor-completions/_glimra")
file(REMOVE_RECURSE "${share}/zsh/site-functions")

file(GLOB_RECURSE made LIST_DIRECTORIES false "${share}/man/*.gz" "${doc}/*")
file(CHMOD ${made} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD_RECURSE "${root}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
	OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
