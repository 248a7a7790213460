// The generated curriculum in the build's data/ folder, read with the programs' own readers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/lists/item_reader.h"
#include "shared/lists/list_file.h"
#include "shared/screen/image.h"
#include "shared/screen/typeface_file.h"
#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/checks/independent_judge.h"
#include "tools/curriculum/checks/judge_exceptions.h"
#include "tools/curriculum/checks/quality.h"
#include "tools/curriculum/checks/stroke_tracer.h"
#include "tools/curriculum/checks/tracer_exceptions.h"
#include "tools/curriculum/output/pictures.h"
#include "tools/curriculum/sources/categories.h"
#include "tools/curriculum/sources/example_word.h"
#include "tools/curriculum/sources/kanjidic.h"
#include "tools/curriculum/sources/preferred_words.h"
#include "tools/curriculum/sources/utf8_text.h"

namespace mojitan::curriculum {
namespace {

namespace fs = std::filesystem;

const fs::path DATA = fs::path(MOJITAN_BINARY_DIR) / "data";
constexpr std::size_t GRADE_KANJI = 1026;

// Runs with the data folder as the current folder, as the programs do.
class CurriculumData : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(DATA)) << DATA << " is missing: the build generates it";
        previous_ = fs::current_path();
        fs::current_path(DATA);
    }
    void TearDown() override {
        closeAllFiles();
        fs::current_path(previous_);
    }

    static const std::map<std::string, KanjidicEntry>& gradeKanji() {
        static const std::map<std::string, KanjidicEntry> table = [] {
            std::map<std::string, KanjidicEntry> t;
            for (const KanjidicEntry& e : curriculum::gradeKanji(readKanjidic(MOJITAN_KANJIDIC2).entries))
                t[e.kanji] = e;
            return t;
        }();
        return table;
    }

    // Category name → its kanji, UTF-8, in file order.
    static std::vector<std::pair<std::string, std::vector<std::string>>> lists() {
        std::vector<std::pair<std::string, std::vector<std::string>>> out;
        for (const std::string& name : readCategoryList()) {
            std::vector<std::string> kanji;
            for (const std::string& k : readKanjiList(name)) kanji.push_back(cp932ToUtf8(k));
            out.emplace_back(cp932ToUtf8(name), kanji);
        }
        return out;
    }

    using StrokeLines = std::vector<QualityReportFigures::StrokeLine>;
    // Every kanji of the lists as the programs load it, with its strokes' lines of the report
    // (a kanji the report lacks, or has with another stroke count, fails and is skipped).
    static void forEachReportedKanji(
        const QualityReportFigures& figures,
        const std::function<void(const std::string& kanji, const KanjiStrokes& loaded, const StrokeLines& lines)>& visit) {
        for (const auto& [name, kanji] : lists())
            for (const std::string& k : kanji) {
                SCOPED_TRACE(k);
                KanjiStrokes loaded;
                loadKanjiStrokes(loaded, toCp932(k));
                closeAllFiles();
                const auto lines = figures.strokes.find(k);
                if (lines == figures.strokes.end()) {
                    ADD_FAILURE() << "the report has no strokes of " << k;
                    continue;
                }
                if (static_cast<int>(lines->second.size()) != loaded.strokeCount) {
                    ADD_FAILURE() << "the report has " << lines->second.size() << " strokes of " << k << ", the data "
                                  << loaded.strokeCount;
                    continue;
                }
                visit(k, loaded, lines->second);
            }
    }

private:
    fs::path previous_;
};

