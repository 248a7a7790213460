#pragma once
// The categories the pupil chooses from: the grade kanji, grade by grade, in the order of
// the official grade table, cut into lists the selection screens can show.

#include <string>

#include "shared/layout.h"
#include <vector>

#include "tools/curriculum/sources/kanjidic.h"

namespace mojitan::curriculum {

constexpr int MAX_CATEGORIES = 16;        // cells of the category screen
constexpr int MAX_KANJI_PER_CATEGORY = 119;  // cells of the kanji table
using layout::CATEGORY_CELL_WIDTH;   // the name at 2 × 2
using layout::CATEGORY_LABEL_WIDTH;  // the name and "の字" at 1 × 1

struct Category {
    std::string name;                 // UTF-8, e.g. "2年生①"
    std::vector<std::string> kanji;   // UTF-8, in display order
};

// The sort key of a kanji within its grade: its first on reading (else its first kun
// reading), in katakana.
std::u32string representativeReading(const KanjidicEntry& entry);

// Gojūon order of two katakana readings: first by the plain sounds (ガ counts as カ, small
// ャ as ヤ), then plain before voiced before half-voiced, then small before large.
int compareGojuon(const std::u32string& a, const std::u32string& b);

// Sorts the kanji of one grade like the official grade table.
void sortLikeGradeTable(std::vector<const KanjidicEntry*>& kanji);

// The categories for the kanji that made it into the curriculum (any grades 1–6, each in the
// order given): each grade in as few lists as its size needs, split into equal parts.
// Throws std::logic_error when the result breaks a limit of the selection screens.
std::vector<Category> makeCategories(const std::vector<const KanjidicEntry*>& kanjiInOrder);

// Width in pixels of a text at magnification h: 9h per half-width and 18h per full-width
// character (UTF-8 in; measured on its CP932 form).
int textWidth(const std::string& utf8, int h);

} // namespace mojitan::curriculum
