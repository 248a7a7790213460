#include "shared/startup/program_start.h"

// windows.h before shellapi.h, which depends on it.
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <ctime>
#include <system_error>

#include "shared/files/utf8_path.h"
#include "shared/files/wide_text_windows.h"

namespace mojitan {

namespace {

std::filesystem::path& startFolder() {
    static std::filesystem::path folder;
    return folder;
}

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// %LOCALAPPDATA%\Mojitan\<program>.log, appended to; nothing when it cannot be made.
void sendStderrToLog(std::string_view programName) {
    const std::wstring local = wideEnvironment(L"LOCALAPPDATA");
    if (local.empty()) return;
    const std::filesystem::path folder = std::filesystem::path(local) / L"Mojitan";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path log = folder / pathFromUtf8(std::string(programName) + ".log");
    HANDLE file = ::CreateFileW(log.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_APPEND | _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(file);
        return;
    }
    if (descriptor != 2) {
        ::_dup2(descriptor, 2);
        ::_close(descriptor);
    }
    ::SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(2)));
    // A program started without a console has a stderr stream that was never open, and the
    // runtime cannot reopen such a stream (freopen fails): the stream's entry takes the state
    // of a stream opened on descriptor 2, unbuffered so the two never hold bytes apart.
    FILE* opened = ::_wfdopen(2, L"ab");
    if (opened == nullptr) return;
    std::setvbuf(opened, nullptr, _IONBF, 0);
    *stderr = *opened;
    const std::time_t now = std::time(nullptr);
    std::tm local_time{};
    ::localtime_s(&local_time, &now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local_time);
    std::fprintf(stderr, "%s %.*s started\n", stamp, static_cast<int>(programName.size()), programName.data());
}

} // namespace

void beginProgram(std::string_view programName) {
    std::error_code ignored;
    startFolder() = std::filesystem::current_path(ignored);
    // Messages are UTF-8 bytes, written as they are (no text-mode translation).
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
    if (!usable(::GetStdHandle(STD_ERROR_HANDLE)) || ::_fileno(stderr) < 0 || ::_get_osfhandle(2) == -1)
        sendStderrToLog(programName);
}

std::vector<std::string> programArguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

std::filesystem::path callerFolder() {
    const std::wstring caller = wideEnvironment(L"MOJITAN_CALLER_FOLDER");
    return caller.empty() ? startFolder() : std::filesystem::path(caller);
}

} // namespace mojitan
