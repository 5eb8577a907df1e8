# Run by CPack after it makes each package: remakes the .tar.gz from the
# staged install tree, with the licence added as share/doc/glimra/LICENSE.
# CPack's own tarball records the builder's user and group, the folders'
# modes as the umask left them and the names in the file system's order,
# so it differed by who made it; cmake/tar_gz.sh gives the same bytes to
# anyone, dated SOURCE_DATE_EPOCH where that is set.
if(NOT CPACK_GENERATOR STREQUAL "TGZ")
	return()
endif()

set(tree "${CPACK_TEMPORARY_DIRECTORY}")
configure_file("${CPACK_GLIMRA_SOURCE_DIR}/LICENSE"
	"${tree}/share/doc/${CPACK_PACKAGE_NAME}/LICENSE" COPYONLY)
set(mtime)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
	set(mtime --mtime "$ENV{SOURCE_DATE_EPOCH}")
endif()
get_filename_component(from "${tree}" DIRECTORY)
get_filename_component(name "${tree}" NAME)
execute_process(COMMAND bash "${CPACK_GLIMRA_SOURCE_DIR}/cmake/tar_gz.sh"
		--from "${from}" --name "${name}" --out "${CPACK_PACKAGE_FILES}"
		${mtime}
	RESULT_VARIABLE status)
if(NOT status EQUAL 0)
	message(FATAL_ERROR "tgz_remake: cmake/tar_gz.sh failed on ${tree}")
endif()
