# The web build's own tests: the shared layers' unit tests built with emscripten and run under
# node (the platform's C library, its in-memory files, the CP932 tables, the BMP reader), where
# their fixtures allow. Those needing fork, FIFOs, setuid, links the page's files lack, or a
# real window are left to the Linux build (tests/web runs the browser sessions there).
add_link_options(-sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sTOTAL_STACK=1048576)
mojitan_add_test(web_files_test
  SOURCES files/cp932_test.cpp files/numbers_test.cpp files/paths_test.cpp
  LIBS mojitan_files LABELS unit)
mojitan_add_test(web_lists_test SOURCES lists/item_reader_test.cpp lists/list_file_test.cpp LIBS mojitan_lists LABELS unit)
