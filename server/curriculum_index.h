#pragma once
// The kanji the class may record: those of the curriculum's lists (種類.txt and each
// category's list), with the stroke count of each from its stroke data. Read once when the
// server starts, from the current folder (the curriculum folder), before any request.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mojitan::server {

class CurriculumIndex {
public:
    CurriculumIndex() = default;
    // Reads the lists and every kanji's stroke data; a list or stroke file that cannot be read
    // fails with its Failure (a broken curriculum stops the server at start-up).
    static CurriculumIndex ofCurrentFolder();
    // For tests: the kanji (two CP932 bytes) and their stroke counts.
    void add(std::string_view cp932Kanji, int strokeCount);

    // The stroke count of a kanji given by its two CP932 bytes; nothing outside the curriculum.
    std::optional<int> strokeCount(std::string_view twoBytes) const;
    std::size_t size() const { return count_; }

private:
    std::vector<std::uint8_t> strokes_ = std::vector<std::uint8_t>(0x10000, 0);  // 0: not a curriculum kanji
    std::size_t count_ = 0;
};

} // namespace mojitan::server
