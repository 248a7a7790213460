// The Linux and the Windows build draw the same pixels: the golden scene (the model kanji
// at 20 × 20 in the curriculum's typeface emboldened to weight 700, text at every size, every
// drawing operation), which each build's drawing test writes into its snapshots folder, is
// the same picture pixel for pixel. The Windows build's tests run first (make test).

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Picture read(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

TEST(SamePictures, TheGoldenSceneOfTheWindowsBuildIsTheLinuxBuildsPixelForPixel) {
    const fs::path linux = fs::path(MOJITAN_BINARY_DIR) / "snapshots" / "primitives.png";
    const fs::path windows = fs::path(MOJITAN_WINDOWS_BUILD) / "snapshots" / "primitives.png";
    if (!fs::exists(windows)) {
        const char* required = std::getenv("MOJITAN_REQUIRE_WINDOWS");
        if (required != nullptr && std::string(required) == "1")
            FAIL() << "no " << windows << ": run the Windows build's tests first";
        GTEST_SKIP() << "no " << windows;
    }
    const Picture a = read(linux), b = read(windows);
    ASSERT_EQ(a.width, 800u) << linux;
    ASSERT_EQ(b.width, 800u) << windows;
    ASSERT_EQ(a.height, b.height);
    std::size_t differing = 0, first = a.rgb.size();
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) {
            if (differing++ == 0) first = i / 3;
        }
    EXPECT_EQ(differing, 0u) << "first at (" << first % 800 << ", " << first / 800 << ")";
}

} // namespace
