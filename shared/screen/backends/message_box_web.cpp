// The start-up failure's message box of the web build: a box of the page over the canvas
// (web/page.js), dismissed with its button.

#include "shared/screen/backends/sdl_message_box.h"

#include <emscripten.h>

#include <string>

namespace mojitan {

namespace {

EM_ASYNC_JS(int, pageShowMessage, (const char* title, const char* text), {
    if (!Module.mojitanWindow) return 0;
    await Module.mojitanWindow.showMessage(UTF8ToString(title), UTF8ToString(text));
    return 1;
});

} // namespace

bool showErrorMessageBox(std::string_view title, std::string_view text) {
    return pageShowMessage(std::string(title).c_str(), std::string(text).c_str()) != 0;
}

} // namespace mojitan
