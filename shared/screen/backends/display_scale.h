#pragma once
// How much larger than 96 pixels per inch the system draws on a screen (Windows' display
// setting: 1.25 at 125 %, 1.5 at 150 %). The window opens at the picture's size times this,
// in real pixels, and the program scales the picture itself. Linux: 1 (the X server's pixels
// are the window's, as before).

#include <SDL.h>

namespace mojitan {

// The scale of SDL display `displayIndex`; 1 when it cannot be told.
double displayScale(int displayIndex);

} // namespace mojitan
