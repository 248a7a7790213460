// Painting the build-up pictures with the stroke brush.
#include "print/build_up.h"

#include "shared/screen/surface.h"
#include "shared/strokes/paint_stroke.h"

namespace mojitan::print {

namespace {

constexpr int PAPER_COLOUR = 15, EARLIER_COLOUR = 1;  // palette white and grey
static_assert(BuildUpSquare::LEFT >= 0 && BuildUpSquare::TOP >= 0 &&
                  BuildUpSquare::LEFT + BuildUpSquare::SIZE <= DRAWING_WIDTH &&
                  BuildUpSquare::TOP + BuildUpSquare::SIZE <= DRAWING_HEIGHT,
              "the build-up square lies inside the drawing area");

// Paints the stroke in the colour as the programs paint a traced stroke; false when the
// kanji ended where the stroke's next point was expected.
bool paint(Surface& surface, const KanjiStrokes& strokes, int s, int colour) {
    const BrushPainter brush = [&](float x, float y) {
        surface.drawEllipse(x, y, layout::BRUSH_RADIUS, 1, colour, Fill::FILLED);
    };
    return paintStroke(strokes, s, brush) == StrokePaint::STROKE_ENDED;
}

BuildUpPicture pictureOf(const Surface& surface) {
    BuildUpPicture picture(static_cast<std::size_t>(BuildUpSquare::SIZE) * BuildUpSquare::SIZE);
    std::size_t i = 0;
    const Rgb paper = Palette::colour(PAPER_COLOUR), earlier = Palette::colour(EARLIER_COLOUR);
    for (int y = BuildUpSquare::TOP; y < BuildUpSquare::TOP + BuildUpSquare::SIZE; ++y)
        for (int x = BuildUpSquare::LEFT; x < BuildUpSquare::LEFT + BuildUpSquare::SIZE; ++x) {
            const Rgb p = surface.pixel(x, y);
            picture[i++] = p == paper ? PAPER : p == earlier ? EARLIER_STROKE : NEW_STROKE;
        }
    return picture;
}

} // namespace

std::vector<BuildUpPicture> paintBuildUp(const KanjiStrokes& strokes) {
    std::vector<BuildUpPicture> pictures;
    Surface earlier;  // the strokes so far, in grey
    earlier.clear(Palette::colour(PAPER_COLOUR));
    bool kanjiEnded = false;
    for (int s = 1; s <= strokes.strokeCount; ++s) {
        Surface picture = earlier;
        if (!kanjiEnded) {
            kanjiEnded = !paint(picture, strokes, s, layout::BRUSH_COLOUR);
            paint(earlier, strokes, s, EARLIER_COLOUR);
        }
        pictures.push_back(pictureOf(picture));
    }
    return pictures;
}

} // namespace mojitan::print