TEST_F(CurriculumData, AllGradeKanjiInCategoriesTheScreensCanOffer) {
    const auto categories = lists();
    ASSERT_FALSE(categories.empty());
    EXPECT_LE(categories.size(), static_cast<std::size_t>(MAX_CATEGORIES));
    ASSERT_EQ(gradeKanji().size(), GRADE_KANJI);

    std::set<std::string> seen;
    int previousGrade = 0;
    for (const auto& [name, kanji] : categories) {
        SCOPED_TRACE(name);
        EXPECT_LE(kanji.size(), static_cast<std::size_t>(MAX_KANJI_PER_CATEGORY));
        EXPECT_FALSE(kanji.empty());
        EXPECT_LE(textWidth(name, 2), CATEGORY_CELL_WIDTH);
        EXPECT_LE(textWidth(name + "の字", 1), CATEGORY_LABEL_WIDTH);
        // Named for its grade, and the grades follow one another.
        const int grade = name.front() - '0';
        EXPECT_TRUE(name.substr(1).starts_with("年生")) << name;
        EXPECT_GE(grade, previousGrade);
        previousGrade = grade;
        for (const std::string& k : kanji) {
            auto entry = gradeKanji().find(k);
            ASSERT_NE(entry, gradeKanji().end()) << k << " is no grade kanji";
            EXPECT_EQ(entry->second.grade, grade) << k;
            EXPECT_TRUE(seen.insert(k).second) << k << " is listed twice";
        }
    }
    EXPECT_EQ(seen.size(), GRADE_KANJI);
}

TEST_F(CurriculumData, GradeOneInTheOrderOfTheGradeTable) {
    const auto categories = lists();
    ASSERT_FALSE(categories.empty());
    ASSERT_EQ(categories.front().first, "1年生");
    std::string order;
    for (const std::string& k : categories.front().second) order += k;
    EXPECT_EQ(order,
              "一右雨円王音下火花貝学気九休玉金空月犬見五口校左三山子四糸字耳七車手十出女小上森人水正生青夕石赤千川先早"
              "草足村大男竹中虫町天田土二日入年白八百文木本名目立力林六");
}

TEST_F(CurriculumData, HandPickedExampleWordsAreInTheDictionaryAndUsed) {
    for (const PreferredWord& preferred : preferredWords()) {
        SCOPED_TRACE(preferred.kanji);
        ASSERT_TRUE(gradeKanji().contains(preferred.kanji));
        KanjiStrokes strokes;
        loadKanjiStrokes(strokes, toCp932(preferred.kanji));
        EXPECT_EQ(cp932ToUtf8(readItem(STROKE_FILE_NUMBER)), preferred.word);
        EXPECT_EQ(cp932ToUtf8(readItem(STROKE_FILE_NUMBER)), preferred.reading);
        closeAllFiles();
    }
}

TEST_F(CurriculumData, EveryStrokeFileLoadsWithinTheLimitsOfTheScreens) {
    std::set<fs::path> listed;
    for (const auto& [name, kanji] : lists()) {
        for (const std::string& k : kanji) {
            SCOPED_TRACE(k);
            listed.insert(fs::path(k + ".txt"));
            KanjiStrokes strokes;
            loadKanjiStrokes(strokes, toCp932(k));
            const std::string word = cp932ToUtf8(readItem(STROKE_FILE_NUMBER));
            const std::string reading = cp932ToUtf8(readItem(STROKE_FILE_NUMBER));
            closeAllFiles();

            EXPECT_EQ(strokes.strokeCount, gradeKanji().at(k).strokeCount);
            EXPECT_FLOAT_EQ(strokes.point(strokes.strokeCount + 1, 1).x, END_OF_KANJI);
            for (int s = 1; s <= strokes.strokeCount; ++s) {
                int n = 0;
                while (n < MAX_POINTS_PER_STROKE && strokes.point(s, n + 1).x != END_OF_STROKE) ++n;
                EXPECT_EQ(strokes.point(s, n + 1).x, END_OF_STROKE) << "stroke " << s;
                EXPECT_GE(n, 2) << "stroke " << s;
                for (int j = 1; j <= n; ++j) {
                    const StrokePoint& p = strokes.point(s, j);
                    EXPECT_TRUE(p.x >= 199 && p.x <= 570 && p.y >= 99 && p.y <= 463)
                        << "stroke " << s << " point " << j << " at " << p.x << "," << p.y;
                }
                EXPECT_EQ(strokes.endPoint(s).x, strokes.point(s, n).x);
            }

            const std::u32string w = decodeUtf8(word), r = decodeUtf8(reading);
            EXPECT_LE(w.size(), static_cast<std::size_t>(MAX_WORD_CHARACTERS)) << word;
            EXPECT_LE(r.size(), static_cast<std::size_t>(MAX_READING_CHARACTERS)) << reading;
            EXPECT_NE(w.find(decodeUtf8(k)[0]), std::u32string::npos) << word;
            EXPECT_FALSE(r.empty());
            for (char32_t c : r) EXPECT_TRUE(isHiragana(c)) << reading;
        }
    }
    // No stroke file that no list names (a left-over of an earlier run).
    std::set<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(DATA / u8"漢字データ")) files.insert(e.path().filename());
    EXPECT_EQ(files, listed);
}

