# The Windows programs as they are installed: each with its icon and version resource, and the
# folder ${CMAKE_BINARY_DIR}/Mojitan laid out as the installer puts it on a PC:
#
#   Mojitan\mojitan.exe, mojitan-teacher.exe, mojitan-print.exe, mojitan-report.exe
#   Mojitan\curriculum\      the curriculum (種類.txt, the kanji lists, 漢字データ\, pa1.bmp …)
#   Mojitan\fonts\           the typeface the curriculum was fitted to, with its licence
#   Mojitan\licenses\        the licences of the programs, the curriculum and what is linked in
#
# The curriculum is made on the build machine (the generator runs there): MOJITAN_CURRICULUM_DATA
# names the folder a Linux build made (build/data).

set(MOJITAN_CURRICULUM_DATA "" CACHE PATH "The curriculum folder of a Linux build (build/data)")
set(MOJITAN_TYPEFACE_FILE "/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf" CACHE FILEPATH
    "The typeface file the curriculum was fitted to, shipped in fonts\\")
set(MOJITAN_TYPEFACE_LICENCE "/usr/share/doc/fonts-klee/copyright" CACHE FILEPATH "Its licence")

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)

set(MOJITAN_LAYOUT_DIR ${CMAKE_BINARY_DIR}/Mojitan)
set(resource_dir ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${resource_dir})

# What each program's version resource says of it.
set(mojitan_description "もじたん（児童用）")
set(mojitan-teacher_description "もじたん（先生用）")
set(mojitan-print_description "もじたん（プリント）")
set(mojitan-report_description "もじたん（授業のまとめ）")
set(mojitan_icon mojitan)
set(mojitan-teacher_icon mojitan-teacher)
set(mojitan-print_icon mojitan-print)
set(mojitan-report_icon mojitan-teacher)

set(layout_programs)
foreach(program IN ITEMS mojitan mojitan-teacher mojitan-print mojitan-report)
  if(NOT TARGET ${program})
    continue()
  endif()
  list(APPEND layout_programs ${program})
  set(icon_name ${${program}_icon})
  set(ico ${resource_dir}/${icon_name}.ico)
  if(NOT TARGET icon_${icon_name})
    set(svg ${PROJECT_SOURCE_DIR}/setup/install/${icon_name}.svg)
    set(pngs)
    foreach(size IN ITEMS 16 24 32 48 256)
      list(APPEND pngs ${resource_dir}/${icon_name}-${size}.png)
    endforeach()
    add_custom_command(OUTPUT ${ico}
      COMMAND ${RSVG_CONVERT} -w 16 -h 16 -o ${resource_dir}/${icon_name}-16.png ${svg}
      COMMAND ${RSVG_CONVERT} -w 24 -h 24 -o ${resource_dir}/${icon_name}-24.png ${svg}
      COMMAND ${RSVG_CONVERT} -w 32 -h 32 -o ${resource_dir}/${icon_name}-32.png ${svg}
      COMMAND ${RSVG_CONVERT} -w 48 -h 48 -o ${resource_dir}/${icon_name}-48.png ${svg}
      COMMAND ${RSVG_CONVERT} -w 256 -h 256 -o ${resource_dir}/${icon_name}-256.png ${svg}
      COMMAND ${ICOTOOL} -c -o ${ico} ${pngs}
      DEPENDS ${svg} VERBATIM)
    add_custom_target(icon_${icon_name} DEPENDS ${ico})
  endif()
  set(PROGRAM_NAME ${program})
  set(PROGRAM_DESCRIPTION ${${program}_description})
  set(PROGRAM_ICON ${ico})
  configure_file(${PROJECT_SOURCE_DIR}/setup/windows/program.rc.in ${resource_dir}/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${resource_dir}/${program}.rc)
  set_source_files_properties(${resource_dir}/${program}.rc PROPERTIES OBJECT_DEPENDS ${ico})
  add_dependencies(${program} icon_${icon_name})
endforeach()
# windres reads the resource scripts as UTF-8.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} --codepage=65001")

# The installed folder, made anew each time so nothing stale stays in it.
set(layout_files)
foreach(program IN LISTS layout_programs)
  list(APPEND layout_files $<TARGET_FILE:${program}>)
endforeach()
add_custom_target(windows_layout ALL
  COMMAND ${CMAKE_COMMAND}
    -DLAYOUT=${MOJITAN_LAYOUT_DIR}
    "-DPROGRAMS=${layout_files}"
    -DCURRICULUM=${MOJITAN_CURRICULUM_DATA}
    -DTYPEFACE=${MOJITAN_TYPEFACE_FILE}
    -DTYPEFACE_LICENCE=${MOJITAN_TYPEFACE_LICENCE}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DDEPENDENCY_LICENCES=${MOJITAN_WINDOWS_DEPS}/share/licenses
    -P ${PROJECT_SOURCE_DIR}/setup/windows/lay_out.cmake
  DEPENDS ${layout_programs}
  COMMENT "Laying out ${MOJITAN_LAYOUT_DIR}"
  VERBATIM)
