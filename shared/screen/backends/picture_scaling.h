#pragma once
// The 800 × 600 picture in a window of any size: where it lies (as large as fits, centred,
// black bars beside it), its pixels scaled there by nearest neighbour (sharp, no blur), and a
// window position mapped back to the drawing-area pixel that is shown there. Scaling and
// mapping use one rule, so a press lands on exactly the pixel the pupil sees under the pointer
// at any size (at 125 % or 150 % too).

#include <cstdint>

namespace mojitan {

struct PictureView {
    int x = 0, y = 0, w = 0, h = 0;  // in window pixels
};

PictureView pictureViewFor(int windowW, int windowH);

// The drawing-area coordinate that pixel `offset` of a view `viewLength` long shows, for a
// picture `pictureLength` long: the picture pixel under the view pixel's centre. Negative
// offsets give -1; offsets past the view give pictureLength or more.
int pictureCoordinate(int offset, int viewLength, int pictureLength);

// Copies the picture (DRAWING_WIDTH × DRAWING_HEIGHT pixels of bytesPerPixel bytes, rows
// `sourcePitch` bytes apart) scaled into `view` of the destination (rows `destinationPitch`
// bytes apart, same pixel format). Both are 1 to 4 bytes per pixel.
void scalePicture(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination, int destinationPitch,
                  int bytesPerPixel, const PictureView& view);

} // namespace mojitan
