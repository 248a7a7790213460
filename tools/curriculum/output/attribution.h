#pragma once
// ATTRIBUTION.txt, placed beside the data: where the curriculum comes from and under which
// licences it may be passed on.

#include <string>

namespace mojitan::curriculum {

struct SourceVersions {
    std::string kanjiVg;          // package version, e.g. "5.0.0"
    std::string kanjidic;         // database version and date
    std::string edict;            // creation date
    std::string typefaceFamily;   // the face the strokes were fitted to
    std::string typefaceFile;
};

// UTF-8 with LF line ends (for people, not read by the programs).
std::string attributionText(const SourceVersions& versions);

} // namespace mojitan::curriculum
