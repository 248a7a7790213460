#pragma once
// What the real-window test needs around the program under test: a private Xvfb on a
// display it picks itself, the program as a child process whose stdout is read line by line
// with timeouts, and an Xlib connection to look at and close its window.

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mojitan::testing {

using Seconds = std::chrono::duration<double>;

// A child process, killed with the parent if the test dies.
class ChildProcess {
public:
    // argv[0] is looked up on PATH; extraEnv entries are "NAME=value".
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                 bool captureStdout);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return pid_; }
    // The next line of its stdout, or nothing when none came in time or the stream ended.
    std::optional<std::string> readLine(Seconds timeout);
    // Its exit status (or 128 + signal), or nothing while it still runs after the timeout.
    std::optional<int> waitForExit(Seconds timeout);

private:
    int pid_ = -1;
    int stdoutFd_ = -1;
    std::string buffered_;
    std::optional<int> status_;
};

// Runs a command to completion; its exit status.
int runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, Seconds timeout);

// A left click at a position of a window on the display, with xdotool: the press held for
// 150 ms, long enough for a polling program to see it, then the release. Its exit status.
int clickInWindow(const std::string& display, unsigned long window, int x, int y, Seconds timeout);

class XvfbServer {
public:
    // Throws std::runtime_error when Xvfb does not come up. The benchmarks take a smaller
    // screen, which is quicker to read back whole.
    explicit XvfbServer(const std::string& screenSize = "1920x1200x24");
    const std::string& display() const { return display_; }  // ":N"

private:
    std::optional<ChildProcess> process_;
    std::string display_;
};

class XConnection {
public:
    explicit XConnection(const std::string& display);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // The viewable top-level window of the process, once it appears.
    std::optional<Window> findWindowOf(int pid, Seconds timeout);
    // A viewable top-level window with exactly this caption, once it appears (for windows
    // that do not name their process, such as a message box).
    std::optional<Window> findWindowNamed(const std::string& utf8Caption, Seconds timeout);
    std::string utf8Caption(Window window);
    std::pair<int, int> clientSize(Window window);
    // The colour shown at a window position, as 0xRRGGBB.
    unsigned long pixel(Window window, int x, int y);
    // How many pixels of the rectangle show a colour (0xRRGGBB) that passes the test.
    int countPixels(Window window, int x, int y, int width, int height,
                    const std::function<bool(unsigned long)>& wanted);
    // Polls until the pixel shows the colour.
    bool waitForPixel(Window window, int x, int y, unsigned long rgb, Seconds timeout);
    // What a window manager's close button sends.
    void sendDeleteWindow(Window window);
    // A plain white window over the given part of the screen, kept out of any window
    // manager's hands; destroying it uncovers what lay beneath.
    Window cover(int x, int y, int width, int height);
    void destroy(Window window);
    Window root() const { return DefaultRootWindow(display_); }
    // The window's position on the screen.
    std::pair<int, int> screenPosition(Window window);
    // To the top-left corner of the screen, with the new size (all of it on the screen, so
    // it can be read back and pointed at).
    void moveAndResize(Window window, int width, int height);

private:
    // A viewable top-level window that `matches`, polled for until it appears.
    std::optional<Window> findViewableWindow(Seconds timeout, const std::function<bool(Window)>& matches);
    Display* display_ = nullptr;
};

} // namespace mojitan::testing
