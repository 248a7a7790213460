# The pages the browser tests of the Linux build load besides the pupil's (make web lays
# them out in build/web-test/site; they are no part of the site the class server serves):
#   golden_scene.html   the golden scene drawn by the web build on the page's canvas
set(MOJITAN_WEB_TEST_SITE ${CMAKE_BINARY_DIR}/test-site CACHE PATH "The folder the test pages are laid out in")
set(MOJITAN_TYPEFACE_FILE "/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf" CACHE FILEPATH
    "The typeface file the pages draw with (make web: the Linux build's subset, build/web-typeface)")
get_filename_component(typeface_name ${MOJITAN_TYPEFACE_FILE} NAME)
add_executable(golden_scene_page web/golden_scene_page.cpp screen_drawing/golden_scene.cpp)
target_include_directories(golden_scene_page PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(golden_scene_page PRIVATE mojitan_screen)
set_target_properties(golden_scene_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MOJITAN_WEB_TEST_SITE} SUFFIX .js)
# As the pages' programs are linked (web/CMakeLists.txt), with the pages' typeface in /fonts.
target_link_options(golden_scene_page PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sINVOKE_RUN=0 "-sEXPORTED_RUNTIME_METHODS=[FS,ENV,callMain]"
  -sFORCE_FILESYSTEM=1 "SHELL:--preload-file ${MOJITAN_TYPEFACE_FILE}@/fonts/${typeface_name}")
set_property(TARGET golden_scene_page APPEND PROPERTY LINK_DEPENDS ${MOJITAN_TYPEFACE_FILE})
set(test_site_files)
foreach(file IN ITEMS ${PROJECT_SOURCE_DIR}/web/page.js ${PROJECT_SOURCE_DIR}/web/page.css
                      ${CMAKE_CURRENT_SOURCE_DIR}/web/golden_scene.html)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${MOJITAN_WEB_TEST_SITE}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${MOJITAN_WEB_TEST_SITE}/${name} DEPENDS ${file})
  list(APPEND test_site_files ${MOJITAN_WEB_TEST_SITE}/${name})
endforeach()
add_custom_target(web_test_site ALL DEPENDS ${test_site_files} golden_scene_page)

# The web build's own tests: the shared layers' unit tests built with emscripten and run under
# node (the platform's C library, its in-memory files, the CP932 tables, the BMP reader), where
# their fixtures allow. Those needing fork, FIFOs, setuid, links the page's files lack, or a
# real window are left to the Linux build (tests/web runs the browser sessions there).
add_link_options(-sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sTOTAL_STACK=1048576)
mojitan_add_test(web_files_test
  SOURCES files/cp932_test.cpp files/numbers_test.cpp files/paths_test.cpp
  LIBS mojitan_files LABELS unit)
mojitan_add_test(web_lists_test SOURCES lists/item_reader_test.cpp lists/list_file_test.cpp LIBS mojitan_lists LABELS unit)
