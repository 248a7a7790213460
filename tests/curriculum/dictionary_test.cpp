/*
 * Checks how the two dictionaries are read and how an example word is picked for a kanji. Lines of
 * text go through parseEdictLine and XML through readKanjidic, and each yields plain entry
 * structs. ExampleWordChooser takes both sets: penalty rates one word for one kanji, with an empty
 * result for a word that may not be used, and choose returns the best word or falls back on the
 * kanji with its own reading. The chooser tests build their entries from short literals through
 * the helpers kanji and dictionary, and address them by index.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>

#include "tests/support/temp_folder.h"
#include "tools/curriculum/sources/edict.h"
#include "tools/curriculum/sources/example_word.h"
#include "tools/curriculum/sources/kanjidic.h"
#include "tools/curriculum/sources/utf8_text.h"

namespace mojitan::curriculum {
namespace {

using ::testing::ElementsAre;
using mojitan::testing::TempFolder;

TEST(EdictLine, HeadwordReadingCodesAndTheCommonMark) {
    // The numbers (1) and (2) give the sense count and, like the codes, are taken out of the
    // glosses. The codes of both senses are collected in tags in order of appearance, repeats
    // included, while firstSenseTags stops before sense 2.
    auto e = parseEdictLine("右 [みぎ] /(n,adj-no) (1) right/right-hand side/(n,adj-no) (2) afore-mentioned/(P)/");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->word, "右");
    EXPECT_EQ(e->reading, "みぎ");
    EXPECT_TRUE(e->common);
    EXPECT_EQ(e->senseCount, 2);
    EXPECT_THAT(e->firstSenseTags, ElementsAre("n", "adj-no"));
    EXPECT_THAT(e->tags, ElementsAre("n", "adj-no", "n", "adj-no"));
    EXPECT_THAT(e->glosses, ElementsAre("right", "right-hand side", "afore-mentioned"));

    // A kana-only headword is its own reading; without "(P)" the word is not common.
    auto kana = parseEdictLine("ひらがな /(n) hiragana/");
    ASSERT_TRUE(kana);
    EXPECT_EQ(kana->reading, "ひらがな");
    EXPECT_FALSE(kana->common);
    // A line without sense numbers counts as one sense, not none.
    EXPECT_EQ(kana->senseCount, 1);

    // Codes of a later sense are not the main sense's; field codes in braces count as codes;
    // "(P)" inside a gloss is text, only the field "(P)" marks the word.
    auto later = parseEdictLine("赤い [あかい] /(adj-i) (1) red/(adj-i) (2) (arch) beautiful/{food} (P) brand/");
    ASSERT_TRUE(later);
    EXPECT_THAT(later->firstSenseTags, ElementsAre("adj-i"));
    EXPECT_THAT(later->tags, ElementsAre("adj-i", "adj-i", "arch", "food", "P"));
    EXPECT_FALSE(later->common);
    EXPECT_THAT(later->glosses, ElementsAre("red", "beautiful", "brand"));

    // A line from a CRLF file keeps its carriage return when split at the line feed. It must
    // neither hide the (P) field nor become a last gloss.
    auto crlf = parseEdictLine("山 [やま] /(n) mountain/(P)/\r");
    ASSERT_TRUE(crlf);
    EXPECT_TRUE(crlf->common);
    EXPECT_EQ(crlf->glosses.back(), "mountain");

    // The refused lines are, in order: empty, blank, without a slash, with an unclosed reading
    // bracket, the file's header, and an entry whose gloss field is empty. The result is an empty
    // optional and not an exception, so a caller can skip such lines.
    for (const char* notEntry : {"", "   ", "no slash here", "語 [ご /(n) word/", "　？？？ /EDICT file/Created: 2021-02-03/",
                                 "語 [ご] //"}) {
        SCOPED_TRACE(notEntry);
        EXPECT_FALSE(parseEdictLine(notEntry));
    }
}

TEST(EdictFile, DecodesEucJpAndReadsTheHeader) {
    TempFolder folder;
    const std::string utf8 = "　？？？ /EDICT, EDICT_SUB(P)/Created: 2021-02-03/\n"
                             "右 [みぎ] /(n) right/(P)/\n"
                             "表 [おもて] /(n) surface/(P)/\n";
    folder.write("edict", convertEncoding(utf8, "UTF-8", "EUC-JP"));
    // The header supplies the creation date and is not counted as an entry, which is why three
    // lines give two entries. The "(P)" in its text makes no difference.
    Edict edict = readEdict(folder.path() / "edict");
    EXPECT_EQ(edict.created, "2021-02-03");
    ASSERT_EQ(edict.entries.size(), 2u);
    EXPECT_EQ(edict.entries[1].word, "表");  // its Shift-JIS trail byte is 0x5C; EUC-JP has none

    // The first line is valid and 15 bytes long with its line feed: 2 for the kanji, 12 for the
    // rest of the text and 1 for the line end. The byte 0xFF, which EUC-JP does not use, is
    // therefore at offset 15 counted from zero.
    folder.write("broken", "\xB1\xA6 [x] /(n) a/\n\xFF\xFE /(n) b/\n");
    try {
        readEdict(folder.path() / "broken");
        FAIL() << "no error for bytes that are not EUC-JP";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("at byte 15"), std::string::npos) << e.what();
    }
    EXPECT_THROW(readEdict(folder.path() / "missing"), std::runtime_error);
}

// Besides the wanted fields the fixture holds what the reader has to pass over: a DOCTYPE, a
// pinyin reading, a nanori name and a second stroke count. 亜 has no reading_meaning element, so an
// entry without readings must be accepted too.
const char* KANJIDIC_FIXTURE = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE kanjidic2 [
<!ELEMENT kanjidic2 (header,character*)>
]>
<kanjidic2>
<header><file_version>4</file_version><database_version>2022-235</database_version><date_of_creation>2022-08-23</date_of_creation></header>
<character><literal>右</literal>
<misc><grade>1</grade><stroke_count>5</stroke_count><stroke_count>4</stroke_count></misc>
<reading_meaning><rmgroup><reading r_type="pinyin">you4</reading><reading r_type="ja_on">ウ</reading><reading r_type="ja_on">ユウ</reading>
<reading r_type="ja_kun">みぎ</reading><meaning>right</meaning></rmgroup><nanori>すけ</nanori></reading_meaning></character>
<character><literal>亜</literal><misc><grade>8</grade><stroke_count>7</stroke_count></misc></character>
<character><literal>赤</literal><misc><grade>1</grade><stroke_count>7</stroke_count></misc>
<reading_meaning><rmgroup><reading r_type="ja_on">セキ</reading><reading r_type="ja_kun">あか</reading><reading r_type="ja_kun">あか.い</reading></rmgroup></reading_meaning></character>
</kanjidic2>
)";

TEST(KanjidicFile, GradesStrokeCountsAndReadingsFromPlainOrGzippedXml) {
    TempFolder folder;
    folder.write("kanjidic2.xml", KANJIDIC_FIXTURE);
    gzFile gz = gzopen((folder.path() / "kanjidic2.xml.gz").c_str(), "wb");
    ASSERT_TRUE(gz);
    gzwrite(gz, KANJIDIC_FIXTURE, static_cast<unsigned>(std::string_view(KANJIDIC_FIXTURE).size()));
    // Closing writes out the buffered data and the gzip trailer. Until then the file is incomplete
    // and must not be read.
    gzclose(gz);

    for (const char* name : {"kanjidic2.xml", "kanjidic2.xml.gz"}) {
        SCOPED_TRACE(name);
        Kanjidic k = readKanjidic(folder.path() / name);
        EXPECT_EQ(k.databaseVersion, "2022-235");
        EXPECT_EQ(k.dateOfCreation, "2022-08-23");
        ASSERT_EQ(k.entries.size(), 3u);
        const KanjidicEntry& migi = k.entries[0];
        EXPECT_EQ(migi.kanji, "右");
        EXPECT_EQ(migi.grade, 1);
        EXPECT_EQ(migi.strokeCount, 5);  // the first count, not the miscount after it
        EXPECT_THAT(migi.onReadings, ElementsAre("ウ", "ユウ"));
        EXPECT_THAT(migi.kunReadings, ElementsAre("みぎ"));
        // readKanjidic keeps all three characters, and gradeKanji then drops 亜 with its grade 8. 右
        // and 赤 keep their order, so 赤 moves up from index 2 to 1.
        std::vector<KanjidicEntry> grades = gradeKanji(k.entries);
        ASSERT_EQ(grades.size(), 2u);
        EXPECT_EQ(grades[1].kanji, "赤");
    }
    // This document is well-formed but has another root element, while the next one has the right
    // root and is cut short. Both raise the same exception type as a file that is not there.
    folder.write("other.xml", "<?xml version=\"1.0\"?><dictionary/>");
    EXPECT_THROW(readKanjidic(folder.path() / "other.xml"), std::runtime_error);
    folder.write("broken.xml", "<kanjidic2><character>");
    EXPECT_THROW(readKanjidic(folder.path() / "broken.xml"), std::runtime_error);
    EXPECT_THROW(readKanjidic(folder.path() / "missing.xml"), std::runtime_error);
}

// The stroke count is 5 for each kanji built here, so no expectation in the chooser tests may rest
// on it.
KanjidicEntry kanji(std::string literal, int grade, std::vector<std::string> on, std::vector<std::string> kun) {
    KanjidicEntry e;
    e.kanji = std::move(literal);
    e.grade = grade;
    e.strokeCount = 5;
    e.onReadings = std::move(on);
    e.kunReadings = std::move(kun);
    return e;
}

// A line that does not parse is dropped without a message, which would shift the entries after it.
// The tests use fixed indexes such as words[4], so each literal passed in has to be a valid entry.
std::vector<EdictEntry> dictionary(std::initializer_list<const char*> lines) {
    std::vector<EdictEntry> entries;
    for (const char* line : lines)
        if (auto e = parseEdictLine(line)) entries.push_back(*e);
    return entries;
}

TEST(ExampleWord, ACommonShortWordOfKanjiTheChildKnows) {
    const std::vector<KanjidicEntry> kanjiTable = {
        kanji("花", 1, {"カ"}, {"はな"}), kanji("火", 1, {"カ"}, {"ひ"}),     kanji("線", 2, {"セン"}, {}),
        kanji("香", 4, {"コウ"}, {"か", "かお.り"}), kanji("今", 2, {"コン", "キン"}, {"いま"}),
        kanji("日", 1, {"ニチ", "ジツ"}, {"ひ", "-び", "-か"}), kanji("字", 1, {"ジ"}, {"あざ"}),
        kanji("文", 1, {"ブン", "モン"}, {"ふみ"}), kanji("学", 1, {"ガク"}, {"まな.ぶ"}),
        kanji("校", 1, {"コウ"}, {}),
    };
    const std::vector<EdictEntry> words = dictionary({
        "花火 [はなび] /(n) fireworks/(P)/",
        "線香花火 [せんこうはなび] /(n) sparkler/(P)/",   // a later grade's kanji
        "花香 [かこう] /(n) fragrance of flowers/(P)/",   // the same
        "花々 [はなばな] /(n) flowers/",                  // not common
        "花火大会の夜空 [はなびたいかいのよぞら] /(n) too long/(P)/",
        "お花 [おはな] /(n) (uk) flower/(P)/",            // usually written in kana
        "花カード [はなかーど] /(n) flower card/(P)/",    // katakana
        "火花 [ひばな] /(n) (arch) spark/(P)/",           // main sense archaic
    });
    ExampleWordChooser chooser(words, kanjiTable);
    std::optional<ExampleWord> hana = chooser.choose(kanjiTable[0]);
    ASSERT_TRUE(hana);
    EXPECT_EQ(hana->word, "花火");
    EXPECT_EQ(hana->reading, "はなび");
    EXPECT_TRUE(hana->fromDictionary);

    // Every one of them is eligible only for its limits and marks.
    EXPECT_FALSE(chooser.penalty(words[3], kanjiTable[0]));  // not common
    EXPECT_FALSE(chooser.penalty(words[4], kanjiTable[0]));  // 7 characters
    EXPECT_FALSE(chooser.penalty(words[5], kanjiTable[0]));
    EXPECT_FALSE(chooser.penalty(words[6], kanjiTable[0]));
    EXPECT_FALSE(chooser.penalty(words[7], kanjiTable[0]));
    // Kanji of a later grade do not rule a word out: 線香花火 still gets a penalty, but one more than
    // 30 above that of 花火. It could thus be used if nothing better existed, whereas the five words
    // above have no penalty value at all.
    ASSERT_TRUE(chooser.penalty(words[1], kanjiTable[0]));
    EXPECT_GT(*chooser.penalty(words[1], kanjiTable[0]), *chooser.penalty(words[0], kanjiTable[0]) + 30);

    // Readings spelt from the characters' own, with the sound changes of compounds.
    struct ReadingCase {
        std::u32string word, reading;
        bool regular;
    };
    // 花火 joins はな and ひ with ひ voiced to び, 学校 shortens がく to がっ before こう, 文字 drops the ん of もん,
    // and 日々 repeats ひ as び. In 学ぶ the kana ぶ stands for itself. No readings of 今 and 日 join to
    // きょう, and はなひび leaves a び over, so these two are irregular.
    const ReadingCase readings[] = {
        {U"花火", U"はなび", true},   {U"学校", U"がっこう", true}, {U"文字", U"もじ", true},
        {U"今日", U"きょう", false},  {U"花", U"はな", true},       {U"日々", U"ひび", true},
        {U"学ぶ", U"まなぶ", true},   {U"花火", U"はなひび", false},
    };
    for (const ReadingCase& r : readings)
        EXPECT_EQ(chooser.regularReading(r.word, r.reading), r.regular) << encodeUtf8(r.word) << " " << encodeUtf8(r.reading);
}

TEST(ExampleWord, VerbsBeforeTheNounsMadeFromThemAndNothingUnsuitable) {
    const std::vector<KanjidicEntry> table = {
        kanji("持", 3, {"ジ"}, {"も.つ"}), kanji("強", 2, {"キョウ", "ゴウ"}, {"つよ.い", "し.いる"}),
        kanji("乳", 6, {"ニュウ"}, {"ちち", "ち"}), kanji("牛", 2, {"ギュウ"}, {"うし"}),
        kanji("首", 2, {"シュ"}, {"くび"}),
    };
    const std::vector<EdictEntry> words = dictionary({
        "持ち [もち] /(n) (1) hold/(n) (2) durability/(P)/",
        "持つ [もつ] /(v5t,vt) (1) to hold/(P)/",
        "強いる [しいる] /(v1,vt) to force/(P)/",
        "強い [つよい] /(adj-i) strong/(P)/",  // not the stem of 強いる: another reading
        "乳首 [ちくび] /(n) nipple/teat/(P)/",
        "牛乳 [ぎゅうにゅう] /(n) (cow's) milk/(P)/",
    });
    ExampleWordChooser chooser(words, table);
    // 持ち carries the common mark, yet it is refused because 持つ is in the same dictionary and the
    // noun is its stem form.
    EXPECT_FALSE(chooser.penalty(words[0], table[0]));
    EXPECT_TRUE(chooser.penalty(words[1], table[0]));
    EXPECT_EQ(chooser.choose(table[0])->word, "持つ");
    // The spelling 強い is also the start of 強いる, but the reading つよい is not the start of しいる.
    // Comparing the spelling alone would wrongly drop the adjective.
    EXPECT_TRUE(chooser.penalty(words[3], table[1]));
    EXPECT_EQ(chooser.choose(table[1])->word, "強い");
    // 乳首 is marked common and uses kanji from the table, but it has no penalty value, so 牛乳 is
    // chosen although its kanji stands second in the word.
    EXPECT_FALSE(chooser.penalty(words[4], table[2]));
    EXPECT_EQ(chooser.choose(table[2])->word, "牛乳");
}

TEST(ExampleWord, WithoutADictionaryWordTheKanjiWithItsOwnReading) {
    const std::vector<EdictEntry> none;
    const std::vector<KanjidicEntry> table = {
        kanji("香", 4, {"コウ"}, {"-か", "かお.り"}),  // no standalone kun: the stem of the first word
        kanji("線", 2, {"セン"}, {}),                   // only an on reading: in hiragana
        kanji("山", 1, {"サン"}, {"やま"}),
        kanji("𠀋", 6, {}, {}),                          // nothing at all (and not in CP932)
    };
    ExampleWordChooser chooser(none, table);
    struct Case {
        const KanjidicEntry& k;
        const char* reading;
    };
    // 香 skips the suffix reading -か and takes かおり up to the dot. 山 has both サン and やま and gets the
    // kun reading; 線 has no kun reading, so its on reading is used.
    for (const Case& c : {Case{table[0], "かお"}, Case{table[1], "せん"}, Case{table[2], "やま"}}) {
        std::optional<ExampleWord> w = chooser.choose(c.k);
        ASSERT_TRUE(w) << c.k.kanji;
        EXPECT_EQ(w->word, c.k.kanji);
        EXPECT_EQ(w->reading, c.reading);
        EXPECT_FALSE(w->fromDictionary);
    }
    // With neither a dictionary word nor a reading there is nothing to show, so the result is
    // empty instead of a word with a blank reading.
    EXPECT_FALSE(chooser.choose(table[3]));
}

} // namespace
} // namespace mojitan::curriculum
