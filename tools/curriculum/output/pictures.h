#pragma once
// The two pictures of the pupil program's set-up screens, drawn with the programs' own
// drawing operations in the palette colours, on the screens' background colour 2 so that
// they sit seamlessly on them.

#include <filesystem>

#include "shared/layout.h"
#include "shared/screen/image.h"
#include "shared/screen/typeface.h"

namespace mojitan::curriculum {

// pa1.bmp on the PC-number screen: a computer with its number plate; pa2.bmp on the drive
// screen: the class's shared drive. Their places and room are the layout's.
using layout::DRIVE_PICTURE_MAX_HEIGHT;
using layout::DRIVE_PICTURE_MAX_WIDTH;
using layout::PC_PICTURE_MAX_HEIGHT;
using layout::PC_PICTURE_MAX_WIDTH;
constexpr int PICTURE_BACKGROUND = 2;

Image drawPcNumberPicture(Typeface& typeface);
Image drawDrivePicture(Typeface& typeface);

// A 24-bit BMP through SDL, written under a temporary name and renamed. Throws
// std::runtime_error naming the file.
void writeBmp(const Image& image, const std::filesystem::path& file);

} // namespace mojitan::curriculum
