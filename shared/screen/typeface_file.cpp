/*
 * Reads and writes the small key = value text that names a typeface. A folder without the file
 * gets the default face, while a file that is there must parse completely or the reader throws.
 * The writer's output reads back to the same name as long as family and style are filled and no
 * field has blanks at its ends or a line break inside.
 */
#include "shared/screen/typeface_file.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "shared/files/utf8_path.h"

namespace mojitan {

namespace {

// Strips carriage returns as well as blanks, because the file is opened in binary and split at LF:
// a CR LF file then reads like an LF one.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

TypefaceName defaultTypefaceName() { return {"Klee One", "SemiBold", "fonts-klee"}; }

std::string typefacePackage(const std::string& family) { return family == "Klee One" ? "fonts-klee" : ""; }

TypefaceName readTypefaceFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the typeface file " + utf8Of(file));
    TypefaceName name;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const std::string text = trimmed(line);
        // Only a leading '#' makes a comment; one after a value stays part of the value.
        if (text.empty() || text.front() == '#') continue;
        auto bad = [&](const std::string& problem) {
            return std::runtime_error("the typeface file " + utf8Of(file) + ", line " + std::to_string(lineNumber) +
                                      ": " + problem);
        };
        // The first '=' splits the line, so a value may hold more of them: "style = a=b" gives
        // "a=b".
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos) throw bad("not \"key = value\"");
        const std::string key = trimmed(text.substr(0, equals)), value = trimmed(text.substr(equals + 1));
        std::string* field = key == "family" ? &name.family : key == "style" ? &name.style : key == "package" ? &name.package : nullptr;
        if (!field) throw bad("unknown key \"" + key + "\"");
        // Refusing empty values is what lets a non-empty field below mean that the key was already
        // given.
        if (value.empty()) throw bad("no value for " + key);
        if (!field->empty()) throw bad(key + " given twice");
        *field = value;
    }
    // The loop ends alike at the end of the file and on a read error; without this check a
    // half-read file could pass as whole.
    if (in.bad()) throw std::runtime_error("cannot read the typeface file " + utf8Of(file));
    if (name.family.empty() || name.style.empty())
        throw std::runtime_error("the typeface file " + utf8Of(file) + " names no " +
                                 (name.family.empty() ? "family" : "style"));
    return name;
}

std::string typefaceFileText(const TypefaceName& name) {
    std::string text = "# The typeface the stroke data of this folder was fitted to; the programs draw with it.\n";
    text += "family = " + name.family + "\n";
    text += "style = " + name.style + "\n";
    if (!name.package.empty()) text += "package = " + name.package + "\n";
    return text;
}

TypefaceName curriculumTypefaceName(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / TYPEFACE_FILE;
    std::error_code error;
    // Only a definite "not there" gives the default. If the check itself fails, the read is tried
    // and reports the trouble, so another face is not silently used.
    if (!std::filesystem::exists(file, error) && !error) return defaultTypefaceName();
    return readTypefaceFile(file);
}

} // namespace mojitan
