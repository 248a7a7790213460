#pragma once
// The real window, through SDL2: the caption, an 800 × 600 client area that keeps its
// picture, resizable with the picture scaled in proportion (letterboxed) and pointer
// positions mapped back to drawing-area pixels, mouse, pen, touchscreen and keyboard input,
// and closing; or the same picture over the whole screen.

#include <memory>

#include "shared/screen/backend.h"
#include "shared/screen/backends/window_backend.h"

namespace mojitan {

// Throws std::runtime_error when SDL cannot start or finds no display a person can see.
std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& options = {});

} // namespace mojitan
