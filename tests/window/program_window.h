#pragma once
// A program of build/bin in its real window under a private Xvfb, started from build/data
// as the make targets start it: the window found, clicked with xdotool, closed as a window
// manager's close button closes it. The real-window tests of the programs share it; the
// parts it is made of are in x_session.h.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/window/x_session.h"

namespace mojitan::testing {

// Generous: the test machine may be busy with other tests; nothing waits this long when
// things work.
constexpr Seconds WINDOW_PATIENCE(60);

class ProgramWindow {
public:
    // The generated curriculum the programs run in.
    static std::filesystem::path dataFolder() { return std::filesystem::path(MOJITAN_BINARY_DIR) / "data"; }
    static bool curriculumBuilt() { return std::filesystem::exists(dataFolder() / "種類.txt"); }

    // Starts build/bin/<program> in build/data with the variables ("NAME=value") added to
    // DISPLAY; throws std::runtime_error when no viewable window of it appears.
    ProgramWindow(const std::string& program, const std::vector<std::string>& variables)
        : xvfb_(std::make_unique<XvfbServer>()), x_(std::make_unique<XConnection>(xvfb_->display())) {
        std::vector<std::string> environment{"DISPLAY=" + xvfb_->display()};
        environment.insert(environment.end(), variables.begin(), variables.end());
        const std::string command = "cd '" + dataFolder().string() + "' && exec ../bin/" + program;
        program_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", command}, environment, false);
        const std::optional<Window> window = x_->findWindowOf(program_->pid(), WINDOW_PATIENCE);
        if (!window) throw std::runtime_error("no viewable window of build/bin/" + program);
        window_ = *window;
    }

    XConnection& x() { return *x_; }
    Window window() const { return window_; }
    const std::string& display() const { return xvfb_->display(); }

    // A press held until the polling program has seen it, then the release.
    void click(int x, int y) { ASSERT_EQ(clickInWindow(display(), window_, x, y, WINDOW_PATIENCE), 0); }
    void xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(runCommand(argv, {"DISPLAY=" + display()}, WINDOW_PATIENCE), 0) << "xdotool failed";
    }

    // The close button's message; the program's exit status, or nothing while it still runs.
    std::optional<int> close() {
        x_->sendDeleteWindow(window_);
        return program_->waitForExit(WINDOW_PATIENCE);
    }

private:
    std::unique_ptr<XvfbServer> xvfb_;
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<ChildProcess> program_;
    Window window_ = 0;
};

} // namespace mojitan::testing
