# Run by the install before it installs any file: notes in the build
# folder's install_folders.txt each of the install's folders (and their
# parents) that is not there yet, deepest first, so that the README's
# removal takes away those and never a folder that was there before, such
# as one another package made. Folders an earlier install noted stay noted
# while they are there. A staged install (DESTDIR, or CPack's) notes
# nothing, as nothing removes it by the list.
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
	return()
endif()
set(made)
if(EXISTS "${glimra_folders_list}")
	file(STRINGS "${glimra_folders_list}" noted)
	foreach(folder IN LISTS noted)
		if(IS_DIRECTORY "${folder}")
			list(APPEND made "${folder}")
		endif()
	endforeach()
endif()
foreach(folder IN LISTS glimra_install_folders)
	if(NOT IS_ABSOLUTE "${folder}")
		set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
	endif()
	# The root is always there, so the walk up ends.
	while(NOT IS_DIRECTORY "${folder}")
		list(APPEND made "${folder}")
		get_filename_component(folder "${folder}" DIRECTORY)
	endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
# A folder sorts after its parent, so the reverse order empties each
# before its parent.
list(SORT made ORDER DESCENDING)
list(JOIN made "\n" made)
if(made)
	string(APPEND made "\n")
endif()
file(WRITE "${glimra_folders_list}" "${made}")
