#include "shared/startup/single_instance.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "shared/files/wide_text_windows.h"

namespace mojitan {

namespace {

constexpr auto FIND_WINDOW_PATIENCE = std::chrono::seconds(5);  // the first copy may still be opening it

// The class SDL registers its windows under.
constexpr const wchar_t* WINDOW_CLASS = L"SDL_app";

// The first copy's window, or the box with its caption that tells why it could not start.
bool bringToFront(const std::wstring& caption) {
    HWND window = ::FindWindowW(WINDOW_CLASS, caption.c_str());
    if (window == nullptr) window = ::FindWindowW(nullptr, caption.c_str());
    if (window == nullptr) return false;
    if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
    ::SetForegroundWindow(window);
    return true;
}

} // namespace

bool claimSingleInstance(std::string_view programName, std::string_view utf8Caption) {
    // Local\: this session's; another user's session (fast user switching) has its own.
    const std::wstring name = L"Local\\Mojitan." + wideFromUtf8(programName);
    // Kept until the process ends, when Windows closes it.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD error = ::GetLastError();
    if (mutex != nullptr && error != ERROR_ALREADY_EXISTS) return true;
    // One is there (a copy run with other rights may deny even the opening of its mutex).
    if (mutex == nullptr && error != ERROR_ACCESS_DENIED) {
        std::fprintf(stderr, "%.*s: cannot make the mutex of this session (error %lu); starting anyway\n",
                     static_cast<int>(programName.size()), programName.data(), static_cast<unsigned long>(error));
        return true;
    }
    if (mutex != nullptr) ::CloseHandle(mutex);
    const std::wstring caption = wideFromUtf8(utf8Caption);
    const auto deadline = std::chrono::steady_clock::now() + FIND_WINDOW_PATIENCE;
    while (!bringToFront(caption) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return false;
}

} // namespace mojitan
