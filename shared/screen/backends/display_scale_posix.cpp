#include "shared/screen/backends/display_scale.h"

namespace mojitan {

// X11 reports a screen's physical size, not a scale a person chose: the picture stays at its
// pixels unless the window is made larger.
double displayScale(int) { return 1.0; }

} // namespace mojitan
