#pragma once
// The character dictionary KANJIDIC2 (kanjidic2.xml.gz): school grade, stroke count and
// readings of every kanji.

#include <filesystem>
#include <string>
#include <vector>

namespace mojitan::curriculum {

struct KanjidicEntry {
    std::string kanji;                    // UTF-8, one character
    int grade = 0;                        // 1–6 for the elementary-school kanji, 0 when none
    int strokeCount = 0;                  // the first (accepted) count
    std::vector<std::string> onReadings;  // katakana, dictionary order
    std::vector<std::string> kunReadings; // hiragana with "." before okurigana and "-" for affixes
};

struct Kanjidic {
    std::string databaseVersion;  // e.g. "2022-235"
    std::string dateOfCreation;   // e.g. "2022-08-23"
    std::vector<KanjidicEntry> entries;
};

// The whole file, gzip-compressed or plain. Throws std::runtime_error naming the file when it
// cannot be read or is not KANJIDIC2.
Kanjidic readKanjidic(const std::filesystem::path& file);
Kanjidic parseKanjidic(const std::string& xmlText);

// The entries of grades 1–6, in file order.
std::vector<KanjidicEntry> gradeKanji(const std::vector<KanjidicEntry>& all);

// A file's bytes, inflated when it is gzip data (zlib reads plain files unchanged).
std::string readMaybeGzipped(const std::filesystem::path& file);

} // namespace mojitan::curriculum
