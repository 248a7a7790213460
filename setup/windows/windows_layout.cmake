# The Windows programs as they are installed: each with its icon, manifest and version
# resource, and the folder ${CMAKE_BINARY_DIR}/Mojitan laid out as the installer puts it on a PC:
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

# A text as a wide string of a resource script, between its quotes: every character outside
# ASCII as \xHHHH (windres reads the script byte by byte, and a UTF-8 character in L"..."
# became one wide character per byte whatever --codepage said; Windows' version API reads
# UTF-16). windres takes at most four hex digits after \x, so a letter may follow.
function(resource_wide_text out text)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" length)
  set(result "")
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    math(EXPR lead "0x${byte}")
    math(EXPR i "${i} + 2")
    if(lead LESS 128)
      string(ASCII ${lead} character)
      if(character STREQUAL "\"")
        set(character "\"\"")
      elseif(character STREQUAL "\\")
        set(character "\\\\")
      endif()
      string(APPEND result "${character}")
      continue()
    elseif(lead GREATER_EQUAL 240 OR lead LESS 192)
      message(FATAL_ERROR "resource_wide_text: '${text}' is not UTF-8 of the Basic Multilingual Plane")
    endif()
    if(lead GREATER_EQUAL 224)
      set(trail_count 2)
      math(EXPR code "${lead} & 15")
    else()
      set(trail_count 1)
      math(EXPR code "${lead} & 31")
    endif()
    foreach(t RANGE 1 ${trail_count})
      string(SUBSTRING "${hex}" ${i} 2 byte)
      math(EXPR i "${i} + 2")
      math(EXPR code "(${code} << 6) | (0x${byte} & 63)")
    endforeach()
    math(EXPR code "${code} + 65536" OUTPUT_FORMAT HEXADECIMAL)  # 0x1HHHH: four digits after the 1
    string(SUBSTRING "${code}" 3 4 digits)
    string(APPEND result "\\x${digits}")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
resource_wide_text(PRODUCT_NAME "もじたん Mojitan")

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
  resource_wide_text(PROGRAM_DESCRIPTION "${${program}_description}")
  set(PROGRAM_ICON ${ico})
  set(PROGRAM_MANIFEST ${resource_dir}/${program}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/setup/windows/program.manifest.in ${PROGRAM_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/setup/windows/program.rc.in ${resource_dir}/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${resource_dir}/${program}.rc)
  set_source_files_properties(${resource_dir}/${program}.rc PROPERTIES OBJECT_DEPENDS "${ico};${PROGRAM_MANIFEST}")
  add_dependencies(${program} icon_${icon_name})
endforeach()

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
