/*
 * Builds a table of stroke counts indexed by a kanji's two bytes, so that a lookup is one array
 * access. ofCurrentFolder fills it through add, and strokeCount then reads it without changing it.
 */
#include "server/curriculum_index.h"

#include "shared/files/file_table.h"
#include "shared/lists/list_file.h"
#include "shared/strokes/kanji_strokes.h"

namespace mojitan::server {

namespace {

unsigned codeOf(std::string_view twoBytes) {
    // Bytes 0x88 0x9F give 0x889F, which is 34975. Without the casts a signed char from 0x80 up
    // would turn negative and leave the table.
    return (static_cast<unsigned char>(twoBytes[0]) << 8) | static_cast<unsigned char>(twoBytes[1]);
}

} // namespace

CurriculumIndex CurriculumIndex::ofCurrentFolder() {
    CurriculumIndex index;
    for (const std::string& category : readCategoryList()) {
        for (const std::string& kanji : readKanjiList(category)) {
            // The record keeps a kanji's last two bytes: a curriculum kanji is exactly those.
            if (kanji.size() != 2 || index.strokeCount(kanji)) continue;
            KanjiStrokes strokes;
            loadKanjiStrokes(strokes, kanji);
            closeAllFiles();
            index.add(kanji, strokes.strokeCount);
        }
    }
    return index;
}

void CurriculumIndex::add(std::string_view cp932Kanji, int strokeCount) {
    // Zero must stay out, because a slot of 0 means "not in the curriculum".
    if (cp932Kanji.size() != 2 || strokeCount < 1 || strokeCount > MAX_STROKES) return;
    std::uint8_t& slot = strokes_[codeOf(cp932Kanji)];
    // Adding a kanji again replaces its stroke count but doesn't count it twice.
    if (slot == 0) ++count_;
    slot = static_cast<std::uint8_t>(strokeCount);
}

std::optional<int> CurriculumIndex::strokeCount(std::string_view twoBytes) const {
    if (twoBytes.size() != 2) return std::nullopt;
    const std::uint8_t count = strokes_[codeOf(twoBytes)];
    if (count == 0) return std::nullopt;
    return count;
}

} // namespace mojitan::server
