#pragma once
// Where a densely sampled line turns sharply: the corners of a stroke (横折, the foot of レ).

#include <cstddef>
#include <vector>

#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

// The indexes at which the line turns by at least `least` radians, measured between the
// `arm` samples before and after, each the sharpest turn within `arm` samples either side
// (the first of equals), in order.
std::vector<std::size_t> turnPeaks(const Polyline& samples, int arm, double least);

} // namespace mojitan::curriculum
