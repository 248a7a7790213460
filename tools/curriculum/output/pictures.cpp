#include "tools/curriculum/output/pictures.h"

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "shared/files/cp932.h"
#include "shared/screen/surface.h"
#include "tools/curriculum/output/data_files.h"

namespace mojitan::curriculum {

namespace {

// A filled box with rounded corners of radius r.
void roundBox(Surface& s, int x1, int y1, int x2, int y2, int r, int colour) {
    s.fillBox(x1 + r, y1, x2 - r, y2, colour);
    s.fillBox(x1, y1 + r, x2, y2 - r, colour);
    for (int cx : {x1 + r, x2 - r})
        for (int cy : {y1 + r, y2 - r}) s.drawEllipse(cx, cy, r, 1, colour, Fill::FILLED);
}

// A rounded box with an outline `border` pixels wide.
void framedRoundBox(Surface& s, int x1, int y1, int x2, int y2, int r, int fill, int outline, int border = 2) {
    roundBox(s, x1, y1, x2, y2, r, outline);
    roundBox(s, x1 + border, y1 + border, x2 - border, y2 - border, std::max(r - border, 1), fill);
}

void thickLine(Surface& s, int x1, int y1, int x2, int y2, int colour, int width) {
    for (int d = -(width / 2); d <= (width - 1) / 2; ++d) {
        s.drawLine(x1 + d, y1, x2 + d, y2, colour);
        s.drawLine(x1, y1 + d, x2, y2 + d, colour);
    }
}

Image crop(const Surface& s, int width, int height) {
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(s.pixel(x, y));
    return Image(width, height, std::move(pixels));
}

// A small monitor on a stand, for the computers around the shared drive.
void smallComputer(Surface& s, int left, int top, int screenColour) {
    framedRoundBox(s, left, top, left + 40, top + 30, 4, 14, 1);
    s.fillBox(left + 5, top + 5, left + 35, top + 23, screenColour);
    s.fillBox(left + 17, top + 31, left + 23, top + 35, 1);
    s.fillBox(left + 10, top + 36, left + 30, top + 38, 14);
}

} // namespace

Image drawPcNumberPicture(Typeface& typeface) {
    constexpr int W = 260, H = 330;
    static_assert(W <= PC_PICTURE_MAX_WIDTH && H <= PC_PICTURE_MAX_HEIGHT);
    Surface s;
    s.fillBox(0, 0, W - 1, H - 1, PICTURE_BACKGROUND);

    // The monitor, with a kanji on its screen being traced.
    framedRoundBox(s, 14, 10, 246, 222, 14, 14, 1, 3);
    s.fillBox(32, 28, 228, 160, 0);
    s.fillBox(35, 31, 225, 157, 3);
    s.drawText(84, 40, "字"_sj, 6, 6, 15, typeface);
    s.drawEllipse(106, 58, 9, 1, 5, Fill::FILLED);   // the pupil's brush at the first stroke
    s.drawEllipse(226, 206, 4, 1, 9, Fill::FILLED);  // power lamp

    // The number plate on the front of the monitor: this PC is number 12.
    framedRoundBox(s, 88, 166, 172, 214, 6, 15, 5, 3);
    s.drawText(112, 172, "12", 2, 2, 0, typeface);

    // Stand and foot.
    s.fillBox(114, 223, 146, 246, 1);
    framedRoundBox(s, 70, 244, 190, 258, 6, 14, 1);

    // Keyboard with three rows of keys, and the mouse on its cable.
    framedRoundBox(s, 12, 270, 206, 322, 6, 14, 1);
    for (int row = 0; row < 3; ++row)
        for (int key = 0; key < 11; ++key) {
            int x = 22 + key * 16 + (row % 2) * 6;
            int y = 278 + row * 13;
            if (x + 11 <= 198) s.fillBox(x, y, x + 11, y + 9, 15);
        }
    thickLine(s, 236, 276, 236, 286, 14, 2);
    thickLine(s, 207, 276, 236, 276, 14, 2);
    s.drawEllipse(236, 298, 11, 1.45, 1, Fill::FILLED);
    s.drawEllipse(236, 298, 9, 1.45, 15, Fill::FILLED);
    s.drawLine(227, 292, 245, 292, 1);
    s.drawLine(236, 283, 236, 292, 1);
    return crop(s, W, H);
}

Image drawDrivePicture(Typeface& typeface) {
    constexpr int W = 230, H = 250;
    static_assert(W <= DRIVE_PICTURE_MAX_WIDTH && H <= DRIVE_PICTURE_MAX_HEIGHT);
    Surface s;
    s.fillBox(0, 0, W - 1, H - 1, PICTURE_BACKGROUND);

    // The network: every computer of the room hangs on the same cable as the shared drive.
    thickLine(s, 114, 170, 114, 196, 11, 3);
    thickLine(s, 30, 196, 200, 196, 11, 3);
    for (int x : {30, 114, 200}) thickLine(s, x, 196, x, 206, 11, 3);

    // The shared drive: a server cabinet with its disks and lamps.
    framedRoundBox(s, 62, 8, 166, 172, 8, 14, 1, 3);
    for (int bay = 0; bay < 3; ++bay) {
        int y = 22 + bay * 26;
        s.fillBox(74, y, 154, y + 18, 1);
        s.fillBox(80, y + 8, 130, y + 10, 0);
        s.drawEllipse(144, y + 9, 3, 1, bay == 1 ? 13 : 9, Fill::FILLED);
    }

    // The folder the class shares, on the front of the cabinet.
    s.fillBox(78, 108, 104, 118, 12);
    roundBox(s, 78, 114, 150, 160, 3, 13);
    s.drawText(96, 128, "mjtn", 1, 1, 0, typeface);

    // Pupils' computers below, and the teacher's in the middle.
    smallComputer(s, 10, 208, 3);
    smallComputer(s, 94, 208, 10);
    smallComputer(s, 180, 208, 3);
    return crop(s, W, H);
}

void writeBmp(const Image& image, const std::filesystem::path& file) {
    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, image.width(), image.height(), 24, SDL_PIXELFORMAT_RGB24),
                       SDL_FreeSurface);
    if (!surface) throw std::runtime_error(std::string("cannot make a picture surface: ") + SDL_GetError());
    SDL_LockSurface(surface.get());
    for (int y = 0; y < image.height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
        for (int x = 0; x < image.width(); ++x) {
            Rgb p = image.pixel(x, y);
            row[3 * x] = p.r;
            row[3 * x + 1] = p.g;
            row[3 * x + 2] = p.b;
        }
    }
    SDL_UnlockSurface(surface.get());

    writeFileAtomically(file, [&](const std::filesystem::path& temporary) {
        if (SDL_SaveBMP(surface.get(), temporary.c_str()) != 0)
            throw std::runtime_error("cannot write " + file.string() + ": " + SDL_GetError());
    });
}

} // namespace mojitan::curriculum
