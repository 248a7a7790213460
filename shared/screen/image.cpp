#include "shared/screen/image.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <string>
#include <stdexcept>
#include <system_error>

#include "shared/files/failure.h"
#include "shared/files/paths.h"
#include "shared/files/safe_open.h"
#include "shared/screen/image_file.h"

namespace mojitan {

namespace {


std::uint32_t little(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Checks the headers against the file's size before SDL sees it: SDL allocates (and clears)
// the whole picture the header claims before it reads a row, so a damaged header could ask
// for gigabytes. Returns what is wrong, or nothing.
std::string bmpHeaderProblem(SDL_RWops* stream) {
    const Sint64 size = SDL_RWsize(stream);
    std::uint8_t header[54] = {};
    const size_t got = SDL_RWread(stream, header, 1, sizeof header);
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    if (got < 26 || header[0] != 'B' || header[1] != 'M') return "no BMP file header";
    const std::uint32_t dataOffset = little(header + 10, 4), infoSize = little(header + 14, 4);
    long long width, height;
    std::uint32_t bitsPerPixel, compression = 0;
    if (infoSize == 12) {  // the old OS/2 header
        width = little(header + 18, 2);
        height = little(header + 20, 2);
        bitsPerPixel = little(header + 24, 2);
    } else if (infoSize >= 40 && got >= 54) {
        width = static_cast<std::int32_t>(little(header + 18, 4));
        height = static_cast<std::int32_t>(little(header + 22, 4));
        bitsPerPixel = little(header + 28, 2);
        compression = little(header + 30, 4);
    } else {
        return "unknown BMP header";
    }
    height = height < 0 ? -height : height;  // negative: rows stored top-down
    if (width <= 0 || height <= 0 || width * height > LARGEST_IMAGE_PIXELS) return "unusable picture size";
    const bool rle = compression == 1 || compression == 2;
    if (!rle) {
        if (bitsPerPixel == 0 || bitsPerPixel > 32) return "unusable bits per pixel";
        const long long rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        if (static_cast<long long>(dataOffset) + rowBytes * height > size) return "the file is shorter than its picture";
    }
    return {};
}

} // namespace

Image loadImage(std::string_view cp932Path, std::source_location step) {
    // SDL reads no more than the checked headers ask for.
    OpenedImageFile image = openImageFile(cp932Path, step);
    const std::filesystem::path& file = image.path;
    FileHandle& opened = image.handle;
    std::FILE* stdioFile = ::fdopen(opened.get(), "rb");
    if (!stdioFile) fail(FailureCode::OUT_OF_MEMORY, step, file.string() + ": no stream for the file");
    opened.release();
    SDL_RWops* stream = SDL_RWFromFP(stdioFile, SDL_TRUE);
    if (!stream) {
        std::fclose(stdioFile);
        fail(FailureCode::OUT_OF_MEMORY, step, file.string() + ": " + SDL_GetError());
    }
    // A file that is there but is no readable BMP (truncated, another format, damaged
    // header) is reported as a file failure of its own kind: code 27.
    if (std::string problem = bmpHeaderProblem(stream); !problem.empty()) {
        SDL_RWclose(stream);
        fail(FailureCode::FILE_SYSTEM_ERROR, step, file.string() + " is not a readable BMP: " + problem);
    }
    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    SurfacePtr loaded(SDL_LoadBMP_RW(stream, 1), SDL_FreeSurface);
    if (!loaded) fail(FailureCode::FILE_SYSTEM_ERROR, step, file.string() + " is not a readable BMP: " + SDL_GetError());
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0), SDL_FreeSurface);
    if (!rgb) fail(FailureCode::OUT_OF_MEMORY, step, file.string() + ": " + SDL_GetError());

    const int width = rgb->w, height = rgb->h;
    std::vector<Rgb> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (SDL_LockSurface(rgb.get()) != 0) fail(FailureCode::OUT_OF_MEMORY, step, SDL_GetError());
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + static_cast<std::size_t>(y) * rgb->pitch;
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = Rgb{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    }
    SDL_UnlockSurface(rgb.get());
    return Image(width, height, std::move(pixels));
}

} // namespace mojitan
