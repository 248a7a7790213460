/*
 * Reads a list file whole into memory, with the category and kanji lists as two uses of one loop
 * that differ in path and capacity. The loop takes items from the numbered text file until an
 * empty one.
 */
#include "shared/lists/list_file.h"

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/lists/item_reader.h"

namespace mojitan {

namespace {

// Files are open for one operation only; a failed reading leaves nothing open behind it.
struct CloseFilesOnExit {
    ~CloseFilesOnExit() { closeAllFiles(); }
};

} // namespace

const std::string& categoryListPath() {
    static const std::string path = "種類.txt"_sj;
    return path;
}

std::string kanjiListPath(std::string_view categoryName, std::source_location step) {
    checkNameStaysInFolder(categoryName, step);
    return std::string(categoryName) + ".txt";
}

std::vector<std::string> readList(std::string_view cp932Path, int capacity, std::source_location step) {
    // Declared before the open, so its destructor runs on a normal return and on an exception
    // alike.
    CloseFilesOnExit closeFiles;
    openTextFile(LIST_FILE_NUMBER, cp932Path, step);
    std::vector<std::string> entries;
    for (;;) {
        std::string item = readItem(LIST_FILE_NUMBER, step);
        // A blank line ends the list, and so do two commas in a row: "a,,b" yields only "a".
        if (item.empty()) break;
        // Tested after the empty item, so exactly 30 categories followed by an empty item still
        // pass.
        if (static_cast<int>(entries.size()) == capacity)
            fail(FailureCode::INDEX_OUT_OF_RANGE, step, "list longer than " + std::to_string(capacity) + " entries");
        entries.push_back(std::move(item));
    }
    return entries;
}

std::vector<std::string> readCategoryList(std::source_location step) {
    return readList(categoryListPath(), CATEGORY_CAPACITY, step);
}

std::vector<std::string> readKanjiList(std::string_view categoryName, std::source_location step) {
    return readList(kanjiListPath(categoryName, step), KANJI_LIST_CAPACITY, step);
}

} // namespace mojitan
