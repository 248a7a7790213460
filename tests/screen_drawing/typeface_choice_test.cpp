// Which face the program takes: exactly the one the curriculum folder names (the current
// folder's typeface file, Klee One SemiBold without one). Each case runs in a fresh process
// whose fontconfig sees only the fonts the case puts there, in a curriculum folder of its own.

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
        fs::create_directories(folder / "curriculum");
        std::ofstream(folder / "fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                             << "<fontconfig><dir>" << (folder / "fonts").string() << "</dir><cachedir>"
                                             << (folder / "cache").string() << "</cachedir></fontconfig>\n";
    }
    void TearDown() override { fs::remove_all(folder); }

    void offer(const fs::path& font) const { fs::create_symlink(font, folder / "fonts" / font.filename()); }
    void name(const std::string& text) const { std::ofstream(folder / "curriculum" / TYPEFACE_FILE) << text; }

    // In the child (which ran SetUp and the test body up to here in a folder of its own):
    // the face chosen, or the error, on stderr; exit 0 or 3.
    // With `chosen`, the program names the face itself (as the generator does).
    [[noreturn]] void choose(const TypefaceName* chosen = nullptr) const {
        ::setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
        fs::current_path(folder / "curriculum");
        int status = 0;
        try {
            if (chosen) Typeface::chooseProgramTypeface(*chosen);
            Typeface& face = Typeface::programTypeface();
            std::cerr << "chose " << face.familyName() << " " << face.styleName() << " from " << face.filePath()
                      << std::endl;
        } catch (const std::runtime_error& error) {
            std::cerr << error.what() << std::endl;
            status = 3;
        }
        fs::current_path("/");
        fs::remove_all(folder);  // the child ends without TearDown
        std::exit(status);
    }

    fs::path folder;
};

TEST_F(TypefaceChoice, KleeOneSemiBoldWhenTheFolderNamesNone) {
    if (!fs::exists(KLEE_FOLDER)) GTEST_SKIP() << "fonts-klee is not installed";
    offer(KLEE_FOLDER / "KleeOne-Regular.ttf");
    offer(KLEE_FOLDER / "KleeOne-SemiBold.ttf");
    offer(DEJAVU_FOLDER / "DejaVuSans.ttf");
    EXPECT_EXIT(choose(), ::testing::ExitedWithCode(0), "chose Klee One SemiBold from .*KleeOne-SemiBold.ttf");
}

TEST_F(TypefaceChoice, ExactlyTheFaceTheFolderNames) {
    if (!fs::exists(KLEE_FOLDER)) GTEST_SKIP() << "fonts-klee is not installed";
    offer(KLEE_FOLDER / "KleeOne-Regular.ttf");
    offer(KLEE_FOLDER / "KleeOne-SemiBold.ttf");
    name("# fitted to\nfamily = Klee One\nstyle = Regular\n");
    EXPECT_EXIT(choose(), ::testing::ExitedWithCode(0), "chose Klee One Regular from .*KleeOne-Regular.ttf");
}

TEST_F(TypefaceChoice, TheProgramsChoiceOverridesTheFolder) {
    if (!fs::exists(KLEE_FOLDER)) GTEST_SKIP() << "fonts-klee is not installed";
    offer(KLEE_FOLDER / "KleeOne-Regular.ttf");
    offer(KLEE_FOLDER / "KleeOne-SemiBold.ttf");
    name("family = Klee One\nstyle = SemiBold\n");
    const TypefaceName regular{"Klee One", "Regular", "fonts-klee"};
    EXPECT_EXIT(choose(&regular), ::testing::ExitedWithCode(0), "chose Klee One Regular from .*KleeOne-Regular.ttf");
}

// A missing face is named with its style and, where known, the package that installs it;
// fontconfig's nearest answer (DejaVu Sans has no kanji, Regular is not SemiBold) is not taken.
TEST_F(TypefaceChoice, AMissingFaceIsNamed) {
    offer(DEJAVU_FOLDER / "DejaVuSans.ttf");
    if (fs::exists(KLEE_FOLDER)) offer(KLEE_FOLDER / "KleeOne-Regular.ttf");
    EXPECT_EXIT(choose(), ::testing::ExitedWithCode(3),
                "the typeface Klee One SemiBold, which the curriculum was made for, is not installed; install the "
                "package fonts-klee");
}

TEST_F(TypefaceChoice, AMissingFaceOfNoKnownPackageIsNamed) {
    offer(DEJAVU_FOLDER / "DejaVuSans.ttf");
    name("family = HG教科書体\nstyle = Regular\n");
    EXPECT_EXIT(choose(), ::testing::ExitedWithCode(3),
                "the typeface HG教科書体 Regular, which the curriculum was made for, is not installed");
}

TEST_F(TypefaceChoice, NoFontsAtAll) {
    EXPECT_EXIT(choose(), ::testing::ExitedWithCode(3), "fonts-klee");
}

TEST_F(TypefaceChoice, ABadTypefaceFileIsNamedWithItsLine) {
    name("family = Klee One\nweight = 700\n");
    EXPECT_EXIT(choose(), ::testing::ExitedWithCode(3), "typeface.txt, line 2: unknown key \"weight\"");
}

} // namespace
} // namespace mojitan
