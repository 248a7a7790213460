// The curriculum's typeface file: what the generator writes, the programs read back; a bad
// file is named with its line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "shared/screen/typeface_file.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;

// Writes typeface files into a temporary folder and checks what the reader makes of them. write()
// puts a text under the expected file name and returns its path for readTypefaceFile, while
// curriculumTypefaceName is given the folder itself. The process id and test name in the folder's
// name keep tests running side by side apart.
class TypefaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("mojitan-typeface-file-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path write(const std::string& text) const {
        // The stream is a temporary, so the file is closed before the path is returned. Each call
        // replaces the earlier content, and binary mode keeps \r\n as given.
        std::ofstream(folder / TYPEFACE_FILE, std::ios::binary) << text;
        return folder / TYPEFACE_FILE;
    }
    fs::path folder;
};

TEST_F(TypefaceFile, WhatIsWrittenReadsBack) {
    // The second name covers a family outside ASCII and an empty package.
    for (const TypefaceName& name : {TypefaceName{"Klee One", "SemiBold", "fonts-klee"},
                                     TypefaceName{"HG教科書体", "Regular", ""}}) {
        SCOPED_TRACE(name.family);
        EXPECT_EQ(readTypefaceFile(write(typefaceFileText(name))), name);
    }
}

TEST_F(TypefaceFile, CommentsBlankLinesSpacesAndCrLfAreAllowed) {
    const TypefaceName expected{"Klee One", "SemiBold", ""};
    // No package is given, so it stays empty even for the bundled family.
    EXPECT_EQ(readTypefaceFile(write("# made by hand\r\n\r\n  family =  Klee One \r\nstyle=SemiBold\r\n")), expected);
}

TEST_F(TypefaceFile, AFolderWithoutTheFileHasTheBundledFace) {
    EXPECT_EQ(curriculumTypefaceName(folder), defaultTypefaceName());
    EXPECT_EQ(defaultTypefaceName(), (TypefaceName{"Klee One", "SemiBold", "fonts-klee"}));
    write("family = Klee One\nstyle = Regular\n");
    // The same call now finds the file, so the earlier fallback must not be remembered.
    EXPECT_EQ(curriculumTypefaceName(folder).style, "Regular");
}

TEST_F(TypefaceFile, ABadFileIsNamedWithItsLine) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // Lines count from 1. A missing key belongs to no line, and with both missing the family is
    // reported.
    for (const Case& c : {Case{"family = Klee One\nKlee One\n", "typeface.txt, line 2: not \"key = value\""},
                          Case{"family = Klee One\nweight = 700\n", "line 2: unknown key \"weight\""},
                          Case{"family =\nstyle = SemiBold\n", "line 1: no value for family"},
                          Case{"family = A\nfamily = B\nstyle = S\n", "line 2: family given twice"},
                          Case{"family = Klee One\n", "names no style"},
                          Case{"style = SemiBold\n", "names no family"},
                          Case{"", "names no family"}}) {
        SCOPED_TRACE(c.text);
        try {
            readTypefaceFile(write(c.text));
            ADD_FAILURE() << "read without complaint";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
    // Reading a missing file directly is an error; only the lookup by folder falls back to the
    // default.
    EXPECT_THROW(readTypefaceFile(folder / "missing.txt"), std::runtime_error);
}

} // namespace
} // namespace mojitan
