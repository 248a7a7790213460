// Prints the version strings of Windows programs as Windows' own version API reads them (a
// file's Properties and Task Manager show these): for each file named on the command line,
// one line "FILE<TAB>KEY<TAB>VALUE" (UTF-8) per key of each translation the file lists, or
// "FILE<TAB>-" when it has no version resource. The Linux build's wine tests compare them.

// windows.h before shellapi.h, which depends on it.
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shared/files/wide_text_windows.h"

namespace {

const wchar_t* const KEYS[] = {L"CompanyName",     L"FileDescription", L"FileVersion", L"InternalName",
                               L"LegalCopyright",  L"OriginalFilename", L"ProductName", L"ProductVersion"};

void printLine(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); }

void printVersionStrings(const std::wstring& file) {
    const std::string name = mojitan::utf8FromWide(file);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::vector<unsigned char> block(size);
    if (size == 0 || !::GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
        printLine(name + "\t-\n");
        return;
    }
    struct Translation {
        WORD language, codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(Translation)) {
        printLine(name + "\t-\n");
        return;
    }
    for (UINT t = 0; t < length / sizeof(Translation); ++t) {
        wchar_t prefix[64];
        std::swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translations[t].language, translations[t].codePage);
        for (const wchar_t* key : KEYS) {
            wchar_t* value = nullptr;
            UINT characters = 0;
            const std::wstring path = std::wstring(prefix) + key;
            if (::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &characters) &&
                value != nullptr)
                printLine(name + "\t" + mojitan::utf8FromWide(key) + "\t" + mojitan::utf8FromWide(value) + "\n");
        }
    }
}

} // namespace

int main() {
    ::_setmode(1, _O_BINARY);  // the lines' ends as written
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2) {
        std::fprintf(stderr, "usage: version_strings FILE...\n");
        return 2;
    }
    for (int i = 1; i < count; ++i) printVersionStrings(arguments[i]);
    ::LocalFree(arguments);
    return 0;
}
