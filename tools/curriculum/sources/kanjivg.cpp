/*
 * Finds one kanji's SVG file by its code point and turns its path elements into sampled stroke
 * polylines. Reading hands the text to the parser, which collects the paths, checks each id
 * against its position and flattens each path through parseSvgPath. A failed check ends the work
 * with a message in problem, ok still false and no strokes, so a caller never gets a partial
 * character.
 */
#include "tools/curriculum/sources/kanjivg.h"

#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/curriculum/sources/svg_path.h"

namespace mojitan::curriculum {

namespace {

// Pads to five digits: 学 is U+5B66 and gives "05b66". Both the file name and the expected ids rest
// on this form.
std::string hexCode(char32_t kanji) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%05x", static_cast<unsigned>(kanji));
    return buffer;
}

// Parent before children, siblings in order: paths nested in groups at whatever depth come out in
// document order, which the id check relies on.
void collectPaths(const pugi::xml_node& node, std::vector<pugi::xml_node>& paths) {
    for (pugi::xml_node child : node.children()) {
        if (std::string_view(child.name()) == "path") paths.push_back(child);
        collectPaths(child, paths);
    }
}

} // namespace

std::filesystem::path kanjiVgFile(const std::filesystem::path& packageDir, char32_t kanji) {
    return packageDir / "dist" / "main" / (hexCode(kanji) + ".svg");
}

KanjiVgStrokes parseKanjiVgSvg(const std::string& svgText, char32_t kanji) {
    KanjiVgStrokes result;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(svgText.data(), svgText.size());
    if (!parsed) {
        result.problem = std::string("KanjiVG file is not well-formed XML: ") + parsed.description();
        return result;
    }
    std::vector<pugi::xml_node> paths;
    collectPaths(doc, paths);
    if (paths.empty()) {
        result.problem = "KanjiVG file has no stroke paths";
        return result;
    }
    const std::string idStem = "kvg:" + hexCode(kanji) + "-s";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string expectedId = idStem + std::to_string(i + 1);
        std::string id = paths[i].attribute("id").value();
        // The ids carry the stroke numbers; a file whose paths are not numbered 1, 2, … in
        // document order would give a wrong stroke order without any other sign.
        if (id != expectedId) {
            result.problem = "KanjiVG path " + std::to_string(i + 1) + " has id \"" + id + "\", expected \"" +
                             expectedId + "\"";
            result.strokes.clear();
            return result;
        }
        std::vector<Polyline> subpaths;
        // parseSvgPath reports bad path data by throwing; catching it here turns it into a problem
        // of this one kanji.
        try {
            subpaths = parseSvgPath(paths[i].attribute("d").value());
        } catch (const std::invalid_argument& e) {
            result.problem = "KanjiVG stroke " + std::to_string(i + 1) + ": " + e.what();
            result.strokes.clear();
            return result;
        }
        // Zero is possible too: path data that is empty or holds a lone moveto such as "M10 10"
        // yields no subpath.
        if (subpaths.size() != 1) {
            result.problem = "KanjiVG stroke " + std::to_string(i + 1) + " has " + std::to_string(subpaths.size()) +
                             " subpaths, expected one";
            result.strokes.clear();
            return result;
        }
        result.strokes.push_back(std::move(subpaths.front()));
    }
    result.ok = true;
    return result;
}

KanjiVgStrokes readKanjiVgStrokes(const std::filesystem::path& packageDir, char32_t kanji) {
    std::filesystem::path file = kanjiVgFile(packageDir, kanji);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        KanjiVgStrokes missing;
        missing.problem = "no KanjiVG file " + file.string();
        return missing;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseKanjiVgSvg(text.str(), kanji);
}

} // namespace mojitan::curriculum
