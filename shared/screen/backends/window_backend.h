#pragma once
// The window a program shows itself in on the platform it was built for: the SDL window on
// Linux and Windows (sdl_backend.h), the page's canvas in the browser (canvas_backend_web.cpp).

#include <memory>

#include "shared/screen/backend.h"

namespace mojitan {

struct WindowOptions {
    // The picture scaled to the whole screen, its 4:3 kept (bars beside it), instead of an
    // 800 × 600 window (fullscreen = on in this PC's settings). The browser's page is the
    // page's to size.
    bool fullscreen = false;
};

// Throws std::runtime_error when no window can be opened.
std::unique_ptr<Backend> makeWindowBackend(const WindowOptions& options = {});

} // namespace mojitan