TEST_F(CurriculumData, OnlyTheDataFilesLieInTheFolder) {
    std::set<fs::path> expected{u8"種類.txt", u8"漢字データ", "pa1.bmp", "pa2.bmp", "ATTRIBUTION.txt", "typeface.txt"};
    for (const auto& [name, kanji] : lists()) expected.insert(fs::path(name + ".txt"));
    std::set<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator(DATA)) found.insert(e.path().filename());
    EXPECT_EQ(found, expected);

    // Every list file ends with CR LF and its closing empty line.
    for (const fs::path& f : found) {
        if (f.extension() != ".txt" || f == "ATTRIBUTION.txt" || f == TYPEFACE_FILE) continue;
        std::ifstream in(DATA / f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(bytes.ends_with("\r\n\r\n")) << f;
        EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1) << f;
    }
}

TEST_F(CurriculumData, PicturesFitTheirPlacesOnTheSetUpScreens) {
    struct Picture {
        const char* file;
        int maxWidth, maxHeight;
    };
    for (const Picture& p : {Picture{"pa1.bmp", PC_PICTURE_MAX_WIDTH, PC_PICTURE_MAX_HEIGHT},
                             Picture{"pa2.bmp", DRIVE_PICTURE_MAX_WIDTH, DRIVE_PICTURE_MAX_HEIGHT}}) {
        SCOPED_TRACE(p.file);
        Image image = loadImage(p.file);
        EXPECT_GT(image.width(), p.maxWidth / 2);
        EXPECT_LE(image.width(), p.maxWidth);
        EXPECT_GT(image.height(), p.maxHeight / 2);
        EXPECT_LE(image.height(), p.maxHeight);
        // On the screens' background colour at its edge, so it sits seamlessly on them.
        EXPECT_EQ(image.pixel(0, 0), (Rgb{0, 0, 128}));
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), (Rgb{0, 0, 128}));
        // A 24-bit BMP.
        std::ifstream in(p.file, std::ios::binary);
        char header[30];
        in.read(header, sizeof header);
        EXPECT_EQ(std::string(header, 2), "BM");
        EXPECT_EQ(static_cast<unsigned char>(header[28]), 24u);
    }
}

TEST_F(CurriculumData, AttributionNamesEverySourceAndItsLicence) {
    std::ifstream in(DATA / "ATTRIBUTION.txt");
    std::stringstream text;
    text << in.rdbuf();
    for (const char* part : {"KanjiVG", "Ulrich Apel", "CC BY-SA 3.0", "KANJIDIC2", "EDICT",
                             "Electronic Dictionary Research and Development Group", "EDRDG", "Klee One",
                             "SIL Open Font License", "Fontworks", "5.0.0"})
        EXPECT_NE(text.str().find(part), std::string::npos) << part;
}

TEST_F(CurriculumData, QualityFiguresOfTheReportHold) {
    QualityReportFigures figures = readQualityReport(fs::path(MOJITAN_BINARY_DIR) / "data-report.txt");
    EXPECT_EQ(figures.summary.kanjiCount, static_cast<int>(GRADE_KANJI));
    EXPECT_EQ(figures.leftOutCount, 0);
    EXPECT_EQ(figures.summary.kanjiWithEndsOffInk, 0);
    EXPECT_GE(figures.summary.coverageMedian, COVERAGE_MEDIAN_MIN);
    EXPECT_GE(figures.summary.coverageP5, COVERAGE_P5_MIN);
    EXPECT_LE(figures.summary.offInkMedian, OFF_INK_MEDIAN_MAX);
    EXPECT_LE(figures.summary.offInkP95, OFF_INK_P95_MAX);
    EXPECT_TRUE(figures.thresholdsMet);
    // What the fit reached before its strokes were made to start and end where a child traces
    // them (skeleton painted median 100%, 5th percentile 99%; paint off the ink median 1.5%,
    // 95th percentile 2.8%) holds within a point.
    EXPECT_GE(figures.summary.coverageMedian, 0.99);
    EXPECT_GE(figures.summary.coverageP5, 0.98);
    EXPECT_LE(figures.summary.offInkMedian, 0.025);
    EXPECT_LE(figures.summary.offInkP95, 0.038);
    EXPECT_TRUE(fs::is_regular_file(fs::path(MOJITAN_BINARY_DIR) / "data-worst.png"));
}

