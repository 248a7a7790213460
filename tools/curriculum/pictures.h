#pragma once
// The two pictures of the pupil program's set-up screens, drawn with the programs' own
// drawing operations in the palette colours, on the screens' background colour 2 so that
// they sit seamlessly on them.

#include <filesystem>

#include "shared/screen/image.h"
#include "shared/screen/typeface.h"

namespace mojitan::curriculum {

// pa1.bmp, shown at (530, 250) on the PC-number screen: a computer with its number plate.
constexpr int PC_PICTURE_MAX_WIDTH = 270, PC_PICTURE_MAX_HEIGHT = 350;
// pa2.bmp, shown at (570, 350) on the drive screen: the class's shared drive.
constexpr int DRIVE_PICTURE_MAX_WIDTH = 230, DRIVE_PICTURE_MAX_HEIGHT = 250;
constexpr int PICTURE_BACKGROUND = 2;

Image drawPcNumberPicture(Typeface& typeface);
Image drawDrivePicture(Typeface& typeface);

// A 24-bit BMP through SDL, written under a temporary name and renamed. Throws
// std::runtime_error naming the file.
void writeBmp(const Image& image, const std::filesystem::path& file);

} // namespace mojitan::curriculum
