/*
 * Paints two fixed pictures on a surface the caller supplies, with all text in the program's
 * typeface. Both begin by filling the whole 800 × 600 area, so what the surface held before does
 * not show. After that the order of calls is part of the picture, since later shapes cover or XOR
 * what lies beneath them. The golden scene's tests expect these coordinates, so moving a shape
 * there means changing the checks too.
 */
#include "tests/screen_drawing/golden_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include "shared/files/cp932.h"
#include "shared/screen/image.h"
#include "shared/screen/typeface.h"

namespace mojitan::testing {

void drawGoldenScene(Surface& s) {
    Typeface& face = Typeface::programTypeface();
    s.fillBox(0, 0, 799, 599, 2);
    s.fillBox(20, 130, 60, 170, 5);
    // Radius 50 at aspect 0.3 gives a half-height of 15: columns 470 to 570, rows 7 to 37.
    s.drawEllipse(520, 22, 50, 0.3, 3, Fill::FILLED);
    s.fillBox(199, 99, 570, 463, 15);
    s.drawLine(385, 99, 385, 463, 1, LineStyle::DASH_DOT);
    s.drawLine(199, 281, 570, 281, 1, LineStyle::DASH_DOT);
    s.drawBox(204, 104, 565, 458, 1, LineStyle::DASH_DOT);
    s.drawText(200, 100, "右"_sj, 20, 20, 14, face);
    s.fillBox(200, 50, 510, 80, 9);
    s.drawText(215, 57, "次は 1画目をなぞろう！"_sj, 1, 1, 0, face);
    s.drawText(20, 300, "A:"_sj, 2, 2, 15, face);
    // The leading blank takes a half-width cell of 18 pixels at double size, so the digits start
    // at x = 38.
    s.drawText(20, 400, " 12"_sj, 2, 2, 13, face);
    s.fillBox(490, 490, 570, 580, 13);
    s.drawText(495, 495, "→"_sj, 4, 4, 0, face);
    s.drawText(495, 495, "↑"_sj, 4, 4, 0, face);
}

void drawOperationsScene(Surface& s) {
    Typeface& face = Typeface::programTypeface();
    s.fillBox(0, 0, 799, 599, 0);
    for (int c = 0; c < Palette::COLOUR_COUNT; ++c) {
        s.fillBox(10 + c * 30, 10, 35 + c * 30, 40, c);
        s.drawText(12 + c * 30, 44, std::to_string(c % 10), 1, 1, 15 - c, face);
    }
    s.fillBox(500, 10, 790, 70, 15);
    s.fillBox(520, 20, 640, 90, 4, DrawOp::XOR);
    s.drawEllipse(700, 50, 70, 0.5, 12, Fill::FILLED, DrawOp::XOR);
    s.fillBox(650, 15, 780, 30, 6, DrawOp::XOR);
    s.fillBox(650, 15, 780, 30, 6, DrawOp::XOR);
    // The aspects run from 0.25 to 2.05, so both flat and tall ellipses are drawn.
    for (int i = 0; i < 5; ++i) s.drawEllipse(90 + i * 95, 130, 40, 0.25 + 0.45 * i, 9 + i, Fill::OUTLINE);
    for (int a = 0; a < 24; ++a) {
        const double angle = a * 3.14159265358979 / 12;
        s.drawLine(650, 200, 650 + 90 * std::cos(angle), 200 + 90 * std::sin(angle), 1 + a % 15,
                   a % 2 ? LineStyle::DASH_DOT : LineStyle::SOLID);
    }
    s.drawBox(20.4, 230.6, 300.5, 300.5, 14);
    s.drawBox(30, 240, 290, 290, 11, LineStyle::DASH_DOT);
    int x = 20;
    for (int h = 1; h <= 4; ++h) {
        s.drawText(x, 320, "字"_sj, h, 1 + (h % 3), 15, face);
        x += 36 * h + 6;
    }
    s.drawText(20, 450, "ひらがな キリン 漢字 ABCxyz 123 ！？"_sj, 1, 2, 10, face);
    s.drawText(20, 490, "はねる とめる はらう"_sj, 2, 1, 13, face);
    std::vector<Rgb> pixels;
    // Filled row by row, as 60 × 40 pixels. The largest channel values are 236, 234 and 189, so
    // the casts to 8 bits lose nothing.
    for (int y = 0; y < 40; ++y)
        for (int px = 0; px < 60; ++px)
            pixels.push_back(Rgb{static_cast<std::uint8_t>(px * 4), static_cast<std::uint8_t>(y * 6),
                                 static_cast<std::uint8_t>((px ^ y) * 3)});
    const Image image(60, 40, pixels);
    s.showImage(image, 420.4, 330.6);
    s.showImage(image, 500.5, 330.5);
    s.showImage(image, 770, 570);
    s.fillBox(-20, 560, 30, 620, 5);
    s.drawEllipse(799, 300, 40, 1.0, 3, Fill::FILLED);
    s.drawLine(-50, 599, 850, 540, 14);
    s.drawText(760, -10, "右"_sj, 2, 2, 15, face);
}

} // namespace mojitan::testing
