// loadImage: BMP files as SDL writes them, in every pixel format, and the failures.

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/paths.h"
#include "shared/screen/image.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;

// A drive folder of its own: drive T: is <root>/t.
class LoadImage : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together give each test its own folder, even when several run
        // at once.
        root = fs::temp_directory_path() / ("mojitan-image-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "t");
        // The drive root outlives the test, so the old value must be read before it is replaced;
        // TearDown puts it back.
        previousRoot = driveRoot();
        setDriveRoot(root);
    }
    void TearDown() override {
        setDriveRoot(previousRoot);
        fs::remove_all(root);
    }
    fs::path file(const std::string& name) const { return root / "t" / name; }

    // A 7 × 5 picture whose every pixel has its own colour, saved by SDL in the given format.
    void saveBmp(const fs::path& path, Uint32 format) const {
        // The deleter frees the surface even when an ASSERT below returns early.
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
            SDL_CreateRGBSurfaceWithFormat(0, 7, 5, SDL_BITSPERPIXEL(format), format), SDL_FreeSurface);
        ASSERT_TRUE(s) << SDL_GetError();
        if (SDL_ISPIXELFORMAT_INDEXED(format)) {
            SDL_Color colours[35];
            // The palette gets one entry per pixel, 7 × 5 = 35, counted row by row: entry 10 is
            // the colour of x = 3, y = 1.
            for (int i = 0; i < 35; ++i) colours[i] = expected(i % 7, i / 7);
            SDL_SetPaletteColors(s->format->palette, colours, 0, 35);
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                SDL_Color c = expected(x, y);
                SDL_Rect r{x, y, 1, 1};
                // An indexed surface stores the palette position, so pixel (3, 1) gets 10; the
                // other formats store the colour packed by SDL.
                Uint32 value = SDL_ISPIXELFORMAT_INDEXED(format) ? static_cast<Uint32>(y * 7 + x)
                                                                 : SDL_MapRGBA(s->format, c.r, c.g, c.b, 255);
                // Filling a rectangle of one pixel lets SDL handle the differing pixel sizes and
                // row lengths.
                SDL_FillRect(s.get(), &r, value);
            }
        ASSERT_EQ(SDL_SaveBMP(s.get(), path.c_str()), 0) << SDL_GetError();
    }
    static SDL_Color expected(int x, int y) {
        // The factors keep every channel within a byte: red ends at 185, green at 203, and blue
        // falls from 200 to 118. Red depends on x alone and green on y alone, so swapped channels,
        // mirrored columns or upside-down rows show up. Pixel (2, 1) is 65, 53, 175.
        return SDL_Color{static_cast<Uint8>(30 * x + 5), static_cast<Uint8>(50 * y + 3), static_cast<Uint8>(200 - 9 * x - 7 * y), 255};
    }
    static void expectFailure(const std::string& path, int code) {
        try {
            loadImage(path);
            ADD_FAILURE() << path << " was loaded";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), code) << path << ": " << failure.what();
        }
    }

    fs::path root, previousRoot;
};

TEST_F(LoadImage, EveryPixelFormatBecomesTheSameRgb) {
    for (auto [name, format] : {std::pair{"24.bmp", SDL_PIXELFORMAT_BGR24}, {"32.bmp", SDL_PIXELFORMAT_ARGB8888},
                                {"8.bmp", SDL_PIXELFORMAT_INDEX8}, {"565.bmp", SDL_PIXELFORMAT_RGB565}}) {
        saveBmp(file(name), format);
        Image image = loadImage(std::string("T:\\") + name);
        ASSERT_EQ(image.width(), 7) << name;
        ASSERT_EQ(image.height(), 5) << name;
        const bool coarse = std::string(name) == "565.bmp";  // 5 and 6 bits per channel
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                SDL_Color c = expected(x, y);
                Rgb p = image.pixel(x, y);
                // Five bits drop the three lowest, an error of at most 7, and green's six bits
                // lose at most 3, so 8 and 4 are enough. The other formats must match exactly.
                EXPECT_NEAR(p.r, c.r, coarse ? 8 : 0) << name << " " << x << "," << y;
                EXPECT_NEAR(p.g, c.g, coarse ? 4 : 0) << name << " " << x << "," << y;
                EXPECT_NEAR(p.b, c.b, coarse ? 8 : 0) << name << " " << x << "," << y;
            }
    }
}

