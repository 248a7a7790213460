# Lays out the installed folder of the Windows programs (see windows_layout.cmake), from
# nothing each time: a file dropped from the build must not linger in what is shipped.
foreach(variable IN ITEMS LAYOUT PROGRAMS CURRICULUM TYPEFACE TYPEFACE_LICENCE SOURCE_DIR)
  if(NOT ${variable})
    message(FATAL_ERROR "lay_out.cmake: ${variable} is not set")
  endif()
endforeach()
if(NOT EXISTS "${CURRICULUM}/種類.txt")
  message(FATAL_ERROR "no curriculum in ${CURRICULUM} (MOJITAN_CURRICULUM_DATA: build the Linux programs first)")
endif()

file(REMOVE_RECURSE "${LAYOUT}")
file(MAKE_DIRECTORY "${LAYOUT}/curriculum" "${LAYOUT}/fonts" "${LAYOUT}/licenses")
file(COPY ${PROGRAMS} DESTINATION "${LAYOUT}")
file(COPY "${CURRICULUM}/" DESTINATION "${LAYOUT}/curriculum")
file(COPY "${TYPEFACE}" DESTINATION "${LAYOUT}/fonts")
get_filename_component(typeface_name "${TYPEFACE}" NAME_WE)
configure_file("${TYPEFACE_LICENCE}" "${LAYOUT}/fonts/${typeface_name}-LICENSE.txt" COPYONLY)

# The licences: the programs', the curriculum's sources', and each library linked into them.
if(EXISTS "${SOURCE_DIR}/LICENSE")
  configure_file("${SOURCE_DIR}/LICENSE" "${LAYOUT}/licenses/Mojitan.txt" COPYONLY)
endif()
if(EXISTS "${CURRICULUM}/ATTRIBUTION.txt")
  configure_file("${CURRICULUM}/ATTRIBUTION.txt" "${LAYOUT}/licenses/curriculum.txt" COPYONLY)
endif()
if(DEPENDENCY_LICENCES AND IS_DIRECTORY "${DEPENDENCY_LICENCES}")
  file(COPY "${DEPENDENCY_LICENCES}/" DESTINATION "${LAYOUT}/licenses")
endif()
