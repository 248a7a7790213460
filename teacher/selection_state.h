#pragma once
// The choices made on the selection screens and the lists read for them: what the drive,
// category and kanji screens fill in. The teacher program's state holds them with its
// figures; the practice-sheet program holds them alone. Tables are used from slot 1.

#include <array>
#include <string>

#include "shared/lists/list_file.h"

namespace mojitan::teacher {

// Slots 1 … capacity (slot 0 unused).
template <typename T, int capacity>
using Slots = std::array<T, static_cast<std::size_t>(capacity) + 1>;

struct SelectionState {
    std::string driveLetter;                        // "A" … "Z"
    Slots<std::string, CATEGORY_CAPACITY> categoryNames;
    std::string categoryName;
    Slots<std::string, KANJI_LIST_CAPACITY> kanjiList;
    int kanjiCount = 0;
    std::string currentKanji;                       // CP932, one double-byte character
    int currentKanjiIndex = 0;
    int mouseX = 0, mouseY = 0;                     // where the last press was taken
};

} // namespace mojitan::teacher
