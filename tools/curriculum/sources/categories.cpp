/*
 * Orders kanji by reading, stroke count and code point, and cuts ordered kanji into named lists,
 * grade by grade. Sorting turns an entry into a katakana key, splits the key into per-kana weights
 * and compares those in up to three passes. Building the lists does no sorting itself, so a caller
 * that wants table order must sort first. A result that breaks a screen limit ends in an
 * exception, not in a shortened list.
 */
#include "tools/curriculum/sources/categories.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

#include "shared/files/cp932.h"
#include "tools/curriculum/sources/utf8_text.h"

namespace mojitan::curriculum {

namespace {

struct KanaWeight {
    char32_t plain;  // the large, unvoiced kana
    int voicing;     // 0 plain, 1 voiced, 2 half-voiced
    int size;        // 0 small, 1 large
};

// Relies on the Unicode layout of katakana: a voiced kana directly follows its plain one, a
// half-voiced one stands two after it, and a small kana comes just before its large one. So ガ
// gives カ with voicing 1, パ gives ハ with voicing 2, and ャ gives ヤ with size 0.
KanaWeight weigh(char32_t c) {
    static const std::u32string voicedKana = U"ガギグゲゴザジズゼゾダヂヅデドバビブベボ";
    static const std::u32string halfVoicedKana = U"パピプペポ";
    static const std::u32string smallKana = U"ァィゥェォッャュョヮ";
    // ヴ does not stand next to ウ in Unicode, so subtracting 1 would give the wrong kana.
    if (c == U'ヴ') return {U'ウ', 1, 1};
    if (voicedKana.find(c) != std::u32string::npos) return {c - 1, 1, 1};
    if (halfVoicedKana.find(c) != std::u32string::npos) return {c - 2, 2, 1};
    if (smallKana.find(c) != std::u32string::npos) return {c + 1, 0, 0};
    return {c, 0, 1};
}

} // namespace

std::u32string representativeReading(const KanjidicEntry& entry) {
    // The grade table orders each grade by the reading it lists first for a kanji, mostly
    // its first on reading. KANJIDIC2's first on reading (else its first kun reading) is the
    // nearest key available: it matches the table for most kanji, not for all. Known
    // exceptions are listed here (貝 stands under かい in the table, its on reading is バイ).
    static const std::map<std::string, std::string> listedUnder = {{"貝", "カイ"}};
    if (auto exception = listedUnder.find(entry.kanji); exception != listedUnder.end())
        return decodeUtf8(exception->second);
    std::string reading = !entry.onReadings.empty()    ? entry.onReadings.front()
                          : !entry.kunReadings.empty() ? entry.kunReadings.front()
                                                       : std::string();
    std::u32string k = hiraganaToKatakana(decodeUtf8(reading));
    // The okurigana dot and the affix hyphen would otherwise be weighed like kana; も.つ becomes モツ.
    // An entry without readings yields an empty key, which sorts first.
    std::erase_if(k, [](char32_t c) { return c == U'.' || c == U'-'; });
    return k;
}

int compareGojuon(const std::u32string& a, const std::u32string& b) {
    std::vector<KanaWeight> wa, wb;
    for (char32_t c : a) wa.push_back(weigh(c));
    for (char32_t c : b) wb.push_back(weigh(c));
    auto level = [&](auto key) -> int {
        std::size_t n = std::min(wa.size(), wb.size());
        for (std::size_t i = 0; i < n; ++i) {
            auto ka = key(wa[i]), kb = key(wb[i]);
            if (ka != kb) return ka < kb ? -1 : 1;
        }
        // After equal beginnings the shorter reading goes first. This is settled in the first
        // pass, so ガ precedes カイ although it is voiced, and the later passes only meet readings of
        // equal length.
        if (wa.size() != wb.size()) return wa.size() < wb.size() ? -1 : 1;
        return 0;
    };
    if (int r = level([](const KanaWeight& w) { return static_cast<int>(w.plain); })) return r;
    if (int r = level([](const KanaWeight& w) { return w.voicing; })) return r;
    return level([](const KanaWeight& w) { return w.size; });
}

void sortLikeGradeTable(std::vector<const KanjidicEntry*>& kanji) {
    std::map<const KanjidicEntry*, std::u32string> keys;
    // Keys are computed once per kanji because the comparator runs many times; its lookups find
    // every key present.
    for (const KanjidicEntry* k : kanji) keys[k] = representativeReading(*k);
    std::stable_sort(kanji.begin(), kanji.end(), [&](const KanjidicEntry* a, const KanjidicEntry* b) {
        if (int r = compareGojuon(keys[a], keys[b])) return r < 0;
        if (a->strokeCount != b->strokeCount) return a->strokeCount < b->strokeCount;
        return decodeUtf8(a->kanji) < decodeUtf8(b->kanji);
    });
}

int textWidth(const std::string& utf8, int h) {
    int width = 0;
    // For example, 2年生① at h = 2 measures (9 + 3 × 18) × 2 = 126.
    for (const Cp932Char& c : decodeCp932(toCp932(utf8))) width += (c.bytes == 1 ? 9 : 18) * h;
    return width;
}

std::vector<Category> makeCategories(const std::vector<const KanjidicEntry*>& kanjiInOrder) {
    static const std::u32string circled = U"①②③④⑤⑥⑦⑧⑨⑩";
    std::map<int, std::vector<const KanjidicEntry*>> byGrade;
    // The map yields the grades in ascending order, while each list keeps the caller's order
    // within its grade.
    for (const KanjidicEntry* k : kanjiInOrder) byGrade[k->grade].push_back(k);

    std::vector<Category> categories;
    for (const auto& [grade, kanji] : byGrade) {
        const int n = static_cast<int>(kanji.size());
        // Rounds up: 239 kanji give (239 + 118) / 119 = 3 parts, of 80, 80 and 79.
        const int parts = (n + MAX_KANJI_PER_CATEGORY - 1) / MAX_KANJI_PER_CATEGORY;
        if (parts > static_cast<int>(circled.size())) throw std::logic_error("too many kanji in one grade");
        std::size_t next = 0;
        for (int part = 0; part < parts; ++part) {
            // Equal parts; the first ones take the remainder.
            const int size = n / parts + (part < n % parts ? 1 : 0);
            Category category;
            category.name = std::to_string(grade) + "年生";
            if (parts > 1) category.name += encodeUtf8(circled[static_cast<std::size_t>(part)]);
            for (int i = 0; i < size; ++i) category.kanji.push_back(kanji[next++]->kanji);
            categories.push_back(std::move(category));
        }
    }
    if (categories.size() > MAX_CATEGORIES) throw std::logic_error("more categories than the screen offers");
    for (const Category& c : categories) {
        if (c.kanji.size() > MAX_KANJI_PER_CATEGORY) throw std::logic_error("category " + c.name + " too long");
        if (textWidth(c.name, 2) > CATEGORY_CELL_WIDTH || textWidth(c.name + "の字", 1) > CATEGORY_LABEL_WIDTH)
            throw std::logic_error("category name " + c.name + " does not fit its cell");
    }
    return categories;
}

} // namespace mojitan::curriculum
