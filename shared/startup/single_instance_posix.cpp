#include "shared/startup/single_instance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mojitan {

namespace {

constexpr auto FIND_WINDOW_PATIENCE = std::chrono::seconds(5);  // the first copy may still be opening it

void warn(std::string_view programName, const std::string& what) {
    std::fprintf(stderr, "%.*s: %s; starting anyway\n", static_cast<int>(programName.size()), programName.data(),
                 what.c_str());
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The folder of the lock: the runtime folder of the session, else /tmp/<program>-<uid> made
// private (mode 0700) and checked to be the user's own real folder, not one someone else
// put there.
std::optional<std::string> lockFolder(std::string_view programName) {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') {
        struct stat info {};
        if (::stat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return runtime;
    }
    const std::string folder = "/tmp/" + std::string(programName) + "-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        warn(programName, "cannot make " + folder + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0) {
        warn(programName, folder + " is not a private folder of this user");
        return std::nullopt;
    }
    return folder;
}

// The display the copy shows its window on, as part of a file name: ":0" and ":0.0" alike.
std::optional<std::string> displayKey() {
    std::string display = environment("DISPLAY");
    if (!display.empty()) {
        const std::size_t colon = display.rfind(':');
        if (colon != std::string::npos) {
            const std::size_t dot = display.find('.', colon);
            std::string host = display.substr(0, colon);
            if (host == "unix" || host == "localhost") host.clear();
            display = "x11-" + host + "-" + display.substr(colon + 1, dot == std::string::npos ? std::string::npos : dot - colon - 1);
        }
    } else {
        display = environment("WAYLAND_DISPLAY");
        if (display.empty()) return std::nullopt;
        display = "wayland-" + display;
    }
    for (char& c : display)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            c = '_';
    return display;
}

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Whether a window is the one looked for: its _NET_WM_PID, or else its caption.
struct WindowWanted {
    unsigned long pid = 0;
    std::string caption;  // UTF-8; empty: by the process id only
    Atom pidAtom = None, nameAtom = None, utf8Atom = None, stateAtom = None;

    bool matches(Display* display, Window window) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (caption.empty()) {
            if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                                   &data) != Success ||
                data == nullptr)
                return false;
            const bool same = format == 32 && count == 1 && *reinterpret_cast<unsigned long*>(data) == pid;
            XFree(data);
            return same;
        }
        if (XGetWindowProperty(display, window, nameAtom, 0, 256, False, utf8Atom, &type, &format, &count, &after,
                               &data) != Success ||
            data == nullptr)
            return false;
        const bool same = format == 8 && std::string(reinterpret_cast<char*>(data), count) == caption;
        XFree(data);
        return same;
    }
};

// The top-level windows on the display that are wanted (their client windows under a window
// manager's frames), mapped or iconified.
void windowsWanted(Display* display, Window window, const WindowWanted& wanted, int depth, std::vector<Window>& found) {
    if (wanted.matches(display, window)) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* state = nullptr;
        bool managed = false;
        if (XGetWindowProperty(display, window, wanted.stateAtom, 0, 1, False, wanted.stateAtom, &type, &format, &count,
                               &after, &state) == Success &&
            state != nullptr) {
            managed = count > 0;
            XFree(state);
        }
        XWindowAttributes attributes{};
        if (managed || (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable))
            found.push_back(window);
        return;
    }
    if (depth == 0) return;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int childCount = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &childCount)) return;
    for (unsigned int i = 0; i < childCount; ++i) windowsWanted(display, children[i], wanted, depth - 1, found);
    if (children != nullptr) XFree(children);
}

// Asks for the window of process `pid` to come to the front: the window manager's way
// (_NET_ACTIVE_WINDOW), and the X server's own for a display without one (or an iconified
// window under an older manager). A copy that could not start shows a box with its caption
// instead (the box names no process): that box then. False while there is neither yet.
bool raiseWindowOf(unsigned long pid, std::string_view caption) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XErrorHandler previous = XSetErrorHandler(ignoreXErrors);
    const Window root = DefaultRootWindow(display);
    WindowWanted wanted{pid, "", XInternAtom(display, "_NET_WM_PID", False), XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), XInternAtom(display, "WM_STATE", False)};
    std::vector<Window> found;
    windowsWanted(display, root, wanted, 3, found);
    if (found.empty() && !caption.empty()) {
        wanted.caption = std::string(caption);
        windowsWanted(display, root, wanted, 3, found);
    }
    for (Window window : found) {
        XEvent activate{};
        activate.xclient.type = ClientMessage;
        activate.xclient.window = window;
        activate.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        activate.xclient.format = 32;
        activate.xclient.data.l[0] = 1;  // from an application
        activate.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &activate);
        XMapRaised(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return !found.empty();
}

std::optional<unsigned long> processIn(int descriptor) {
    char text[32] = {};
    const ssize_t length = ::pread(descriptor, text, sizeof text - 1, 0);
    if (length <= 0) return std::nullopt;
    char* end = nullptr;
    const unsigned long pid = std::strtoul(text, &end, 10);
    if (end == text || pid == 0) return std::nullopt;
    return pid;
}

} // namespace

bool claimSingleInstance(std::string_view programName, std::string_view utf8Caption) {
    const std::optional<std::string> display = displayKey();
    if (!display) return true;  // no display: the window cannot open anyway, and says so
    const std::optional<std::string> folder = lockFolder(programName);
    if (!folder) return true;
    const std::string file = *folder + "/" + std::string(programName) + "-" + *display + ".lock";
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        warn(programName, "cannot open " + file + ": " + std::strerror(errno));
        return true;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        // Held until this process ends (the descriptor stays open), whatever way it ends.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, pid.data(), pid.size(), 0) != ssize_t(pid.size()))
            warn(programName, "cannot write " + file + ": " + std::strerror(errno));
        return true;
    }
    if (errno != EWOULDBLOCK) {
        warn(programName, "cannot lock " + file + ": " + std::strerror(errno));
        ::close(descriptor);
        return true;
    }
    // Another copy holds it: its window to the front, once it has one.
    const auto deadline = std::chrono::steady_clock::now() + FIND_WINDOW_PATIENCE;
    for (;;) {
        const std::optional<unsigned long> pid = processIn(descriptor);
        if (pid && raiseWindowOf(*pid, utf8Caption)) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::close(descriptor);
    return false;
}

} // namespace mojitan
