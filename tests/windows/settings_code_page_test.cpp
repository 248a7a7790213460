// A settings file as Notepad saves it on Japanese Windows: "ANSI" (code page 932), "Unicode"
// (UTF-16 with its mark) or UTF-8, with a drive_root of Japanese names, gives the same folder.
// A line that is text of neither UTF-8 nor the code page is refused with the file and the
// line. Run with the system's code page 932 (ctest gives wine a Japanese locale).

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "shared/files/utf8_path.h"
#include "shared/settings/settings.h"
#include "tests/support/temp_folder.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;

Settings readFile(const fs::path& file) {
    return readSettings(file, [](const char*) -> const char* { return nullptr; }, false);
}

std::string inCodePage(UINT codePage, const std::wstring& text) {
    const int length = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                          nullptr);
    return bytes;
}

std::string utf16le(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t unit : text) bytes += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return bytes;
}

TEST(SettingsCodePage, AnsiUnicodeAndUtf8FilesGiveTheSameFolder) {
    ASSERT_EQ(::GetACP(), 932u) << "the test needs the system's code page 932 (LC_ALL=ja_JP.UTF-8 under wine)";
    // ソ and 表 end in the byte 0x5C, a backslash in ASCII.
    const std::wstring root = L"C:\\教室\\ソ表ドライブ";
    const std::wstring text = L"# ２年１組の教室\r\ndrive_root = " + root + L"\r\ndrive = Q\r\npc = 7\r\n";
    testing::TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"ANSI (932)", inCodePage(932, text)},
        {"Unicode", utf16le(text)},
        {"UTF-8", inCodePage(CP_UTF8, text)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + inCodePage(CP_UTF8, text)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        ASSERT_NO_THROW(settings = readFile(folder.write("mojitan.conf", c.bytes)));
        EXPECT_EQ(settings.driveRoot.wstring(), root);
        EXPECT_EQ(settings.driveLetter, 'Q');
        EXPECT_EQ(settings.pcNumber, 7);
    }
}

TEST(SettingsCodePage, ALineOfNeitherUtf8NorTheCodePageIsRefusedWithTheFileAndTheLine) {
    testing::TempFolder folder;
    // 0x81 0x20: a lead byte of 932 with no character after it.
    const fs::path file = folder.write("mojitan.conf", inCodePage(932, L"# 教室\r\ndrive = Q\r\n") +
                                                           "drive_root = C:\\\x81\x20\r\n");
    try {
        readFile(file);
        ADD_FAILURE() << "accepted";
    } catch (const SettingsError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(utf8Of(file) + ":3: text neither of UTF-8 nor of the system's code page 932"),
                  std::string::npos)
            << message;
    }
}

} // namespace
} // namespace mojitan
