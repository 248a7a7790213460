// Fuzz target: the item reader and the list files. Any bytes, as "種類.txt" and as a kanji
// list: reading must end in a list or a numbered failure, and item by item the reader must
// reach the end of the file (54) within one read per byte.

#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_workspace.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/lists/item_reader.h"
#include "shared/lists/list_file.h"

using namespace mojitan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = fuzzing::asText(data, size);
    fuzzing::writeInput(u8"種類.txt", bytes);
    fuzzing::writeInput("list.txt", bytes);

    try {
        auto categories = readCategoryList();
        if (categories.size() > CATEGORY_CAPACITY) std::abort();
    } catch (const Failure&) {
    }
    closeAllFiles();
    try {
        auto kanji = readKanjiList("list");
        if (kanji.size() > KANJI_LIST_CAPACITY) std::abort();
    } catch (const Failure&) {
    }
    closeAllFiles();

    bool ended = false;
    try {
        openTextFile(LIST_FILE_NUMBER, categoryListPath());
        for (std::size_t read = 0; read <= size + 1; ++read) readItem(LIST_FILE_NUMBER);
    } catch (const Failure&) {
        ended = true;
    }
    closeAllFiles();
    if (!ended) std::abort();  // a read that does not move on
    return 0;
}
