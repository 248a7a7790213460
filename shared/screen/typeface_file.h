#pragma once
// The typeface a curriculum was fitted to, named in a small text file of the curriculum
// folder: the stroke points only lie on the glyph they were fitted to, so both programs draw
// with exactly that face and the generator writes the file beside the data it makes.
//
// The file (UTF-8, one "key = value" per line, "#" starts a comment line):
//
//     family = Klee One
//     style = SemiBold
//     package = fonts-klee        (optional: the Debian package that installs the face)

#include <filesystem>
#include <string>

namespace mojitan {

// The file's name in the curriculum folder (the programs' current folder).
inline constexpr const char* TYPEFACE_FILE = "typeface.txt";

struct TypefaceName {
    std::string family, style;
    std::string package;  // empty when not known
    friend bool operator==(const TypefaceName&, const TypefaceName&) = default;
};

// The face of the bundled curriculum, and of a curriculum folder made before the file
// existed: Klee One SemiBold from fonts-klee.
TypefaceName defaultTypefaceName();

// The Debian package known to install the family, or empty.
std::string typefacePackage(const std::string& family);

// Reads the file. Throws std::runtime_error naming the file (and the line) when it cannot be
// read, has a line that is not "key = value" of a known key, or lacks the family or style.
TypefaceName readTypefaceFile(const std::filesystem::path& file);

// The file's bytes for a name (LF line ends).
std::string typefaceFileText(const TypefaceName& name);

// The face named by the curriculum folder: its file when there is one, else the default.
TypefaceName curriculumTypefaceName(const std::filesystem::path& folder);

} // namespace mojitan
