#pragma once
// The Japanese-English dictionary EDICT (one EUC-JP line per headword and reading):
//   右 [みぎ] /(n,adj-no) (1) right/right-hand side/(P)/
//   ひらがな /(n) hiragana/(P)/          (kana-only headword: it is its own reading)
// "(P)" marks the dictionary's common words.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mojitan::curriculum {

struct EdictEntry {
    std::string word;                // UTF-8
    std::string reading;             // UTF-8; the word itself for a kana-only headword
    bool common = false;             // has the "(P)" field
    std::vector<std::string> tags;   // the parenthesised codes leading the glosses: "n", "uk", "arch", …
    std::vector<std::string> firstSenseTags;  // those of the first gloss only (the main sense)
    int senseCount = 0;              // numbered senses "(1)", "(2)", … (1 when none are numbered)
    std::vector<std::string> glosses;  // without the leading codes; "(P)" not included
};

// One UTF-8 line; nothing for a line that is not an entry (blank, or the header line).
std::optional<EdictEntry> parseEdictLine(std::string_view line);

struct Edict {
    std::string created;  // from the header line, e.g. "2021-02-03"
    std::vector<EdictEntry> entries;
};

// The whole EUC-JP file, decoded with iconv. Throws std::runtime_error naming the file and
// the byte offset when it cannot be read or decoded.
Edict readEdict(const std::filesystem::path& file);
// The same from decoded UTF-8 text.
Edict parseEdict(std::string_view utf8Text);

// iconv between two encodings; throws std::runtime_error with the offset of the first byte
// that does not convert.
std::string convertEncoding(std::string_view bytes, const char* from, const char* to);

} // namespace mojitan::curriculum
