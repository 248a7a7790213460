// Which face the program takes: each case runs in a fresh process whose fontconfig sees
// only the fonts the case puts there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "shared/screen/typeface.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;

const fs::path KLEE_FOLDER = "/usr/share/fonts/truetype/klee";
const fs::path DEJAVU_FOLDER = "/usr/share/fonts/truetype/dejavu";

class TypefaceChoice : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process, fontconfig unread
        folder = fs::temp_directory_path() /
                 ("mojitan-fonts-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder / "fonts");
        fs::create_directories(folder / "cache");
        std::ofstream(folder / "fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                             << "<fontconfig><dir>" << (folder / "fonts").string() << "</dir><cachedir>"
                                             << (folder / "cache").string() << "</cachedir></fontconfig>\n";
    }
    void TearDown() override { fs::remove_all(folder); }

    void offer(const fs::path& font) const { fs::create_symlink(font, folder / "fonts" / font.filename()); }

    // In the child (which ran SetUp and the test body up to here in a folder of its own):
    // the face chosen, or the error, on stderr; exit 0 or 3.
    [[noreturn]] void choose() const {
        ::setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
        int status = 0;
        try {
            Typeface& face = Typeface::programTypeface();
            std::cerr << "chose " << face.familyName() << " from " << face.filePath() << std::endl;
        } catch (const std::runtime_error& error) {
            std::cerr << error.what() << std::endl;
            status = 3;
        }
        fs::remove_all(folder);  // the child ends without TearDown
        std::exit(status);
    }

    fs::path folder;
};

TEST_F(TypefaceChoice, KleeOneSemiBoldWhenTheTextbookFaceIsMissing) {
    if (!fs::exists(KLEE_FOLDER)) GTEST_SKIP() << "fonts-klee is not installed";
    offer(KLEE_FOLDER / "KleeOne-Regular.ttf");
    offer(KLEE_FOLDER / "KleeOne-SemiBold.ttf");
    offer(DEJAVU_FOLDER / "DejaVuSans.ttf");
    EXPECT_EXIT(choose(), ::testing::ExitedWithCode(0), "chose Klee One from .*KleeOne-SemiBold.ttf");
}

TEST_F(TypefaceChoice, FontconfigsFallbackIsNotTaken) {
    // Fontconfig answers every question with what it has; DejaVu Sans has no kanji.
    offer(DEJAVU_FOLDER / "DejaVuSans.ttf");
    EXPECT_EXIT(choose(), ::testing::ExitedWithCode(3), "HG教科書体.*Klee One SemiBold.*install the package fonts-klee");
}

TEST_F(TypefaceChoice, TheRegularWeightIsNotTheSemiBold) {
    if (!fs::exists(KLEE_FOLDER)) GTEST_SKIP() << "fonts-klee is not installed";
    offer(KLEE_FOLDER / "KleeOne-Regular.ttf");
    EXPECT_EXIT(choose(), ::testing::ExitedWithCode(3), "fonts-klee");
}

TEST_F(TypefaceChoice, NoFontsAtAll) {
    EXPECT_EXIT(choose(), ::testing::ExitedWithCode(3), "fonts-klee");
}

} // namespace
} // namespace mojitan
