#pragma once
// The bytes of the files the programs read (CP932, CR LF), and writing them so that a reader
// never sees half a file.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>


namespace mojitan::curriculum {

// A list file: one entry per line, then the empty line that ends the list. Entries are UTF-8
// and come out in CP932. Throws std::invalid_argument for an entry that the item reader would
// not read back as written (empty, blanks around it, a comma, colon, quote or line break) or
// that CP932 cannot hold.
std::string listFileBytes(const std::vector<std::string>& utf8Entries);

// A stroke data file: the stroke lines ("x,y,x,y,…,*", as the fitting writes them), then
// "z", the example word and its reading, each on its own line. Same checks for the two texts;
// a stroke line must be plain ASCII without line breaks.
std::string kanjiDataFileBytes(const std::vector<std::string>& strokeLines, const std::string& utf8Word,
                               const std::string& utf8Reading);

// Writes to a temporary name beside the file, then renames it over the file. Throws
// std::runtime_error naming the file; the temporary file does not stay behind.
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);
// The same with a writer of the temporary file (one that throws on failure).
void writeFileAtomically(const std::filesystem::path& file,
                         const std::function<void(const std::filesystem::path& temporary)>& writeTemporary);

} // namespace mojitan::curriculum
