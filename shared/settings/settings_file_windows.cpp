#include "shared/settings/settings_file.h"

#include <windows.h>

#include "shared/files/utf8_path.h"
#include "shared/files/wide_text_windows.h"
#include "shared/settings/settings.h"

namespace mojitan {

std::filesystem::path systemSettingsFile() {
    // %ProgramData% is the machine's, not the user's: every account of the PC (the pupils'
    // shared logons) reads the same drive and number.
    std::wstring folder = wideEnvironment(L"ProgramData");
    if (folder.empty()) folder = L"C:\\ProgramData";
    return std::filesystem::path(folder) / L"Mojitan" / L"mojitan.conf";
}

std::filesystem::path defaultDriveRoot() { return {}; }

bool startsFromARoot(std::string_view utf8) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    const bool letter = utf8.size() >= 3 && ((utf8[0] >= 'A' && utf8[0] <= 'Z') || (utf8[0] >= 'a' && utf8[0] <= 'z')) &&
                        utf8[1] == ':' && separator(utf8[2]);
    const bool unc = utf8.size() >= 3 && separator(utf8[0]) && separator(utf8[1]) && !separator(utf8[2]);
    return letter || unc;
}

std::optional<std::string> utf8FromSystemCodePage(std::string_view line) {
    if (line.empty()) return std::string();
    const int size = static_cast<int>(line.size());
    const int length = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, line.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, line.data(), size, wide.data(), length);
    return utf8FromWide(wide);
}

std::string systemCodePageName() { return "the system's code page " + std::to_string(::GetACP()); }

std::optional<std::string> settingsFileText(const std::filesystem::path& file, std::size_t maxBytes) {
    auto refuse = [&](const std::string& why) { return SettingsError(utf8Of(file) + ": " + why); };
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
        throw refuse("cannot be read: " + windowsErrorText(error));
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw refuse("is not a regular file");
    HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw refuse("cannot be read: " + windowsErrorText(::GetLastError()));
    struct Closer {
        HANDLE handle;
        ~Closer() { ::CloseHandle(handle); }
    } closer{handle};
    // A device name (NUL, CON, COM1) opens as a character device, a pipe as a pipe.
    if (::GetFileType(handle) != FILE_TYPE_DISK) throw refuse("is not a regular file");
    std::string text;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle, buffer, sizeof buffer, &got, nullptr))
            throw refuse("cannot be read: " + windowsErrorText(::GetLastError()));
        if (got == 0) break;
        text.append(buffer, got);
        if (text.size() > maxBytes) throw refuse("is longer than " + std::to_string(maxBytes) + " bytes");
    }
    return text;
}

} // namespace mojitan
