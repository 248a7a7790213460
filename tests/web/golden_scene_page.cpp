// The golden scenes (tests/screen_drawing/golden_scene.h) as the web build draws them, shown on
// the page's canvas by the window backend the programs use, for the browser test to compare
// with the Linux build's pictures: the golden scene first, the operations scene after a press
// (and so on in turn), waiting for input until the page goes.

#include <cstdio>
#include <exception>

#include "shared/files/cp932.h"
#include "shared/screen/backends/window_backend.h"
#include "shared/screen/surface.h"
#include "tests/screen_drawing/golden_scene.h"

int main() {
    using namespace mojitan;
    try {
        static Surface scenes[2];
        testing::drawGoldenScene(scenes[0]);
        testing::drawOperationsScene(scenes[1]);
        const auto window = makeWindowBackend();
        window->openWindow("Mojitan　golden scene"_sj, scenes[0]);
        int shown = 0;
        for (BackendEvent event;;) {
            if (!window->nextEvent(event, 2'000'000)) continue;
            if (event.type == BackendEvent::Type::CLOSE) return 0;
            if (event.type == BackendEvent::Type::LEFT_PRESS) {
                shown = 1 - shown;
                window->present(scenes[shown]);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "golden scene: %s\n", error.what());
        return 1;
    }
}
