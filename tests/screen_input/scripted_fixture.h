#pragma once
// A Screen on the scripted backend with its window open, for the input and text-grid tests.

#include <memory>

#include "shared/files/cp932.h"
#include "shared/screen/backends/scripted_backend.h"
#include "shared/screen/screen.h"

namespace mojitan::testing {

inline std::unique_ptr<ScriptedScreen> openScripted(Script script = {}, ScriptedOptions options = {}) {
    auto run = std::make_unique<ScriptedScreen>(std::move(script), options);
    run->screen.openWindow("Mojitan　児童用"_sj);
    return run;
}

// The pupil program's polling waits: look every 10 ms.
inline void waitForPress(Screen& screen) {
    while (!screen.leftButtonDown()) screen.pause(1);
}
inline void waitForRelease(Screen& screen) {
    while (screen.leftButtonDown()) screen.pause(1);
}

} // namespace mojitan::testing
