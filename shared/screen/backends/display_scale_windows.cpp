#include "shared/screen/backends/display_scale.h"

namespace mojitan {

// The program declares itself DPI-aware per monitor (its manifest): SDL then reads the
// monitor's effective DPI, the one the display settings chose.
double displayScale(int displayIndex) {
    float diagonal = 0, horizontal = 0, vertical = 0;
    if (SDL_GetDisplayDPI(displayIndex, &diagonal, &horizontal, &vertical) != 0 || horizontal < 24.0f) return 1.0;
    return horizontal / 96.0;
}

} // namespace mojitan
