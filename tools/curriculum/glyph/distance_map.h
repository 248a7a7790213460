#pragma once
// Exact Euclidean distance maps over a small binary picture (one byte per pixel, row-major).

#include <cstdint>
#include <vector>

namespace mojitan::curriculum {

// Distance from every pixel to the nearest pixel whose byte is non-zero (0 on such pixels).
// Where the picture holds no such pixel at all, every distance is DISTANCE_NONE.
constexpr float DISTANCE_NONE = 1e9f;
std::vector<float> distanceTo(const std::vector<std::uint8_t>& target, int width, int height);

// As distanceTo, and also the index (y · width + x) of a nearest target pixel (−1 when there is none).
std::vector<float> distanceTo(const std::vector<std::uint8_t>& target, int width, int height,
                              std::vector<int>& nearest);

} // namespace mojitan::curriculum
