# The web pages' typeface: the curriculum's face cut down to the characters the pages can
# draw (web/typeface_characters.py), every glyph's outline, metrics and names as in the full
# face (tests/web/typeface_subset_test.cpp compares them): 2 MB instead of 22 MB. Made by the
# Linux build (the curriculum is made there), in build/web-typeface; make web packs it.
find_program(MOJITAN_PYFTSUBSET pyftsubset REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(MOJITAN_FULL_TYPEFACE "/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf" CACHE FILEPATH
    "The typeface file the curriculum was fitted to, whole")
set(web_typeface_dir ${CMAKE_BINARY_DIR}/web-typeface)
get_filename_component(web_typeface_name ${MOJITAN_FULL_TYPEFACE} NAME)
set(MOJITAN_WEB_TYPEFACE ${web_typeface_dir}/${web_typeface_name})
file(GLOB_RECURSE web_text_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/pupil/*.cpp ${PROJECT_SOURCE_DIR}/pupil/*.h
     ${PROJECT_SOURCE_DIR}/teacher/*.cpp ${PROJECT_SOURCE_DIR}/teacher/*.h
     ${PROJECT_SOURCE_DIR}/shared/*.cpp ${PROJECT_SOURCE_DIR}/shared/*.h)
add_custom_command(
  OUTPUT ${MOJITAN_WEB_TYPEFACE} ${web_typeface_dir}/characters.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_typeface_dir}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/web/typeface_characters.py ${web_typeface_dir}/characters.txt
          ${CMAKE_BINARY_DIR}/data ${PROJECT_SOURCE_DIR}/pupil ${PROJECT_SOURCE_DIR}/teacher ${PROJECT_SOURCE_DIR}/shared
  COMMAND ${MOJITAN_PYFTSUBSET} ${MOJITAN_FULL_TYPEFACE} --text-file=${web_typeface_dir}/characters.txt
          --output-file=${MOJITAN_WEB_TYPEFACE} "--name-IDs=*" "--name-languages=*" --name-legacy
          --notdef-outline "--layout-features=*" --no-hinting --glyph-names --legacy-kern
  DEPENDS ${PROJECT_SOURCE_DIR}/web/typeface_characters.py ${web_text_sources} ${MOJITAN_FULL_TYPEFACE}
          mojitan_curriculum_data
  COMMENT "The web pages' typeface: the characters they can draw")
add_custom_target(mojitan_web_typeface ALL DEPENDS ${MOJITAN_WEB_TYPEFACE})