// A child tracing each stroke from the glyph's stroke start to its end passes the programs'
// judging with 20 px to spare; pressing the next stroke's start instead fails where the two
// starts lie apart; no stroke runs back over itself. The tracer's points come from the
// report; the judging is done here on the data files as the programs load them.
TEST_F(CurriculumData, ACorrectTracerPassesEveryStrokeAndAWrongOrderOneFails) {
    const QualityReportFigures figures = readQualityReport(fs::path(MOJITAN_BINARY_DIR) / "data-report.txt");
    int strokes = 0, wrongOrderListed = 0;
    std::set<std::pair<std::string, int>> failing;
    forEachReportedKanji(figures, [&](const std::string& k, const KanjiStrokes& loaded, const StrokeLines& lines) {
        for (int s = 1; s <= loaded.strokeCount; ++s) {
            ++strokes;
            const Polyline line = loadedStroke(loaded, s);
            const TracerPoints& tracer = lines[static_cast<size_t>(s - 1)].tracer;
            const bool starts = judgedDistance(tracer.press, line.front()) < TRACER_START_LIMIT;
            const bool ends = judgedDistance(tracer.release, line.back()) < TRACER_END_LIMIT;
            const bool retraces = longestRetrace(line) > lines[static_cast<size_t>(s - 1)].sourceRetrace + RETRACE_LIMIT;
            bool acceptsNext = false;
            if (s < loaded.strokeCount) {
                const Point2 next = lines[static_cast<size_t>(s)].tracer.press;
                acceptsNext = judgedDistance(tracer.press, next) > WRONG_ORDER_APART &&
                              judgedDistance(next, line.front()) < layout::START_TOLERANCE;
            }
            if (starts && ends && !retraces && !acceptsNext) continue;
            if (acceptsNext && isTracerException(k, s)) ++wrongOrderListed;
            failing.insert({k, s});
            EXPECT_TRUE(isTracerException(k, s))
                << "stroke " << s << (starts ? "" : ": the press at the glyph's start fails")
                << (ends ? "" : ": the release at the glyph's end fails") << (retraces ? ": it retraces" : "")
                << (acceptsNext ? ": a press at the next stroke's start passes" : "");
        }
    });
    EXPECT_EQ(strokes, figures.summary.strokesJudged);
    EXPECT_EQ(figures.summary.tracerFailsUnlisted, 0);
    EXPECT_EQ(figures.summary.wrongOrderAccepted, wrongOrderListed);
    EXPECT_GT(figures.summary.wrongOrderChecked, strokes / 3);
    // The list stays short and current: every exception still fails, and is named once.
    EXPECT_LE(tracerExceptions().size(), 30u);
    std::set<std::pair<std::string, int>> listed;
    for (const TracerException& e : tracerExceptions()) {
        EXPECT_TRUE(listed.insert({e.kanji, e.stroke}).second) << e.kanji << " " << e.stroke << " is listed twice";
        EXPECT_TRUE(failing.contains({e.kanji, e.stroke})) << e.kanji << " " << e.stroke << " passes now: unlist it";
        EXPECT_FALSE(e.reason.empty());
    }
    // No stroke is much longer than KanjiVG's: what the tracer cannot see of a detour.
    EXPECT_LT(figures.summary.lengthRatioP95, 1.5);
}

