#include "tools/curriculum/sources/example_word.h"

#include "tools/curriculum/sources/preferred_words.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <stdexcept>

#include "shared/files/cp932.h"
#include "tools/curriculum/sources/utf8_text.h"

namespace mojitan::curriculum {

namespace {

bool convertsToCp932(const std::string& utf8) {
    try {
        toCp932(utf8);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// Senses a dictionary marks as coarse or hurtful keep a word away from children, wherever
// they stand in the entry.
const std::vector<std::string_view> EXCLUDED_ANYWHERE = {"X", "vulg", "sens", "derog"};
// A main sense that is old, rare or slang, a word usually written in kana, or a spelling
// that is irregular does not teach a child the kanji.
const std::vector<std::string_view> EXCLUDED_MAIN_SENSE = {
    "arch", "obs", "obsc", "rare", "uk", "iK", "ik", "io", "oK", "ok", "m-sl", "sl", "net-sl", "male-sl",
    "fem-sl", "n-pr", "joc", "poet", "ateji", "gikun", "hist", "dated", "form"};
const std::vector<std::string_view> AFFIXES = {"suf", "pref", "ctr", "n-suf", "n-pref", "aux", "aux-v",
                                               "aux-adj", "prt", "conj", "cop"};
const std::vector<std::string_view> PHRASES = {"exp", "id", "yoji", "abbr", "col", "hon", "hum", "pol", "proverb"};
// Specialist vocabulary.
const std::vector<std::string_view> FIELDS = {
    "Buddh", "Shinto", "comp", "med", "law", "math", "ling", "physics", "chem", "biol", "anat", "bot", "zool",
    "geol", "astron", "econ", "finc", "bus", "engr", "mil", "sumo", "shogi", "baseb", "mahj", "archit",
    "elec", "electr", "mech", "music", "sports", "gramm", "hanaf", "tech", "pharm", "physiol", "psych",
    "relig", "philos", "print", "stat", "telec", "Christn", "go", "film", "tv", "mining", "min", "geom"};
// Meanings that are no example for a school child, matched at the start of a gloss word
// ("kill" but not "skill").
const std::vector<std::string_view> UNSUITABLE_MEANINGS = {
    "sex", "erotic", "porn", "prostitut", "brothel", "lewd", "obscen", "genital", "murder", "suicid", "kill",
    "rape", "adulter", "mistress", "concubine", "whore", "bastard",
    "assassin", "urin", "piss", "feces", "faeces", "excre", "shit", "fart", "uterus", "womb", "breast",
    "testic", "penis", "vagina", "nipple", "teat",
    // The kanji alone as a sign of the zodiac (午 うま, 申 さる) is no everyday word.
    "sign of the chinese zodiac"};

bool hasTag(const std::vector<std::string>& tags, const std::vector<std::string_view>& wanted) {
    for (const std::string& t : tags)
        if (std::find(wanted.begin(), wanted.end(), t) != wanted.end()) return true;
    return false;
}

bool isWordClass(const std::string& tag) {
    return tag == "n" || tag == "n-adv" || tag == "n-t" || tag == "adv" || tag == "num" || tag == "pn" ||
           tag == "int" || tag.starts_with("v") || tag.starts_with("adj");
}

bool unsuitableMeaning(const EdictEntry& entry) {
    for (const std::string& gloss : entry.glosses) {
        std::string lower;
        for (char c : gloss) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        for (std::size_t i = 0; i < lower.size(); ++i) {
            if (i > 0 && std::isalpha(static_cast<unsigned char>(lower[i - 1]))) continue;
            for (std::string_view bad : UNSUITABLE_MEANINGS)
                if (std::string_view(lower).substr(i).starts_with(bad)) return true;
        }
    }
    return false;
}

char32_t voiced(char32_t c) {
    static const std::u32string plain = U"かきくけこさしすせそたちつてとはひふへほ";
    std::size_t at = plain.find(c);
    return at == std::u32string::npos ? 0 : c + 1;  // が is か + 1, and so on through ぼ
}
char32_t halfVoiced(char32_t c) {
    static const std::u32string plain = U"はひふへほ";
    return plain.find(c) == std::u32string::npos ? 0 : c + 2;  // ぱ is は + 2
}

// The forms a reading takes inside a compound: voiced first sound (rendaku, ば/ぱ), and a
// final つ, ち, く or き doubling the next consonant (っ).
std::vector<std::u32string> compoundForms(const std::u32string& stem, bool notFirst, bool notLast) {
    std::vector<std::u32string> heads{stem};
    if (notFirst && !stem.empty()) {
        for (char32_t v : {voiced(stem.front()), halfVoiced(stem.front())}) {
            if (!v) continue;
            std::u32string s = stem;
            s.front() = v;
            heads.push_back(s);
        }
    }
    // An on reading ending in ん may lose it before the next kanji (文字 もじ).
    if (notLast && stem.size() >= 2 && stem.back() == U'ん') heads.push_back(stem.substr(0, stem.size() - 1));
    std::vector<std::u32string> forms = heads;
    if (notLast) {
        for (const std::u32string& h : heads) {
            if (h.size() >= 2 && (h.back() == U'つ' || h.back() == U'ち' || h.back() == U'く' || h.back() == U'き')) {
                std::u32string s = h;
                s.back() = U'っ';
                forms.push_back(s);
            }
        }
    }
    return forms;
}

} // namespace

namespace {

void addStem(std::vector<std::u32string>& stems, std::u32string s) {
    if (!s.empty() && std::find(stems.begin(), stems.end(), s) == stems.end()) stems.push_back(std::move(s));
}

std::vector<std::u32string> onStems(const KanjidicEntry& entry) {
    std::vector<std::u32string> stems;
    for (const std::string& on : entry.onReadings) addStem(stems, katakanaToHiragana(decodeUtf8(on)));
    return stems;
}

// A kun reading as KANJIDIC2 writes it ("も.つ", "-がわ") without its affix marks and
// okurigana: the part the kanji itself is read as ("も", "がわ").
std::u32string kunStem(const std::string& kun) {
    std::u32string k = decodeUtf8(kun);
    std::erase(k, U'-');
    if (std::size_t dot = k.find(U'.'); dot != std::u32string::npos) k.resize(dot);
    return k;
}

std::vector<std::u32string> kunStems(const KanjidicEntry& entry) {
    std::vector<std::u32string> stems;
    for (const std::string& kun : entry.kunReadings) addStem(stems, kunStem(kun));
    return stems;
}

// The continuative form of a verb (its stem as a noun): 持つ → 持ち, 決める → 決め.
// Word and reading, as one key.
std::string wordKey(const std::string& word, const std::string& reading) { return word + "\t" + reading; }

// The continuative form of a verb (its stem as a noun), word and reading: 持つ もつ → 持ち もち,
// 決める きめる → 決め きめ.
std::optional<std::string> continuativeForm(const EdictEntry& verb) {
    static const std::u32string godanEnds = U"うくぐすつぬぶむる", godanStems = U"いきぎしちにびみり";
    std::u32string word = decodeUtf8(verb.word), reading = decodeUtf8(verb.reading);
    if (word.size() < 2 || !isKanji(word.front()) || !isHiragana(word.back()) || reading.empty() ||
        reading.back() != word.back())
        return std::nullopt;
    for (const std::string& tag : verb.firstSenseTags) {
        if (tag == "v1" && word.back() == U'る') {
            word.pop_back();
            reading.pop_back();
            return wordKey(encodeUtf8(word), encodeUtf8(reading));
        }
        if (tag.starts_with("v5") && tag.size() == 3) {
            std::size_t at = godanEnds.find(word.back());
            if (at == std::u32string::npos) continue;
            word.back() = reading.back() = godanStems[at];
            return wordKey(encodeUtf8(word), encodeUtf8(reading));
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<std::u32string> readingStems(const KanjidicEntry& entry) {
    std::vector<std::u32string> stems = onStems(entry);
    for (std::u32string& k : kunStems(entry)) addStem(stems, std::move(k));
    return stems;
}

ExampleWordChooser::ExampleWordChooser(const std::vector<EdictEntry>& dictionary,
                                       const std::vector<KanjidicEntry>& kanji)
    : dictionary_(dictionary) {
    for (const KanjidicEntry& k : kanji) {
        std::u32string c = decodeUtf8(k.kanji);
        if (c.size() != 1) continue;
        kanji_[c[0]] = &k;
        onStems_[c[0]] = onStems(k);
        kunStems_[c[0]] = kunStems(k);
    }
    for (std::size_t i = 0; i < dictionary.size(); ++i) {
        if (!dictionary[i].common) continue;
        std::u32string word;
        try {
            word = decodeUtf8(dictionary[i].word);
        } catch (const std::invalid_argument&) {
            continue;
        }
        std::set<char32_t> seen;
        for (char32_t c : word)
            if (isKanji(c) && seen.insert(c).second) commonByKanji_[c].push_back(i);
    }

    std::unordered_map<std::u32string, int> counts;
    for (const auto& [c, indices] : commonByKanji_)
        for (std::size_t i : indices) {
            std::u32string word = decodeUtf8(dictionary[i].word);
            if (word.size() <= MAX_WORD_CHARACTERS) counts.emplace(word, 0);
        }
    std::u32string previous;
    for (const EdictEntry& entry : dictionary) {
        std::u32string headword;
        try {
            headword = decodeUtf8(entry.word);
        } catch (const std::invalid_argument&) {
            continue;
        }
        if (counts.contains(headword)) {
            Richness& r = richness_[entry.word];
            r.senses = std::max(r.senses, entry.senseCount);
            r.glosses = std::max(r.glosses, static_cast<int>(entry.glosses.size()));
        }
        if (headword == previous) continue;  // the same headword with another reading
        previous = headword;
        std::set<std::u32string> found;
        for (std::size_t from = 0; from < headword.size(); ++from)
            for (std::size_t length = 1; length <= MAX_WORD_CHARACTERS && from + length <= headword.size(); ++length) {
                if (length == headword.size()) continue;  // the word itself
                std::u32string part = headword.substr(from, length);
                if (counts.contains(part)) found.insert(std::move(part));
            }
        for (const std::u32string& part : found) ++counts[part];
    }
    for (const auto& [word, count] : counts) containedIn_[encodeUtf8(word)] = count;

    // A noun made from a common verb (持ち from 持つ, 決め from 決める) stands for the verb:
    // the verb is the better example, and it takes over the noun's compounds.
    for (const auto& [c, indices] : commonByKanji_)
        for (std::size_t i : indices) {
            const EdictEntry& verb = dictionary[i];
            std::optional<std::string> noun = continuativeForm(verb);
            if (!noun) continue;
            nounsOfVerbs_.insert(*noun);
            auto nounCount = containedIn_.find(noun->substr(0, noun->find('\t')));
            if (nounCount != containedIn_.end())
                containedIn_[verb.word] = std::max(containedIn_[verb.word], nounCount->second);
        }
}

ExampleWordChooser::ReadingKind ExampleWordChooser::readingKind(const std::u32string& word,
                                                                const std::u32string& reading,
                                                                char32_t target) const {
    // Depth-first over the characters (words are at most a few characters long), noting
    // whether some spelling reads the target kanji with a native (kun) reading.
    bool matched = false, targetKun = false;
    auto match = [&](auto& self, std::size_t i, std::size_t j, bool kunSoFar) -> void {
        if (i == word.size()) {
            if (j == reading.size()) {
                matched = true;
                targetKun = targetKun || kunSoFar;
            }
            return;
        }
        char32_t c = word[i];
        if (isHiragana(c)) {
            if (j < reading.size() && reading[j] == c) self(self, i + 1, j + 1, kunSoFar);
            return;
        }
        char32_t source = (isIterationMark(c) && i > 0) ? word[i - 1] : c;
        for (bool kun : {false, true}) {
            const auto& table = kun ? kunStems_ : onStems_;
            auto found = table.find(source);
            if (found == table.end()) continue;
            for (const std::u32string& stem : found->second)
                for (const std::u32string& form : compoundForms(stem, i > 0, i + 1 < word.size()))
                    if (reading.compare(j, form.size(), form) == 0)
                        self(self, i + 1, j + form.size(), kunSoFar || (kun && source == target));
        }
    };
    match(match, 0, 0, false);
    if (!matched) return ReadingKind::IRREGULAR;
    return targetKun ? ReadingKind::KUN : ReadingKind::ON;
}

bool ExampleWordChooser::regularReading(const std::u32string& word, const std::u32string& reading) const {
    return readingKind(word, reading, 0) != ReadingKind::IRREGULAR;
}

bool ExampleWordChooser::fitsTheFiles(const EdictEntry& entry, const KanjidicEntry& kanji) const {
    if (!entry.common) return false;
    std::u32string target, word, reading;
    try {
        target = decodeUtf8(kanji.kanji);
        word = decodeUtf8(entry.word);
        reading = decodeUtf8(entry.reading);
    } catch (const std::invalid_argument&) {
        return false;
    }
    if (target.size() != 1 || word.find(target[0]) == std::u32string::npos) return false;
    if (word.empty() || word.size() > MAX_WORD_CHARACTERS) return false;
    if (reading.empty() || reading.size() > MAX_READING_CHARACTERS) return false;
    // Kanji and hiragana only: katakana words are loan words, and ASCII would clash with the
    // item syntax of the data files.
    for (char32_t c : word)
        if (!isKanji(c) && !isHiragana(c) && !isIterationMark(c)) return false;
    for (char32_t c : reading)
        if (!isHiragana(c)) return false;
    return convertsToCp932(entry.word) && convertsToCp932(entry.reading);
}

std::optional<double> ExampleWordChooser::penalty(const EdictEntry& entry, const KanjidicEntry& kanji) const {
    if (!fitsTheFiles(entry, kanji)) return std::nullopt;
    const std::u32string target = decodeUtf8(kanji.kanji), word = decodeUtf8(entry.word),
                         reading = decodeUtf8(entry.reading);
    if (hasTag(entry.tags, EXCLUDED_ANYWHERE) || hasTag(entry.firstSenseTags, EXCLUDED_MAIN_SENSE))
        return std::nullopt;
    if (unsuitableMeaning(entry)) return std::nullopt;
    if (nounsOfVerbs_.contains(wordKey(entry.word, entry.reading))) return std::nullopt;

    double score = 0;
    // Other kanji: the pupil should already know them (this grade or an earlier one), and
    // the earlier the grade the better.
    for (char32_t c : word) {
        if (!isKanji(c) || c == target[0]) continue;
        auto k = kanji_.find(c);
        if (k == kanji_.end() || k->second->grade < 1 || k->second->grade > 6) score += 200;
        else if (k->second->grade > kanji.grade) score += 40 + 5.0 * (k->second->grade - kanji.grade);
        else score += 0.5 * k->second->grade;
    }
    // Two characters are the ideal; a word with okurigana or the kanji alone come next.
    static constexpr double LENGTH_PENALTY[] = {0, 2.5, 0, 1.5, 4, 7, 10};
    score += LENGTH_PENALTY[word.size()];
    score += 0.3 * static_cast<double>(reading.size());
    const ReadingKind kind = readingKind(word, reading, target[0]);
    switch (kind) {
    case ReadingKind::IRREGULAR: score += 3; break;
    case ReadingKind::KUN: score -= 1; break;  // native words are the everyday ones
    case ReadingKind::ON: break;
    }
    // A kanji alone read the Chinese way is mostly a bound morpheme (室 しつ, 食 しょく).
    if (word.size() == 1 && kind != ReadingKind::KUN) score += 1.5;
    const std::vector<std::string>& main = entry.firstSenseTags;
    if (std::none_of(main.begin(), main.end(), isWordClass)) score += hasTag(main, AFFIXES) ? 8 : 2;
    // Verbs and adjectives in their dictionary form teach better than the nouns made from
    // them (走る rather than 走り).
    const bool inflecting = std::any_of(main.begin(), main.end(), [](const std::string& t) {
        return (t.starts_with("v") && t != "vs") || t == "adj-i";
    });
    if (inflecting) score -= 0.5;
    else if (isHiragana(word.back()) && isKanji(word.front())) score += 1;
    if (hasTag(main, PHRASES)) score += 3;
    if (hasTag(main, FIELDS)) score += 4;
    if (auto c = containedIn_.find(entry.word); c != containedIn_.end())
        // (The kanji alone is part of nearly every word it appears in, hence its lower cap.)
        score -= 1.2 * std::min(std::log2(1.0 + c->second), word.size() == 1 ? 5.0 : 8.0);
    // Basic words tend to have many senses and glosses in the dictionary; counted for the
    // headword, so that its readings compete on their own merits.
    if (auto r = richness_.find(entry.word); r != richness_.end()) {
        score -= 0.4 * std::min(r->second.senses - 1, 5);
        score -= 0.1 * std::min(r->second.glosses, 10);
    }
    // Among the readings of one headword, the one with more senses is the usual one
    // (入る はいる rather than いる, 空 そら rather than から).
    score -= 0.3 * std::min(entry.senseCount - 1, 5);
    return score;
}

std::optional<ExampleWord> ExampleWordChooser::choose(const KanjidicEntry& kanji) const {
    std::u32string target = decodeUtf8(kanji.kanji);
    const EdictEntry* best = nullptr;
    double bestScore = 0;
    if (target.size() == 1) {
        auto candidates = commonByKanji_.find(target[0]);
        std::optional<PreferredWord> preferred = preferredWordFor(kanji.kanji);
        if (preferred && candidates != commonByKanji_.end())
            for (std::size_t index : candidates->second) {
                const EdictEntry& entry = dictionary_[index];
                // A word picked by hand needs only to fit the files: the meaning filters are
                // for the scored choice (春 has a sense the filters refuse, 祭り is a noun of 祭る).
                if (entry.word == preferred->word && entry.reading == preferred->reading && fitsTheFiles(entry, kanji))
                    return ExampleWord{entry.word, entry.reading, true};
            }
        if (candidates != commonByKanji_.end()) {
            // Dictionary order breaks ties, so the choice is the same on every run.
            for (std::size_t index : candidates->second) {
                const EdictEntry& entry = dictionary_[index];
                std::optional<double> score = penalty(entry, kanji);
                if (score && (!best || *score < bestScore)) {
                    best = &entry;
                    bestScore = *score;
                }
            }
        }
    }
    if (best) return ExampleWord{best->word, best->reading, true};
    return ownReading(kanji);
}

std::optional<ExampleWord> ownReading(const KanjidicEntry& kanji) {
    auto fits = [&](const std::u32string& reading) {
        return !reading.empty() && reading.size() <= MAX_READING_CHARACTERS &&
               std::all_of(reading.begin(), reading.end(), isHiragana) && convertsToCp932(encodeUtf8(reading));
    };
    if (!convertsToCp932(kanji.kanji)) return std::nullopt;
    std::vector<std::u32string> candidates;
    for (const std::string& kun : kanji.kunReadings) {
        std::u32string k = decodeUtf8(kun);
        if (k.find(U'.') == std::u32string::npos && k.find(U'-') == std::u32string::npos) candidates.push_back(k);
    }
    // Then the stems of words with okurigana, before those of prefixes and suffixes.
    for (bool affixes : {false, true})
        for (const std::string& kun : kanji.kunReadings) {
            if ((kun.find('-') != std::string::npos) != affixes) continue;
            candidates.push_back(kunStem(kun));
        }
    for (const std::string& on : kanji.onReadings) candidates.push_back(katakanaToHiragana(decodeUtf8(on)));
    for (const std::u32string& reading : candidates)
        if (fits(reading)) return ExampleWord{kanji.kanji, encodeUtf8(reading), false};
    return std::nullopt;
}

} // namespace mojitan::curriculum
