#pragma once
// The one program state of the practice-sheet program: the teacher program's selection
// (category, its kanji, the kanji picked) and whether the whole category was asked for.
// It holds no class data: nothing here is lost when a failure sends the teacher back to
// the category screen.

#include "teacher/selection_state.h"

namespace mojitan::print {

struct PrintState : teacher::SelectionState {
    bool wholeCategory = false;  // the sheets of every kanji of the category, not currentKanji alone
};

} // namespace mojitan::print
