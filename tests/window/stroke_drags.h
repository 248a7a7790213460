#pragma once
// Strokes traced in a real window with xdotool, as a pupil's hand traces them: the drags the
// real-window tests of the pupil program (Linux and Windows builds) make.

#include <cmath>
#include <string>
#include <vector>

#include "shared/strokes/kanji_strokes.h"

namespace mojitan::testing {

// One press-drag-release through the points, as xdotool arguments: pressed at the first,
// moved to each of the others in turn, let go at the last and then moved a pixel aside, as a
// hand does.
inline std::vector<std::string> dragThrough(const std::string& id, const std::vector<StrokePoint>& points) {
    auto at = [&](const StrokePoint& p, long shift = 0) {
        return std::vector<std::string>{"mousemove", "--window", id, std::to_string(std::lround(p.x) + shift),
                                        std::to_string(std::lround(p.y))};
    };
    std::vector<std::string> drag = at(points.front());
    drag.insert(drag.end(), {"sleep", "0.05", "mousedown", "1", "sleep", "0.1"});
    for (std::size_t k = 1; k < points.size(); ++k) {
        const auto move = at(points[k]);
        drag.insert(drag.end(), move.begin(), move.end());
        drag.insert(drag.end(), {"sleep", "0.03"});
    }
    drag.insert(drag.end(), {"mouseup", "1", "sleep", "0.05"});
    const auto aside = at(points.back(), 1);
    drag.insert(drag.end(), aside.begin(), aside.end());
    drag.insert(drag.end(), {"sleep", "0.2"});
    return drag;
}

// A straight drag along stroke s from its first point to its last, in four moves.
inline std::vector<StrokePoint> straightWay(const KanjiStrokes& strokes, int s) {
    const StrokePoint a = strokes.points[s][1], b = strokes.endPoints[s];
    std::vector<StrokePoint> way{a};
    for (int k = 1; k <= 4; ++k) way.push_back({a.x + (b.x - a.x) * k / 4, a.y + (b.y - a.y) * k / 4});
    return way;
}

} // namespace mojitan::testing
