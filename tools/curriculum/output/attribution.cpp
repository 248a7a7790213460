/*
 * Builds the attribution text by appending fixed paragraphs in order and inserting the given
 * versions and typeface names. It reads and writes no files. The one branch depends on the
 * typeface family and adds that face's licence.
 */
#include "tools/curriculum/output/attribution.h"

namespace mojitan::curriculum {

std::string attributionText(const SourceVersions& v) {
    std::string t;
    t += "Mojitan curriculum data: where it comes from\n";
    t += "=============================================\n\n";
    t += "The stroke data files (漢字データ/*.txt), the category list (種類.txt) and the kanji\n";
    t += "lists were generated from the sources below. pa1.bmp and pa2.bmp were drawn by the\n";
    t += "generator itself.\n\n";

    t += "Stroke order and stroke centrelines: KanjiVG\n";
    t += "  Copyright (C) Ulrich Apel. Licensed under the Creative Commons Attribution-Share\n";
    t += "  Alike 3.0 licence (CC BY-SA 3.0): https://creativecommons.org/licenses/by-sa/3.0/\n";
    // The version strings go in exactly as given, with no check or formatting, so the caller must
    // supply them ready to read.
    t += "  Used as the npm package @madcat/kanjivg, version " + v.kanjiVg + ".\n";
    t += "  The stroke points in 漢字データ are an adaptation of KanjiVG's strokes (fitted onto\n";
    t += "  the model glyph) and are shared under the same licence, CC BY-SA 3.0.\n\n";

    t += "Grades, stroke counts and readings: KANJIDIC2\n";
    t += "Example words and their readings: EDICT\n";
    t += "  Both are the property of the Electronic Dictionary Research and Development Group\n";
    t += "  (EDRDG) and are used in conformance with the Group's licence:\n";
    t += "  https://www.edrdg.org/edrdg/licence.html\n";
    t += "  KANJIDIC2 database version " + v.kanjidic + "; EDICT created " + v.edict + ".\n";
    t += "  The example words and readings in 漢字データ are taken from EDICT and, like the\n";
    t += "  dictionary files, are shared under the Creative Commons Attribution-ShareAlike\n";
    t += "  licence that the EDRDG licence names.\n\n";

    t += "Model glyphs: " + v.typefaceFamily + "\n";
    t += "  The stroke points were fitted to the glyphs of this typeface as the programs draw\n";
    t += "  them (" + v.typefaceFile + ").\n";
    // The search is case-sensitive and finds the name anywhere in the family string, so a style or
    // weight added to it still matches. For another family the licence lines are left out, though
    // its name and file are still printed above.
    if (v.typefaceFamily.find("Klee One") != std::string::npos) {
        t += "  Klee One is copyright Fontworks Inc. and licensed under the SIL Open Font License,\n";
        t += "  version 1.1: https://openfontlicense.org\n";
    }
    // Stands outside the branch, so this statement is made for every typeface.
    t += "  No part of the typeface is contained in this data.\n";
    return t;
}

} // namespace mojitan::curriculum
