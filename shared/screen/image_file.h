#pragma once
// What both picture readers (image.cpp with SDL, image_web.cpp with our own BMP decoder) do
// before they decode: the picture's file found by its CP932 name and opened.

#include <filesystem>
#include <source_location>
#include <string_view>

#include "shared/files/safe_open.h"

namespace mojitan {

struct OpenedImageFile {
    std::filesystem::path path;
    FileHandle handle;
};

// The file named cp932Path, opened for reading without blocking and only as a regular file
// (a FIFO of this name must not freeze the window). Fails with 63 when nothing or a folder
// stands there, and with the safe open's codes otherwise.
OpenedImageFile openImageFile(std::string_view cp932Path, std::source_location step);

} // namespace mojitan
