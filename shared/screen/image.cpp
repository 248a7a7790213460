#include "shared/screen/image.h"

#include <SDL.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "shared/files/failure.h"
#include "shared/files/paths.h"

namespace mojitan {

Image::Image(int width, int height, std::vector<Rgb> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    if (width < 0 || height < 0 ||
        pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("image pixels do not match its size");
}

Image loadImage(std::string_view cp932Path, std::source_location step) {
    const std::filesystem::path file = nativePath(cp932Path, step);
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) fail(FailureCode::NOT_FOUND, step, file.string());
    if (std::filesystem::is_directory(status)) fail(FailureCode::NOT_FOUND, step, file.string() + " is a folder");

    SDL_RWops* stream = SDL_RWFromFile(file.c_str(), "rb");
    if (!stream) {
        const bool denied = errno == EACCES || errno == EPERM;
        fail(denied ? FailureCode::ACCESS_DENIED : FailureCode::FILE_SYSTEM_ERROR, step,
             file.string() + ": " + SDL_GetError());
    }
    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    SurfacePtr loaded(SDL_LoadBMP_RW(stream, 1), SDL_FreeSurface);
    // A file that is there but is no readable BMP (truncated, another format, damaged
    // header) is reported as a file failure of its own kind: code 27.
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
