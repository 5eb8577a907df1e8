# AddressSanitizer and UndefinedBehaviorSanitizer for every target, the
# program, its tests and the test tools alike; the first report ends the
# run, so CI cannot miss it. Use a build folder of its own:
#
#	cmake -S . -B build-asan -DGLIMRA_SANITIZE=ON
option(GLIMRA_SANITIZE "Build everything with ASan and UBSan, no recovery" OFF)
if(GLIMRA_SANITIZE)
	add_compile_options(-fsanitize=address,undefined
		-fno-sanitize-recover=all -fno-omit-frame-pointer)
	add_link_options(-fsanitize=address,undefined)
endif()