// The second judge presses at KanjiVG's own start of every stroke and releases at its own end,
// mapped onto the glyph by the judge's own transform, and judges with the programs' limits.
// Its points come from the report; the judging is done here on the data as the programs load
// it. A press that fails or an opening run back up another stroke is allowed only where
// reviewed; releases at KanjiVG's end fail where the typeface's hooks differ, no more than
// reviewed.
TEST_F(CurriculumData, ASecondJudgeAtKanjiVGsOwnEndsAgrees) {
    const QualityReportFigures figures = readQualityReport(fs::path(MOJITAN_BINARY_DIR) / "data-report.txt");
    int strokes = 0, releaseFails = 0;
    std::set<std::pair<std::string, int>> failing, releasesFailing;
    std::map<std::string, std::vector<Polyline>> data;
    forEachReportedKanji(figures, [&](const std::string& k, const KanjiStrokes& loaded, const StrokeLines& lines) {
        std::vector<Polyline>& courses = data[k];
        for (int s = 1; s <= loaded.strokeCount; ++s) courses.push_back(loadedStroke(loaded, s));
        for (int s = 1; s <= loaded.strokeCount; ++s) {
            ++strokes;
            const Polyline& line = courses[static_cast<size_t>(s - 1)];
            const TracerPoints& judge = lines[static_cast<size_t>(s - 1)].judge;
            const double press = judgedDistance(judge.press, line.front());
            const RunBack run = openingRunBack(courses, static_cast<size_t>(s));
            if (const double release = judgedDistance(judge.release, line.back()); release >= layout::END_TOLERANCE) {
                ++releaseFails;
                releasesFailing.insert({k, s});
                EXPECT_TRUE(isJudgeReleaseException(k, s))
                    << "stroke " << s << ": release at KanjiVG's end " << release << " from the data's";
            }
            if (press < layout::START_TOLERANCE && run.length < RUN_BACK_MIN) continue;
            failing.insert({k, s});
            EXPECT_TRUE(isJudgeException(k, s)) << "stroke " << s << ": press at KanjiVG's start " << press
                                                << " from the data's, runs back up stroke " << run.along << " for "
                                                << run.length << " px";
        }
    });
    EXPECT_EQ(strokes, figures.summary.judgeStrokes);
    EXPECT_EQ(figures.summary.judgeFailsUnlisted, 0);
    EXPECT_EQ(releaseFails, figures.summary.judgeReleaseFails);
    EXPECT_EQ(figures.summary.judgeReleaseFailsUnlisted, 0);
    // The lists stay short and current.
    EXPECT_LE(judgeExceptions().size(), 30u);
    EXPECT_LE(judgeReleaseExceptions().size(), 50u);
    const std::pair<const std::vector<JudgeException>*, const std::set<std::pair<std::string, int>>*> lists[] = {
        {&judgeExceptions(), &failing}, {&judgeReleaseExceptions(), &releasesFailing}};
    for (const auto& [list, stillFailing] : lists) {
        std::set<std::pair<std::string, int>> listed;
        for (const JudgeException& e : *list) {
            EXPECT_TRUE(listed.insert({e.kanji, e.stroke}).second) << e.kanji << " " << e.stroke << " is listed twice";
            EXPECT_TRUE(stillFailing->contains({e.kanji, e.stroke})) << e.kanji << " " << e.stroke << " passes now: unlist it";
            EXPECT_FALSE(e.reason.empty());
        }
    }
    // 察's ㇇ (stroke 5) starts where it leaves its ノ, not at the ノ's lower end.
    const std::vector<Polyline>& satsu = data.at("察");
    EXPECT_GT(judgedDistance(satsu[4].front(), satsu[3].back()), layout::START_TOLERANCE);
    EXPECT_LT(judgedDistance(satsu[4].front(), figures.strokes.at("察")[4].judge.press), layout::START_TOLERANCE);
    // 知's ㇕ (stroke 7) does not run up 口's left side.
    EXPECT_LT(openingRunBack(data.at("知"), 7).length, RUN_BACK_MIN);
}

TEST_F(CurriculumData, AStrokeOrderSheetPerCategory) {
    const fs::path sheets = fs::path(MOJITAN_BINARY_DIR) / "data-sheets";
    for (const auto& [name, kanji] : lists()) {
        const fs::path file = sheets / fs::path(name + ".png");
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        if (fs::is_regular_file(file)) {
            EXPECT_GT(fs::file_size(file), 100000u) << file;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(sheets / "tracer-review.png"));
    EXPECT_TRUE(fs::is_regular_file(sheets / "judge-review.png"));
}

} // namespace
} // namespace mojitan::curriculum
