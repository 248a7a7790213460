#pragma once
// One copy of a program per session: a second start (the shortcut clicked twice) brings the
// first copy's window to the front and ends, so two copies never share one PC number.
// Windows: a named mutex of the session (Local\) and the first copy's window found by its
// class and caption. Linux: a lock file in the user's runtime folder (XDG_RUNTIME_DIR, else a
// private folder of the user's in /tmp), one per display, holding the first copy's process
// id; its window is found on that display by that id and activated.

#include <string_view>

namespace mojitan {

// True when this is the only copy: it holds the lock until it ends. False when another copy
// runs: its window has been asked to come to the front, and this one ends (status 0). When
// the lock cannot be taken for any other reason the program runs (true) and says why on
// stderr: a pupil is never kept from starting.
bool claimSingleInstance(std::string_view programName, std::string_view utf8Caption);

} // namespace mojitan
