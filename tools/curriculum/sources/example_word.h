#pragma once
// The example word of each kanji: a common dictionary word that a child of that grade can
// read, short enough for the word panel, with its reading in hiragana.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/curriculum/sources/edict.h"
#include "tools/curriculum/sources/kanjidic.h"

namespace mojitan::curriculum {

// Both are drawn at 1 × 1 beside a panel 223 pixels wide (18-pixel full-width cells).
constexpr int MAX_WORD_CHARACTERS = 6;
constexpr int MAX_READING_CHARACTERS = 12;

struct ExampleWord {
    std::string word;     // UTF-8
    std::string reading;  // UTF-8, hiragana
    bool fromDictionary = false;  // false: the kanji alone with its own reading
};

// The readings of a kanji as they can appear inside a word, in hiragana: the on readings,
// and the kun readings without affix marks and without their okurigana.
std::vector<std::u32string> readingStems(const KanjidicEntry& entry);

class ExampleWordChooser {
public:
    ExampleWordChooser(const std::vector<EdictEntry>& dictionary, const std::vector<KanjidicEntry>& kanji);

    // The best common word for the kanji; where the dictionary has none that fits, the kanji
    // with its kun reading, else its on reading. Nothing when neither fits the limits or
    // converts to CP932.
    std::optional<ExampleWord> choose(const KanjidicEntry& kanji) const;

    // The penalty of one dictionary entry as the example of `kanji` (lower is better), or
    // nothing when it is not eligible at all. Exposed for the tests and the report.
    std::optional<double> penalty(const EdictEntry& entry, const KanjidicEntry& kanji) const;

    // Whether the reading can be spelt out of the characters' own readings (with the sound
    // changes of compounds): 学校 がっこう yes, 今日 きょう no.
    bool regularReading(const std::u32string& word, const std::u32string& reading) const;

private:
    // Common, containing the kanji, within the panel's limits, kanji and hiragana, CP932.
    bool fitsTheFiles(const EdictEntry& entry, const KanjidicEntry& kanji) const;
    enum class ReadingKind { IRREGULAR, ON, KUN };
    ReadingKind readingKind(const std::u32string& word, const std::u32string& reading, char32_t target) const;

    struct Richness {
        int senses = 0, glosses = 0;
    };
    const std::vector<EdictEntry>& dictionary_;
    std::map<char32_t, const KanjidicEntry*> kanji_;
    std::map<char32_t, std::vector<std::u32string>> onStems_, kunStems_;
    std::map<std::string, Richness> richness_;
    std::map<char32_t, std::vector<std::size_t>> commonByKanji_;  // indices of common entries
    // For each candidate word: how many other headwords contain it. The dictionary has no
    // word frequencies; a word that many compounds and phrases are built on is a basic one.
    std::map<std::string, int> containedIn_;
    std::set<std::string> nounsOfVerbs_;  // 持ち もち, 決め きめ, …: left to their verbs
};

// The fallback reading: the kanji's first kun reading that stands alone, else the stem of
// its first kun reading (without okurigana; affixes last), else its first on reading in
// hiragana.
std::optional<ExampleWord> ownReading(const KanjidicEntry& kanji);

} // namespace mojitan::curriculum
