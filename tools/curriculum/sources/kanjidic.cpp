/*
 * Turns the dictionary file into a list of kanji entries in three steps that can also be used
 * apart: load the bytes, parse the XML into entries, keep the school grades. The parser works on
 * text in memory, so it needs no file. Failures to open, read or parse are thrown as
 * std::runtime_error; an absent field inside an entry is not a failure and leaves an empty string,
 * a zero or an empty list.
 */
#include "tools/curriculum/sources/kanjidic.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace mojitan::curriculum {

std::string readMaybeGzipped(const std::filesystem::path& file) {
    gzFile in = gzopen(file.c_str(), "rb");
    if (!in) throw std::runtime_error("cannot open " + file.string());
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        int n = gzread(in, buffer, sizeof buffer);
        if (n < 0) {
            int code = 0;
            // gzerror's text belongs to the handle, so it is copied into a string before gzclose
            // frees it.
            std::string message = gzerror(in, &code);
            gzclose(in);
            throw std::runtime_error("cannot read " + file.string() + ": " + message);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    gzclose(in);
    return bytes;
}

Kanjidic parseKanjidic(const std::string& xmlText) {
    pugi::xml_document doc;
    // Plain parse: the dictionary's internal DTD defines no entities that the data uses.
    pugi::xml_parse_result parsed = doc.load_buffer(xmlText.data(), xmlText.size());
    if (!parsed) throw std::runtime_error(std::string("KANJIDIC2 is not well-formed XML: ") + parsed.description());
    pugi::xml_node root = doc.child("kanjidic2");
    if (!root) throw std::runtime_error("not a KANJIDIC2 file: no <kanjidic2> element");

    Kanjidic dictionary;
    pugi::xml_node header = root.child("header");
    dictionary.databaseVersion = header.child_value("database_version");
    dictionary.dateOfCreation = header.child_value("date_of_creation");
    std::vector<KanjidicEntry>& entries = dictionary.entries;
    for (pugi::xml_node character : root.children("character")) {
        KanjidicEntry entry;
        entry.kanji = character.child_value("literal");
        pugi::xml_node misc = character.child("misc");
        // pugixml gives an empty string for a missing element and atoi turns that into 0, so a
        // kanji without a grade gets 0 and gradeKanji drops it.
        entry.grade = std::atoi(misc.child_value("grade"));
        // Further stroke_count elements are common miscounts; the first is the accepted one.
        entry.strokeCount = std::atoi(misc.child_value("stroke_count"));
        // Readings of several groups run together into the same two lists, in document order;
        // types other than these two are skipped.
        for (pugi::xml_node group : character.child("reading_meaning").children("rmgroup")) {
            for (pugi::xml_node reading : group.children("reading")) {
                std::string_view type = reading.attribute("r_type").value();
                if (type == "ja_on") entry.onReadings.emplace_back(reading.child_value());
                else if (type == "ja_kun") entry.kunReadings.emplace_back(reading.child_value());
            }
        }
        entries.push_back(std::move(entry));
    }
    return dictionary;
}

Kanjidic readKanjidic(const std::filesystem::path& file) {
    return parseKanjidic(readMaybeGzipped(file));
}

std::vector<KanjidicEntry> gradeKanji(const std::vector<KanjidicEntry>& all) {
    std::vector<KanjidicEntry> graded;
    for (const KanjidicEntry& e : all)
        if (e.grade >= 1 && e.grade <= 6) graded.push_back(e);
    return graded;
}

} // namespace mojitan::curriculum