TEST_F(LoadImage, JapaneseNamesAreMappedLikeEveryPath) {
    fs::create_directories(root / "t" / u8"絵");
    // That byte is the backslash, so splitting the CP932 path byte by byte would cut the name in
    // two. The file is created under its Unicode name and loaded through the CP932 one.
    saveBmp(root / "t" / u8"絵" / u8"表.bmp", SDL_PIXELFORMAT_BGR24);  // 表 ends in byte 0x5C
    Image image = loadImage("T:\\絵\\表.bmp"_sj);
    EXPECT_EQ(image.width(), 7);
}

TEST_F(LoadImage, MissingFileOrFolderFailsWith63) {
    // The failure must report the line of the loadImage call, which has to stay exactly two lines
    // below this one.
    const int line = __LINE__ + 2;
    try {
        loadImage("T:\\pa1.bmp");
        ADD_FAILURE() << "loaded a missing file";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), 63);
        EXPECT_EQ(failure.stepLine(), line);
    }
    expectFailure("T:\\nowhere\\pa1.bmp", 63);
    // A folder that bears the picture's name counts as missing (63), not as an irregular file
    // (75).
    fs::create_directories(file("folder.bmp"));
    expectFailure("T:\\folder.bmp", 63);
    expectFailure("Q:\\pa1.bmp", 72);  // no such drive
}

TEST_F(LoadImage, WhatIsNotARegularFileFailsWith75WithoutWaiting) {
    ASSERT_EQ(::mkfifo(file("fifo.bmp").c_str(), 0666), 0);  // would block an ordinary open
    expectFailure("T:\\fifo.bmp", 75);
    // This device never reaches an end, so reading it whole would not finish. The link also shows
    // that its target is what gets judged.
    fs::create_symlink("/dev/zero", file("zero.bmp"));
    expectFailure("T:\\zero.bmp", 75);
}

TEST_F(LoadImage, DamagedFilesFailWith27) {
    saveBmp(file("whole.bmp"), SDL_PIXELFORMAT_BGR24);
    std::string whole;
    {
        std::ifstream in(file("whole.bmp"), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 60u);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // anything loads them.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(file(name), std::ios::binary) << bytes;
    };
    write("empty.bmp", "");
    write("garbage.bmp", "this is not a picture at all, just some text in a file");
    write("header.bmp", whole.substr(0, 10));
    // Half the file keeps the complete header but lacks part of the pixel rows.
    write("half.bmp", whole.substr(0, whole.size() / 2));
    write("png.bmp", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0'));
    // A well-formed header that claims a picture of 60000 × 60000 pixels with no data behind it.
    std::string huge = whole.substr(0, 54);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        // BMP numbers are stored lowest byte first: 60000 is 0xEA60 and becomes 60 EA 00 00.
        for (int i = 0; i < 4; ++i) huge[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Offsets 18 and 22 hold the width and height. At three bytes per pixel this claims 10.8
    // billion bytes, more than 32 bits can count.
    put32(18, 60000);
    put32(22, 60000);
    write("huge.bmp", huge);
    // Now 48 million bytes are claimed, which could be allocated, so the failure has to come from
    // the absent rows.
    put32(18, 4000);  // a plausible size, but the rows are not in the file
    put32(22, 4000);
    write("rowless.bmp", huge);
    for (const char* name : {"empty.bmp", "garbage.bmp", "header.bmp", "half.bmp", "png.bmp", "huge.bmp", "rowless.bmp"})
        expectFailure(std::string("T:\\") + name, 27);
}

} // namespace
} // namespace mojitan
