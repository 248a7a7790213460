#include "shared/startup/curriculum_folder.h"

#include <windows.h>

#include <filesystem>
#include <string>

#include "shared/files/utf8_path.h"
#include "shared/files/wide_text_windows.h"
#include "shared/files/program_folder.h"

namespace mojitan {

namespace {

std::string currentFolder() {
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::current_path(ignored);
    return folder.empty() ? std::string("the current folder") : utf8Of(folder);
}

} // namespace

// The installed curriculum lies in the folder "curriculum" beside the programs; a program
// started elsewhere (a developer's build) reads the folder it was started in.
void enterCurriculumFolder() {
    std::filesystem::path folder(wideEnvironment(L"MOJITAN_CURRICULUM"));
    if (folder.empty()) {
        const std::filesystem::path beside = programFolder() / L"curriculum";
        std::error_code ignored;
        if (std::filesystem::is_directory(beside, ignored)) folder = beside;
    }
    if (!folder.empty() && !::SetCurrentDirectoryW(folder.c_str()))
        throw CurriculumMissing("the curriculum folder " + utf8Of(folder) +
                                " cannot be opened: " + windowsErrorText(::GetLastError()));
    HANDLE list = ::CreateFileW(L"種類.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (list == INVALID_HANDLE_VALUE)
        throw CurriculumMissing("the category list 種類.txt in " + currentFolder() + " cannot be read: " +
                                windowsErrorText(::GetLastError()) + " (is the curriculum installed?)");
    ::CloseHandle(list);
}

} // namespace mojitan
