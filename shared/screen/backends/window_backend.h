#pragma once
// The window a program shows itself in on the platform it was built for: the SDL window on
// Linux and Windows (sdl_backend.h), the page's canvas in the browser (canvas_backend_web.cpp).

#include <memory>

#include "shared/screen/backend.h"

namespace mojitan {

// Throws std::runtime_error when no window can be opened.
std::unique_ptr<Backend> makeWindowBackend();

} // namespace mojitan
