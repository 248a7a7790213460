#pragma once
// The category list "種類.txt" and the kanji list of each category: items up to the first
// empty one, into a table of fixed capacity.

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace mojitan {

constexpr int CATEGORY_CAPACITY = 30;
constexpr int KANJI_LIST_CAPACITY = 200;
constexpr int LIST_FILE_NUMBER = 1;

// "種類.txt" in CP932.
const std::string& categoryListPath();
// The kanji list of a category: the name followed by ".txt". Fails with 55 for a name that
// would leave the folder.
std::string kanjiListPath(std::string_view categoryName,
                          std::source_location step = std::source_location::current());

// Opens the file, reads entries until the first empty item, closes. The entry after
// `capacity` fails with 9; the end of the file before the empty item fails with 54.
std::vector<std::string> readList(std::string_view cp932Path, int capacity,
                                  std::source_location step = std::source_location::current());

std::vector<std::string> readCategoryList(std::source_location step = std::source_location::current());
std::vector<std::string> readKanjiList(std::string_view categoryName,
                                       std::source_location step = std::source_location::current());

} // namespace mojitan
