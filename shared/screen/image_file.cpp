/*
 * Checks that an image's pixel count fits its size, and does the opening work a picture needs
 * before decoding: the CP932 name becomes a native path, that path is tested for existence, and
 * only then is the file opened.
 */
#include "shared/screen/image_file.h"

#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "shared/files/failure.h"
#include "shared/files/paths.h"
#include "shared/screen/image.h"

namespace mojitan {

Image::Image(int width, int height, std::vector<Rgb> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    // Negative sizes are refused first, because the casts to size_t would turn them into huge
    // values.
    if (width < 0 || height < 0 ||
        pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("image pixels do not match its size");
}

OpenedImageFile openImageFile(std::string_view cp932Path, std::source_location step) {
    std::filesystem::path file = nativePath(cp932Path, step);
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // exists() is also false when status() fails with file_type::none, so such an error ends as
    // NOT_FOUND too.
    if (!std::filesystem::exists(status)) fail(FailureCode::NOT_FOUND, step, file.string());
    if (std::filesystem::is_directory(status)) fail(FailureCode::NOT_FOUND, step, file.string() + " is a folder");
    FileHandle handle = openFileToRead(file, step);
    return OpenedImageFile{std::move(file), std::move(handle)};
}

} // namespace mojitan
