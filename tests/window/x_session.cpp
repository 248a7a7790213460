/*
 * Runs the processes a window test needs and talks to their windows over X. ChildProcess forks a
 * program, can capture its stdout line by line, and stops it on destruction; runCommand,
 * clickInWindow and XvfbServer are built on it. XvfbServer learns its display name from the
 * server's first output line, and an XConnection is then opened on that name to find, read and
 * manipulate windows. Waiting is done by polling against a steady-clock deadline, and a timeout is
 * reported through the return value, not by an exception.
 */
#include "tests/window/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace mojitan::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The cast turns a possibly fractional timeout, such as Seconds(0.5), into whole ticks of the
// clock.
Clock::time_point deadlineAfter(Seconds timeout) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
}

// Folds both endings into one number as shells do: exit status 3 stays 3, death by SIGTERM (15)
// becomes 143.
int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Windows come and go while the test looks at them; a vanished one is not an error here.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

// ---- processes --------------------------------------------------------------------------

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                           bool captureStdout) {
    int fds[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of programs started later; a stray copy of the write
    // end would hold back the end of file in readLine. The dup2 copy on descriptor 1 does not
    // inherit the flag, so the child keeps its stdout.
    if (captureStdout && pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, and then no death signal would come;
        // a changed parent pid reveals that.
        if (getppid() != parent) _exit(127);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        if (captureStdout) dup2(fds[1], 1);
        // putenv keeps the pointer instead of copying, which is fine here because the strings live
        // in the child's memory until exec. An entry replaces an inherited variable of the same
        // name.
        for (const std::string& entry : extraEnv) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when exec failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    if (captureStdout) {
        // While the parent held its own write end, the read end could never report end of file.
        close(fds[1]);
        stdoutFd_ = fds[0];
    }
}

ChildProcess::~ChildProcess() {
    // Without a stored status the child has not been reaped, so its pid cannot have passed to
    // another process and may be signalled. It gets five seconds to end by itself before SIGKILL.
    if (!status_) {
        kill(pid_, SIGTERM);
        if (!waitForExit(Seconds(5))) {
            kill(pid_, SIGKILL);
            waitForExit(Seconds(5));
        }
    }
    if (stdoutFd_ >= 0) close(stdoutFd_);
}

// Lines already buffered are handed out first, even after the pipe has closed or with a zero
// timeout. One read may bring several lines or part of one; the rest stays in buffered_ for later
// calls.
std::optional<std::string> ChildProcess::readLine(Seconds timeout) {
    const auto deadline = deadlineAfter(timeout);
    for (;;) {
        const std::size_t newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        if (stdoutFd_ < 0) return std::nullopt;
        // Recomputed on each round, so output that trickles in without a newline cannot stretch
        // the timeout. Less than a whole millisecond left counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{stdoutFd_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[512];
        const ssize_t n = read(stdoutFd_, chunk, sizeof chunk);
        if (n <= 0) {
            // End of file or a read error. The next round finds no full line and returns nothing
            // at the descriptor test, as do later calls, without waiting.
            close(stdoutFd_);
            stdoutFd_ = -1;
            continue;
        }
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<int> ChildProcess::waitForExit(Seconds timeout) {
    // A child can be reaped only once, so its status is kept for repeated calls and for the
    // destructor.
    if (status_) return status_;
    const auto deadline = deadlineAfter(timeout);
    for (;;) {
        int waitStatus = 0;
        // WNOHANG keeps the wait bounded: the child is looked at every 5 ms, and at least once
        // even with a zero timeout.
        const pid_t done = waitpid(pid_, &waitStatus, WNOHANG);
        if (done == pid_) {
            status_ = statusOf(waitStatus);
            return status_;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, Seconds timeout) {
    ChildProcess command(argv, extraEnv, false);
    // -1 means the command was still running at the timeout; the destructor then stops it. A
    // command that could not be executed gives 127.
    return command.waitForExit(timeout).value_or(-1);
}

int clickInWindow(const std::string& display, unsigned long window, int x, int y, Seconds timeout) {
    // One xdotool run does the whole chain, so the button is held for about 0.15 s whatever
    // starting a process costs.
    return runCommand({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                       "mousedown", "1", "sleep", "0.15", "mouseup", "1"},
                      {"DISPLAY=" + display}, timeout);
}

XvfbServer::XvfbServer(const std::string& screenSize) {
    // Xvfb picks a free display itself and writes its number to the given descriptor.
    // Without backing store an uncovered window is back to the program to repaint.
    process_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", screenSize, "-nolisten",
                                              "tcp", "-noreset", "-bs"},
                     std::vector<std::string>{}, true);
    // If Xvfb cannot be executed, the child exits and the pipe closes, so this returns at once
    // instead of after 30 s. A line "7" becomes the display ":7".
    const std::optional<std::string> number = process_->readLine(Seconds(30));
    if (!number || number->empty()) throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    display_ = ":" + *number;
}

// ---- the X connection -------------------------------------------------------------------

XConnection::XConnection(const std::string& display) {
    // Xlib keeps one error handler for the whole process, so this also covers other connections.
    // Its default handler would end the test on the first request for a vanished window.
    XSetErrorHandler(ignoreXErrors);
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) throw std::runtime_error("cannot connect to " + display);
}

XConnection::~XConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

std::optional<Window> XConnection::findViewableWindow(Seconds timeout, const std::function<bool(Window)>& matches) {
    const auto deadline = deadlineAfter(timeout);
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        // Lists direct children of the root only, which is where a program's top-level windows are
        // when no window manager reparents them. The list is fetched anew each round, and the
        // predicate sees viewable windows only.
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
                    matches(children[i]))
                    found = children[i];
            }
            if (children != nullptr) XFree(children);
        }
        if (found) return found;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<Window> XConnection::findWindowOf(int pid, Seconds timeout) {
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    return findViewableWindow(timeout, [&](Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool ours = false;
        // Xlib delivers format 32 items as longs, even where a long has 64 bits, hence the cast.
        // The caption test leaves out other windows of the same process.
        if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr && items == 1 && format == 32)
            ours = *reinterpret_cast<long*>(data) == pid && utf8Caption(window).rfind("Mojitan", 0) == 0;
        if (data != nullptr) XFree(data);
        return ours;
    });
}

