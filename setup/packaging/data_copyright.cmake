# Writes the copyright file of mojitan-data: data-copyright.in with the full texts of the
# two data licences, taken from the sources the curriculum was made from (the KanjiVG
# package's COPYING, the EDRDG licence statement of Debian's kanjidic-xml package).
#   cmake -DTEMPLATE=… -DKANJIVG_COPYING=… -DEDRDG_COPYRIGHT=… -DOUTPUT=… -P data_copyright.cmake

# A licence text as the body of a copyright-format paragraph: every line indented by one
# blank, empty lines as " .".
function(as_paragraph_body file out)
  file(STRINGS "${file}" lines ENCODING UTF-8)
  set(body "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" stripped)
    if(stripped STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" body "${body}")
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

foreach(input IN ITEMS TEMPLATE KANJIVG_COPYING EDRDG_COPYRIGHT)
  if(NOT EXISTS "${${input}}")
    message(FATAL_ERROR "data_copyright: ${input} ${${input}} is missing")
  endif()
endforeach()

# Debian's file holds the EDRDG statement after its own packaging notes.
file(READ "${EDRDG_COPYRIGHT}" edrdg)
string(FIND "${edrdg}" "MONASH UNIVERSITY" start)
if(start LESS 0)
  message(FATAL_ERROR "data_copyright: no EDRDG licence statement in ${EDRDG_COPYRIGHT}")
endif()
string(SUBSTRING "${edrdg}" ${start} -1 edrdg)
file(WRITE "${OUTPUT}.edrdg" "${edrdg}")

as_paragraph_body("${KANJIVG_COPYING}" KANJIVG_LICENCE)
as_paragraph_body("${OUTPUT}.edrdg" EDRDG_LICENCE)
file(REMOVE "${OUTPUT}.edrdg")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
