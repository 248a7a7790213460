#include "shared/screen/backends/sdl_message_box.h"

#include <SDL.h>

#include <string>

namespace mojitan {

bool showErrorMessageBox(std::string_view title, std::string_view text) {
    // SDL starts the video layer for the box itself when no window exists.
    const std::string t(title), m(text);
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t.c_str(), m.c_str(), nullptr) == 0;
}

} // namespace mojitan
