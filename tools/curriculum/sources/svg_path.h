#pragma once
// SVG path data ("d" attributes) flattened into polylines: the stroke centrelines of KanjiVG
// are cubic Béziers, but the full path grammar is accepted (M L H V C S Q T Z, absolute and
// relative, implicit repeats), so a differently written path reads the same.

#include <string_view>
#include <vector>

#include "tools/curriculum/sources/kanji_source.h"

namespace mojitan::curriculum {

// One polyline per subpath, in path coordinates. Lines and curves are sampled so that
// consecutive points lie at most `maxSpacing` apart (curves measured along their control
// polygon, which bounds their length). Throws std::invalid_argument naming the offset of
// the first thing that is not path grammar; elliptical arcs (A/a) are reported the same way.
std::vector<Polyline> parseSvgPath(std::string_view pathData, double maxSpacing = 0.25);

} // namespace mojitan::curriculum
