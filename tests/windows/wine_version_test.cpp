// The version strings of the four Windows programs and of the set-up as Windows' version API
// reads them under wine (tests/windows/version_strings.cpp): what a file's Properties and
// Task Manager show, Japanese names included.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/window/x_session.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::Seconds;

// Checks the version information embedded in the Windows executables by running a reader program
// under wine and comparing what it prints with a table of expected strings. The test first makes
// sure the build is there, then hands the files to the reader in a single run. Its tab-separated
// output becomes a map keyed by Windows path, so the lookup has to build its key with the same
// path conversion as the command line did.
fs::path windowsBuild() { return fs::path(MOJITAN_WINDOWS_BUILD); }

// A path of this machine as the Windows programs see it: drive Z: is the root.
std::string windowsPath(const fs::path& path) {
    // The path has to be absolute: /b/x.exe becomes Z:\b\x.exe.
    std::string text = "Z:" + path.string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

// FILE -> KEY -> VALUE, as version_strings printed them.
using VersionStrings = std::map<std::string, std::map<std::string, std::string>>;

// Gives nothing unless the reader exits with 0, so a partial listing is never compared.
std::optional<VersionStrings> versionStringsOf(const std::vector<fs::path>& files) {
    std::vector<std::string> command{MOJITAN_WINE_RUN, (fs::path(MOJITAN_BINARY_DIR) / "wine-version").string(),
                                     (windowsBuild() / "bin" / "version_strings.exe").string()};
    for (const fs::path& file : files) command.push_back(windowsPath(file));
    testing::ChildProcess reader(command, {}, true);
    VersionStrings strings;
    while (std::optional<std::string> line = reader.readLine(Seconds(120))) {
        // Without a first tab the second search starts again at 0 and finds none either; the next
        // line drops such output.
        const std::size_t tab = line->find('\t'), second = line->find('\t', tab + 1);
        if (tab == std::string::npos) continue;
        const std::string file = line->substr(0, tab);
        if (second == std::string::npos) {
            // A line with one tab still enters the file with no values, which keeps it apart from
            // a file that was not reported.
            strings[file];
            continue;
        }
        // For "Z:\a.exe", "ProductName" and a value, the tabs stand at 8 and 20, so the key is the
        // 11 characters from 9. Further tabs stay in the value.
        strings[file][line->substr(tab + 1, second - tab - 1)] = line->substr(second + 1);
    }
    if (reader.waitForExit(Seconds(60)) != std::optional<int>(0)) return std::nullopt;
    return strings;
}

TEST(WineVersionStrings, TheProgramsAndTheSetUpNameThemselvesInJapanese) {
    const fs::path layout = windowsBuild() / "Mojitan";
    const fs::path installer = windowsBuild() / ("mojitan-setup-" + std::string(MOJITAN_VERSION) + ".exe");
    for (const fs::path& needed : {layout / "mojitan.exe", installer, windowsBuild() / "bin" / "version_strings.exe"}) {
        if (fs::exists(needed)) continue;
        // Only the exact value "1" turns a missing build into a failure; otherwise the test is
        // skipped.
        const char* required = std::getenv("MOJITAN_REQUIRE_WINDOWS");
        if (required != nullptr && std::string(required) == "1")
            FAIL() << "no " << needed << " (make windows-installer)";
        GTEST_SKIP() << "no " << needed << " (make windows-installer)";
    }
    struct Case {
        fs::path file;
        // An empty original leaves OriginalFilename unchecked, as for the set-up.
        std::string description, product, original;
    };
    const std::vector<Case> cases{
        {layout / "mojitan.exe", "もじたん（児童用）", "もじたん Mojitan", "mojitan.exe"},
        {layout / "mojitan-teacher.exe", "もじたん（先生用）", "もじたん Mojitan", "mojitan-teacher.exe"},
        {layout / "mojitan-print.exe", "もじたん（プリント）", "もじたん Mojitan", "mojitan-print.exe"},
        {layout / "mojitan-report.exe", "もじたん（授業のまとめ）", "もじたん Mojitan", "mojitan-report.exe"},
        {installer, "もじたん（Mojitan）" MOJITAN_VERSION " のセットアップ", "もじたん Mojitan", ""},
    };
    std::vector<fs::path> files;
    for (const Case& c : cases) files.push_back(c.file);
    const std::optional<VersionStrings> strings = versionStringsOf(files);
    ASSERT_TRUE(strings) << "version_strings.exe failed under wine";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const auto found = strings->find(windowsPath(c.file));
        // Ends the whole test, while the EXPECT lines below let the remaining fields and files be
        // compared.
        ASSERT_NE(found, strings->end()) << "no line of the file";
        const std::map<std::string, std::string>& values = found->second;
        // A missing key reads as "(none)", so the comparison fails with a visible reason.
        auto value = [&](const std::string& key) {
            const auto it = values.find(key);
            return it == values.end() ? std::string("(none)") : it->second;
        };
        EXPECT_EQ(value("FileDescription"), c.description);
        EXPECT_EQ(value("ProductName"), c.product);
        EXPECT_EQ(value("ProductVersion"), MOJITAN_VERSION);
        EXPECT_EQ(value("CompanyName"), "The Mojitan developers");
        if (!c.original.empty()) EXPECT_EQ(value("OriginalFilename"), c.original);
    }
}

} // namespace
} // namespace mojitan
