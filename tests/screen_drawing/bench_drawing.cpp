// Speed of the drawing the programs repeat most: the drag loop's direction box and counting
// word, the stroke brush's discs, rendering a model kanji for the first time, and the window's
// scaling of the picture at 125 %, 150 % and 200 % (each present of an enlarged window).

#include <benchmark/benchmark.h>

#include <cmath>

#include <cstdint>
#include <vector>

#include "shared/files/cp932.h"
#include "shared/screen/backends/picture_scaling.h"
#include "shared/screen/surface.h"
#include "shared/screen/typeface.h"

namespace mojitan {
namespace {

void BM_CountingWordTwoByTwo(benchmark::State& state) {
    Surface s;
    Typeface& face = Typeface::programTypeface();
    const std::string word = "い～ち"_sj;
    for (auto _ : state) {
        s.fillBox(200, 490, 463, 580, 2);
        s.drawText(200, 510, word, 2, 2, 13, face);
    }
    benchmark::DoNotOptimize(s.pixel(210, 520));
}
BENCHMARK(BM_CountingWordTwoByTwo);

void BM_DirectionBoxTwoArrows(benchmark::State& state) {
    Surface s;
    Typeface& face = Typeface::programTypeface();
    const std::string right = "→"_sj, up = "↑"_sj;
    for (auto _ : state) {
        s.fillBox(490, 490, 570, 580, 13);
        s.drawText(495, 495, right, 4, 4, 0, face);
        s.drawText(495, 495, up, 4, 4, 0, face);
    }
    benchmark::DoNotOptimize(s.pixel(530, 530));
}
BENCHMARK(BM_DirectionBoxTwoArrows);

// One traced stroke: 300 brush discs of radius 10 at real centres along a slanted segment.
void BM_StrokeOf300Discs(benchmark::State& state) {
    Surface s;
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) s.drawEllipse(230 + i, 150 + 0.37 * i, 10, 1, 0, Fill::FILLED);
    }
    benchmark::DoNotOptimize(s.pixel(300, 180));
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_StrokeOf300Discs);

// A model kanji at 20 × 20 not yet in the cache: a different kanji every time.
void BM_ModelKanjiFirstRendering(benchmark::State& state) {
    Typeface& face = Typeface::programTypeface();
    char32_t next = U'\u4E00';
    for (auto _ : state) {
        const GlyphBitmap& g = face.glyph(next, 2, 20, 20);
        benchmark::DoNotOptimize(g.coverage.data());
        if (++next > U'\u9FA0') next = U'\u4E00';
    }
}
BENCHMARK(BM_ModelKanjiFirstRendering);

void BM_FullScreenBox(benchmark::State& state) {
    Surface s;
    for (auto _ : state) s.fillBox(0, 0, 1024, 764, 2);
    benchmark::DoNotOptimize(s.pixel(400, 300));
}
BENCHMARK(BM_FullScreenBox);

// The 800 × 600 picture (32-bit pixels) into a window state.range(0) pixels wide.
void BM_PictureScaledIntoTheWindow(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT, 0x00112233u);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * height);
    const PictureView view = pictureViewFor(width, height);
    for (auto _ : state) {
        scalePicture(reinterpret_cast<const std::uint8_t*>(picture.data()), DRAWING_WIDTH * 4,
                     reinterpret_cast<std::uint8_t*>(window.data()), width * 4, 4, view);
        benchmark::DoNotOptimize(window.data());
    }
}
BENCHMARK(BM_PictureScaledIntoTheWindow)->Arg(1000)->Arg(1200)->Arg(1600);

} // namespace
} // namespace mojitan
