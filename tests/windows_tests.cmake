# The tests the Windows build runs under wine (label "wine", through the toolchain's
# emulator): the same test sources as on Linux, for what the Windows programs share with the
# Linux ones, less the tests whose fixtures need what only Linux has (FIFOs, mount tables,
# fork, an X server, CUPS). The Windows platform's own cases are in tests/windows.
set(windows_test_label wine)

# The tests read the curriculum of the Linux build as <binary dir>/data, by a path wine
# understands (drive Z: is the root of the build machine).
if(MOJITAN_CURRICULUM_DATA AND NOT EXISTS ${CMAKE_BINARY_DIR}/data)
  file(CREATE_LINK ${MOJITAN_CURRICULUM_DATA} ${CMAKE_BINARY_DIR}/data SYMBOLIC)
endif()

mojitan_add_test(files_test
  SOURCES files/cp932_test.cpp files/numbers_test.cpp
  LIBS mojitan_files LABELS ${windows_test_label})
mojitan_add_test(lists_test
  SOURCES lists/item_reader_test.cpp lists/list_file_test.cpp
  LIBS mojitan_lists LABELS ${windows_test_label})
mojitan_add_test(records_test
  SOURCES records/result_record_test.cpp records/result_log_test.cpp
  LIBS mojitan_records LABELS ${windows_test_label})
mojitan_add_test(strokes_test
  SOURCES strokes/kanji_strokes_test.cpp strokes/paint_stroke_test.cpp
  LIBS mojitan_strokes LABELS ${windows_test_label})
mojitan_add_test(screen_input_test
  SOURCES screen_input/mouse_test.cpp screen_input/handler_test.cpp screen_input/time_test.cpp
          screen_input/text_grid_test.cpp screen_input/pacing_test.cpp screen_input/press_wait_test.cpp
          screen_input/picture_scaling_test.cpp
  LIBS mojitan_screen LABELS ${windows_test_label})
mojitan_add_test(screen_drawing_test
  SOURCES screen_drawing/golden_scene_test.cpp screen_drawing/golden_scene.cpp screen_drawing/surface_test.cpp
          screen_drawing/text_test.cpp screen_drawing/typeface_file_test.cpp
  LIBS mojitan_screen LABELS ${windows_test_label})
mojitan_add_test(pupil_unit_test SOURCES pupil/tracing_test.cpp LIBS mojitan_pupil LABELS ${windows_test_label})
target_include_directories(pupil_unit_test PRIVATE ${PROJECT_SOURCE_DIR})
mojitan_add_test(pupil_test
  SOURCES pupil/flows_test.cpp pupil/judging_test.cpp pupil/judging_flows_test.cpp pupil/screens_test.cpp
          pupil/drive_wait_test.cpp
  LIBS mojitan_pupil LABELS ${windows_test_label})
target_include_directories(pupil_test PRIVATE ${PROJECT_SOURCE_DIR})

# The CP932 table the Linux build compares with its own (tests/windows).
add_executable(cp932_table windows/cp932_table.cpp)
target_link_libraries(cp932_table PRIVATE mojitan_files)

# The version strings of the programs and the set-up as Windows reads them (tests/windows).
add_executable(version_strings windows/version_strings.cpp)
target_include_directories(version_strings PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(version_strings PRIVATE version)

# The Windows platform's own cases of the file layer.
mojitan_add_test(windows_files_test SOURCES windows/safe_open_windows_test.cpp
  LIBS mojitan_records LABELS ${windows_test_label})
add_test(NAME windows_folder_link_and_unc_share
         COMMAND ${PROJECT_SOURCE_DIR}/tests/windows/folder_link_fixture.sh
                 ${PROJECT_SOURCE_DIR}/setup/windows/wine_run.sh ${CMAKE_BINARY_DIR}/wine
                 $<TARGET_FILE:windows_files_test>)
set_tests_properties(windows_folder_link_and_unc_share PROPERTIES LABELS ${windows_test_label} TIMEOUT 300)

# One save, read or log line on drive Q per run, for the class share's tests (tests/smb).
add_executable(record_probe windows/record_probe.cpp)
target_link_libraries(record_probe PRIVATE mojitan_records)

# The teacher's printout on the spooler's default printer, for the Linux build's printing
# tests under wine (tests/windows).
add_executable(wine_table_job windows/wine_table_job.cpp)
target_link_libraries(wine_table_job PRIVATE mojitan_teacher)
mojitan_add_test(windows_documents_test SOURCES windows/document_file_windows_test.cpp
  LIBS mojitan_pages LABELS ${windows_test_label})

# The teacher program's scripted whole flows and its printout page.
mojitan_add_test(teacher_test SOURCES teacher/flow_test.cpp teacher/printout_test.cpp
  LIBS mojitan_teacher LABELS ${windows_test_label})
target_include_directories(teacher_test PRIVATE ${PROJECT_SOURCE_DIR})

# This PC's settings where Windows keeps them, and drive roots of Windows' own forms.
mojitan_add_test(windows_settings_test SOURCES windows/settings_windows_test.cpp
  LIBS mojitan_settings LABELS ${windows_test_label})
# A settings file in code page 932, as on Japanese Windows (wine takes its code page from the
# locale LC_ALL names, installed on the machine or not).
mojitan_add_test(windows_settings_code_page_test SOURCES windows/settings_code_page_test.cpp
  LIBS mojitan_settings LABELS ${windows_test_label} ENVIRONMENT LC_ALL=ja_JP.UTF-8)
