#pragma once
// The teacher program run on a scripted screen, with things the test does at set moments of
// the virtual clock: write a pupil's record while the table is up, or keep a copy of the
// picture as it is then.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/screen/backends/scripted_backend.h"
#include "teacher/teacher_program.h"

namespace mojitan::testing {

class HookedBackend : public ScriptedBackend {
public:
    using ScriptedBackend::ScriptedBackend;

    // Runs the action at the first step boundary at or after the virtual time.
    void at(double ms, std::function<void()> action) {
        hooks_.push_back({static_cast<std::int64_t>(ms * 1000), std::move(action)});
    }
    // A copy of the picture at the virtual time.
    std::shared_ptr<Surface> pictureAt(double ms) {
        auto picture = std::make_shared<Surface>();
        at(ms, [this, picture] { *picture = *surface_; });
        return picture;
    }

    void openWindow(std::string_view caption, const Surface& surface) override {
        ScriptedBackend::openWindow(caption, surface);
        surface_ = &surface;
    }
    void stepTick() override {
        ScriptedBackend::stepTick();
        runDueHooks();
    }
    // Also while the program only waits for input (the halt notice waits for a key).
    bool nextEvent(BackendEvent& event, std::int64_t waitMicros) override {
        const bool got = ScriptedBackend::nextEvent(event, waitMicros);
        runDueHooks();
        return got;
    }

private:
    void runDueHooks() {
        for (auto& hook : hooks_)
            if (hook.action && nowMicros() >= hook.micros) std::exchange(hook.action, nullptr)();
    }
    struct Hook {
        std::int64_t micros;
        std::function<void()> action;
    };
    std::vector<Hook> hooks_;
    const Surface* surface_ = nullptr;
};

// One run of a program on the scripted screen until the window closes or a failure ends it.
struct ScriptedRun {
    explicit ScriptedRun(Script script, ScriptedOptions options = {}) {
        auto owned = std::make_unique<HookedBackend>(std::move(script), options);
        backend = owned.get();
        screen = std::make_unique<Screen>(std::move(owned));
    }
    // The status the program (called with the screen) returned, or nothing when the window
    // was closed.
    template <typename Program>
    std::optional<int> runProgram(Program&& program) {
        try {
            return program(*screen);
        } catch (const WindowClosed&) {
            return std::nullopt;
        }
    }
    HookedBackend* backend;
    std::unique_ptr<Screen> screen;
};

struct TeacherRun : ScriptedRun {
    using ScriptedRun::ScriptedRun;
    std::optional<int> run(pages::PagePrinter& printer, std::optional<char> presetDrive = std::nullopt) {
        return runProgram([&](Screen& screen) { return teacher::runTeacher(screen, printer, presetDrive); });
    }
};

} // namespace mojitan::testing
