#pragma once
// The folder the programs read their category list, kanji lists, stroke data and pictures
// from: their current folder, or the folder named by MOJITAN_CURRICULUM (the launchers set
// it), which is entered first.

#include <stdexcept>

namespace mojitan {

// Before the window opens. The message names the folder and the reason.
class CurriculumMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Enters the folder of MOJITAN_CURRICULUM when it is set and checks that its category list
// "種類.txt" can be read; throws CurriculumMissing otherwise. Nothing else is read here: the
// lists are read by the screens that show them.
void enterCurriculumFolder();

} // namespace mojitan