std::optional<Window> XConnection::findWindowNamed(const std::string& caption, Seconds timeout) {
    return findViewableWindow(timeout, [&](Window window) { return utf8Caption(window) == caption; });
}

std::string XConnection::utf8Caption(Window window) {
    const Atom nameAtom = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8Atom = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string caption;
    // The length 1024 counts 32-bit units, so up to 4096 bytes are read; with format 8, items is
    // the number of bytes. A missing or differently typed property leaves the caption empty.
    if (XGetWindowProperty(display_, window, nameAtom, 0, 1024, False, utf8Atom, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && format == 8)
        caption.assign(reinterpret_cast<char*>(data), items);
    if (data != nullptr) XFree(data);
    return caption;
}

std::pair<int, int> XConnection::clientSize(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return {attributes.width, attributes.height};
}

namespace {
// Brings a pixel of the visual's own layout to 0xRRGGBB, so tests can compare colours at any
// channel depth. With the mask 0xF800 the shift is 11 and top is 31, so a channel value of 16
// becomes 16 * 255 / 31 = 131; an 8-bit channel stays as it is.
unsigned long rgbOf(unsigned long value, const Visual* visual) {
    auto channel = [&](unsigned long mask) {
        // Without this the search for the lowest set bit would never find one.
        if (mask == 0) return 0UL;
        int shift = 0;
        while (((mask >> shift) & 1UL) == 0) ++shift;
        const unsigned long top = mask >> shift;
        return ((value & mask) >> shift) * 255UL / top;
    };
    return channel(visual->red_mask) << 16 | channel(visual->green_mask) << 8 | channel(visual->blue_mask);
}
} // namespace

unsigned long XConnection::pixel(Window window, int x, int y) {
    XWindowAttributes attributes{};
    // All bits set lies outside 0xRRGGBB, so a failed read cannot equal a colour, and waitForPixel
    // simply goes on polling.
    if (!XGetWindowAttributes(display_, window, &attributes)) return ~0UL;
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0UL;
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return rgbOf(value, attributes.visual);
}

int XConnection::countPixels(Window window, int x, int y, int width, int height,
                             const std::function<bool(unsigned long)>& wanted) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return -1;
    // Fetches the area in one request instead of one round trip per pixel. A failure gives -1,
    // apart from a true count of 0.
    XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    int count = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (wanted(rgbOf(XGetPixel(image, i, j), attributes.visual))) ++count;
    XDestroyImage(image);
    return count;
}

bool XConnection::waitForPixel(Window window, int x, int y, unsigned long rgb, Seconds timeout) {
    const auto deadline = deadlineAfter(timeout);
    for (;;) {
        if (pixel(window, x, y) == rgb) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Asks the program to close, as a window manager does, and leaves the closing to it. With an empty
// event mask the server sends the message to the client that created the window. XSync only
// ensures that the server has handled it; the program's reaction has to be awaited separately, for
// example with waitForExit.
void XConnection::sendDeleteWindow(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

Window XConnection::cover(int x, int y, int width, int height) {
    XSetWindowAttributes attributes{};
    // Keeps a window manager from placing or decorating the window, so it covers exactly the given
    // rectangle. It stays until the caller passes it to destroy.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display_, DefaultScreen(display_));
    const Window window =
        XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window);
    XSync(display_, False);
    return window;
}

void XConnection::destroy(Window window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

std::pair<int, int> XConnection::screenPosition(Window window) {
    int x = 0, y = 0;
    Window child = 0;
    // Translates the window's own origin to root coordinates, which stays right when the window
    // sits inside another one; its attributes would give a position relative to the parent.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
}

void XConnection::moveAndResize(Window window, int width, int height) {
    XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // On return the server has handled the request, but the program may not have redrawn yet, so
    // callers should wait for a pixel before reading the new picture.
    XSync(display_, False);
}

} // namespace mojitan::testing
