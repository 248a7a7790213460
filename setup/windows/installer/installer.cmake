# The Windows set-up, ${CMAKE_BINARY_DIR}/mojitan-setup-<version>.exe, made by NSIS from the
# laid-out folder (windows_layout.cmake): `cmake --build <windows build> --target
# windows_installer` (make windows-installer). It takes all four programs; make_installer.cmake
# stops with their names when one is missing.
find_program(MAKENSIS makensis)
set(MOJITAN_INSTALLER ${CMAKE_BINARY_DIR}/mojitan-setup-${PROJECT_VERSION}.exe)
add_custom_target(windows_installer
  COMMAND ${CMAKE_COMMAND}
    -DMAKENSIS=${MAKENSIS}
    -DLAYOUT=${MOJITAN_LAYOUT_DIR}
    -DOUTPUT=${MOJITAN_INSTALLER}
    -DVERSION=${PROJECT_VERSION}
    -DWORK=${CMAKE_BINARY_DIR}/installer
    -DICON=${CMAKE_BINARY_DIR}/resources/mojitan.ico
    -P ${PROJECT_SOURCE_DIR}/setup/windows/installer/make_installer.cmake
  BYPRODUCTS ${MOJITAN_INSTALLER}
  COMMENT "Making ${MOJITAN_INSTALLER}"
  VERBATIM)
add_dependencies(windows_installer windows_layout)
