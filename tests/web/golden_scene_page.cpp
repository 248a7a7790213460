// The golden scene (tests/screen_drawing/golden_scene.h) as the web build draws it, shown on
// the page's canvas by the window backend the programs use, for the browser test to compare
// with the Linux build's picture. It then waits for input until the page goes.

#include <cstdio>
#include <exception>

#include "shared/files/cp932.h"
#include "shared/screen/backends/window_backend.h"
#include "shared/screen/surface.h"
#include "tests/screen_drawing/golden_scene.h"

int main() {
    using namespace mojitan;
    try {
        static Surface surface;
        testing::drawGoldenScene(surface);
        const auto window = makeWindowBackend();
        window->openWindow("Mojitan　golden scene"_sj, surface);
        for (BackendEvent event;;) window->nextEvent(event, 2'000'000);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "golden scene: %s\n", error.what());
        return 1;
    }
}
