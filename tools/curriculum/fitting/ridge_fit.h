#pragma once
// One stroke fitted onto the glyph's own stroke: the placed source centreline moved as a
// whole to where it lies deepest in the ink, then every sample pulled onto the distance
// ridge (piece by piece between sharp corners), and the ends that lie off the ink cut.

#include <cstdint>
#include <vector>

#include "tools/curriculum/glyph/glyph_field.h"
#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

class RidgeFitter {
public:
    // The field needs its INSIDE map.
    explicit RidgeFitter(const GlyphField& field) : field_(field) {}

    // The placed source stroke on the glyph's ridge; empty when it finds no ink.
    Polyline refineStroke(const Polyline& placed) const;

    // Ink near other strokes' lines counts for little while a stroke is fitted again, so a
    // stroke that landed on a neighbour's ink moves to ink of its own. claims holds, per
    // field pixel, a bit for each stroke whose line runs close by; own is this stroke's bit.
    void avoid(const std::vector<std::uint32_t>* claims, std::uint32_t own) { claims_ = claims, own_ = own; }

private:
    double inside(Point2 p) const { return field_.insideAt(p.x, p.y); }
    bool claimedByOthers(int x, int y) const {
        return claims_ && field_.contains(x, y) && ((*claims_)[field_.index(x, y)] & ~own_) != 0;
    }
    double depth(Point2 p) const;
    struct Snapped {
        Polyline points;
        std::vector<Point2> normals;
        std::vector<int> offsets;
    };
    Snapped snapToRidge(const Polyline& samples) const;
    Polyline snapPiecewise(const Polyline& samples) const;
    Polyline trimToInk(const Polyline& path) const;

    const GlyphField& field_;
    const std::vector<std::uint32_t>* claims_ = nullptr;
    std::uint32_t own_ = 0;
};

} // namespace mojitan::curriculum
