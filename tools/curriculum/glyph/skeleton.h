#pragma once
// The skeleton of a glyph: its ink thinned to one-pixel lines (8-connected), with the short
// spurs that thinning leaves at corners and bumps of the outline pruned away.

#include <cstdint>
#include <vector>

namespace mojitan::curriculum {

// Zhang–Suen thinning of a binary picture (non-zero = set); the picture's border row and
// column count as background.
std::vector<std::uint8_t> thinToSkeleton(const std::vector<std::uint8_t>& mask, int width, int height);

// Removes every branch that runs from an end pixel to a junction and is shorter than
// minLength (path length in pixels, diagonal steps √2); branches end to end (a whole short
// line) stay. One pass: what pruning leaves is not pruned again. Returns the pixels removed.
int pruneSpurs(std::vector<std::uint8_t>& skeleton, int width, int height, double minLength);

} // namespace mojitan::curriculum
