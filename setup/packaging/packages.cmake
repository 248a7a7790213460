# The four Debian packages, one per install component, made by CPack's DEB generator
# (`make package` → build/packages/):
#   mojitan-data     component data     the curriculum (Architecture: all)
#   mojitan          component pupil    the pupil program, its launcher, menu entry, conffile
#   mojitan-teacher  component teacher  the teacher's programs, launchers and menu entries
#   mojitan-server   component server   the class server, its settings, systemd unit and account,
#                                       and the web build it serves (make web: build/web)
# A program installed with COMPONENT teacher joins mojitan-teacher without anything here.
# The version is the project's; the programs' library dependencies come from dpkg-shlibdeps.

set(MOJITAN_MAINTAINER "Mojitan developers <mojitan@example.org>" CACHE STRING
    "Maintainer field of the Debian packages (name <address>)")

set(packaging ${PROJECT_SOURCE_DIR}/setup/packaging)
set(package_docs ${CMAKE_BINARY_DIR}/package-docs)

# /usr/share/doc/<package>: copyright and changelog.gz, as Debian policy wants them.
configure_file(${packaging}/changelog.in ${package_docs}/changelog @ONLY)
file(MAKE_DIRECTORY ${package_docs}/gz)
execute_process(COMMAND gzip -9nc ${package_docs}/changelog
                OUTPUT_FILE ${package_docs}/gz/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
set(doc_packages mojitan mojitan-teacher mojitan-data mojitan-server)
set(doc_components pupil teacher data server)
foreach(package component IN ZIP_LISTS doc_packages doc_components)
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${package_docs}/gz/changelog.gz DESTINATION ${doc} COMPONENT ${component})
  if(NOT component STREQUAL "data")  # its copyright file is made from the data's sources
    install(FILES ${packaging}/copyright DESTINATION ${doc} COMPONENT ${component})
  endif()
endforeach()
if(TARGET mojitan_curriculum_data)
  add_custom_command(
    OUTPUT ${package_docs}/data/copyright
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${packaging}/data-copyright.in
            -DKANJIVG_COPYING=${MOJITAN_KANJIVG_DIR}/COPYING
            -DEDRDG_COPYRIGHT=/usr/share/doc/kanjidic-xml/copyright
            -DOUTPUT=${package_docs}/data/copyright -P ${packaging}/data_copyright.cmake
    DEPENDS ${packaging}/data-copyright.in ${packaging}/data_copyright.cmake
    COMMENT "The copyright file of mojitan-data"
    VERBATIM)
  add_custom_target(mojitan_data_copyright ALL DEPENDS ${package_docs}/data/copyright)
  add_dependencies(mojitan_installed mojitan_data_copyright)
  install(FILES ${package_docs}/data/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/mojitan-data COMPONENT data)
  # The lists and stroke files are the programs' data, not documentation, whatever their name.
  install(FILES ${packaging}/mojitan-data.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME mojitan-data COMPONENT data)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mojitan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MOJITAN_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${packaging}/strip_comments.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL data pupil teacher server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE mojitan)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_DATA_PACKAGE_NAME mojitan-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_DESCRIPTION "kanji stroke-order trainer - curriculum
The 1,026 kanji of Japanese elementary school for Mojitan, by school year: the
stroke points of every kanji, an example word with its reading, the kanji lists
and the pictures of the pupil program's set-up screens.")

set(CPACK_DEBIAN_PUPIL_PACKAGE_NAME mojitan)
set(CPACK_DEBIAN_PUPIL_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PUPIL_PACKAGE_DEPENDS "mojitan-data (= ${PROJECT_VERSION}), fonts-klee")
set(CPACK_DEBIAN_PUPIL_PACKAGE_CONTROL_EXTRA ${packaging}/conffiles)
set(CPACK_DEBIAN_PUPIL_DESCRIPTION "kanji stroke-order trainer for school computer rooms - pupil program
Pupils trace each stroke of a big model kanji with the mouse, in order; every
press and release is judged at once and a wrong stroke is repeated. In the test
mode each finished kanji is recorded on the class share, where the teacher's
program (package mojitan-teacher) shows it.")

set(CPACK_DEBIAN_TEACHER_PACKAGE_NAME mojitan-teacher)
set(CPACK_DEBIAN_TEACHER_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TEACHER_PACKAGE_DEPENDS "mojitan-data (= ${PROJECT_VERSION}), fonts-klee")
set(CPACK_DEBIAN_TEACHER_DESCRIPTION "kanji stroke-order trainer for school computer rooms - teacher program
The teacher's view of the class: a live table of which pupil got which
stroke of a kanji wrong, read from the class share on every click, the
correct stroke order stroke by stroke, and the table printed on the
default printer; mojitan-print, the practice sheets of a category or one
kanji (printed or saved as PDF, from its window or the command line); and
mojitan-report, the command that prints the lesson report of the pupils'
test logs.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME mojitan-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "mojitan-data (= ${PROJECT_VERSION}), fonts-klee, adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/setup/server/conffiles;${PROJECT_SOURCE_DIR}/setup/server/postinst;${PROJECT_SOURCE_DIR}/setup/server/prerm;${PROJECT_SOURCE_DIR}/setup/server/postrm")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "kanji stroke-order trainer for school computer rooms - class server
The class share for the pupils' Chromebooks and iPads: a server on the
school's network that serves the Mojitan pages and writes each pupil's
result record and lesson log line into the class's folder, the very files
the native pupil and teacher programs read, and gives the teacher's page
the class's results. One key per class for the pupils and one for the
teacher, HTTPS with the school's certificate, a systemd service under its
own account that writes nothing but the class share.")

include(CPack)
