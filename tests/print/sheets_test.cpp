// The practice sheets of the real curriculum (build/data), read back with poppler's tools:
// the text of every page in order, the typeface embedded, the pages of the largest category,
// and every build-up cell rendered to pixels and held against the stroke data. Pages to look
// at go to build/snapshots/print-*.png.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "print/build_up.h"
#include "print/sheet_job.h"
#include "print/sheet_layout.h"
#include "shared/files/cp932.h"
#include "shared/lists/list_file.h"
#include "shared/screen/typeface.h"
#include "tests/print/stroke_geometry.h"
#include "tests/printing/print_server.h"
#include "tests/support/temp_folder.h"
#include "tests/teacher/teacher_fixture.h"

namespace mojitan::testing {
namespace {

using print::BuildUpSquare;
using print::SheetLayout;

constexpr double DPI = 300, POINT = DPI / 72;

class CurriculumSheets : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::filesystem::path(MOJITAN_BINARY_DIR) / "data";
        if (!std::filesystem::exists(data_ / "種類.txt")) GTEST_SKIP() << "no curriculum in " << data_ << " (make build)";
        if (std::system("pdfinfo -v >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "poppler-utils are missing";
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(data_);
    }
    void TearDown() override {
        if (!previous_.empty()) std::filesystem::current_path(previous_);
    }

    // The sheets of a whole category, as the program makes them from the command line: run from
    // the curriculum folder with no display at all.
    std::filesystem::path sheetsOf(const std::string& categoryUtf8) {
        const std::filesystem::path pdf = out_.path() / (categoryUtf8 + ".pdf");
        const std::string program = (std::filesystem::path(MOJITAN_BINARY_DIR) / "bin" / "mojitan-print").string();
        EXPECT_EQ(runCommand({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", program, "--category", categoryUtf8,
                              "--output", pdf.string()},
                             {}, Seconds(120)),
                  0);
        return pdf;
    }

    static print::SheetJob jobOf(const std::string& categoryUtf8) {
        const std::string category = toCp932(categoryUtf8);
        return print::prepareSheets(category, readKanjiList(category), {});
    }

    static int pagesOf(const std::filesystem::path& pdf) {
        std::smatch m;
        const std::string info = commandOutput({"pdfinfo", pdf.string()});
        return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
    }

    static std::string pageText(const std::filesystem::path& pdf, int page) {
        return commandOutput({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), pdf.string(), "-"});
    }

    std::filesystem::path data_, previous_;
    TempFolder out_;
};

TEST_F(CurriculumSheets, EveryKanjiItsReadingAndTheHeaderAppearPageByPageInTheListsOrder) {
    for (const std::string category : {"1年生", "6年生②"}) {
        SCOPED_TRACE(category);
        const std::filesystem::path pdf = sheetsOf(category);
        const print::SheetJob job = jobOf(category);
        ASSERT_EQ(pagesOf(pdf), static_cast<int>(job.pageCount));
        std::size_t next = 0;
        for (int page = 1; page <= static_cast<int>(job.pageCount); ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            const std::string text = pageText(pdf, page);
            for (const std::string& header : {category + "の漢字", std::string("名前"), std::string("組"), std::string("日付"),
                                             std::to_string(page) + " / " + std::to_string(job.pageCount)})
                EXPECT_NE(text.find(header), std::string::npos) << header << " in\n" << text;
            // The kanji of this page, one after the other: the model, its caption, the stroke
            // count and the eleven to trace.
            std::size_t at = 0;
            int onPage = 0;
            while (next < job.sheets.size()) {
                const print::SheetKanji& k = job.sheets[next];
                const std::string kanji = cp932ToUtf8(k.kanji);
                const std::string caption = cp932ToUtf8(k.exampleWord) + "（" + cp932ToUtf8(k.reading) + "）";
                const std::size_t found = text.find(caption, at);
                if (found == std::string::npos) break;
                EXPECT_NE(text.find(std::to_string(k.strokes.strokeCount) + "画"), std::string::npos) << kanji;
                std::string traced;
                for (int i = 0; i < SheetLayout::PRACTICE_CELLS; ++i) traced += kanji;
                EXPECT_NE(text.find(traced), std::string::npos) << kanji;
                at = found + caption.size();
                ++next;
                ++onPage;
            }
            EXPECT_GE(onPage, 1);
            EXPECT_LE(onPage, 4);
        }
        EXPECT_EQ(next, job.sheets.size()) << "every kanji, in order";
    }
}

TEST_F(CurriculumSheets, TheTypefaceIsEmbedded) {
    const std::filesystem::path pdf = sheetsOf("1年生");
    std::string family = Typeface::programTypeface().familyName();
    std::erase(family, ' ');
    std::stringstream fonts(commandOutput({"pdffonts", pdf.string()}));
    int faces = 0, embedded = 0;
    std::string line;
    std::getline(fonts, line);
    std::getline(fonts, line);
    while (std::getline(fonts, line)) {
        std::stringstream columns(line);
        std::vector<std::string> words;
        for (std::string word; columns >> word;) words.push_back(word);
        ++faces;
        // name type [encoding] emb sub uni object ID: emb is the fifth field from the end.
        if (words.size() >= 6 && words[0].find(family) != std::string::npos && words[words.size() - 5] == "yes")
            ++embedded;
    }
    EXPECT_GT(faces, 0);
    EXPECT_EQ(embedded, faces) << commandOutput({"pdffonts", pdf.string()});
}

// The largest category: four blocks a page, three on a page with a kanji of more than 12
// strokes (its build-up takes two lines); so the pages follow from the stroke counts alone.
TEST_F(CurriculumSheets, TheLargestCategoryTakesThePagesItsStrokeCountsCallFor) {
    std::string largest;
    std::size_t most = 0;
    for (const std::string& category : readCategoryList())
        if (const std::size_t n = readKanjiList(category).size(); n > most) {
            most = n;
            largest = cp932ToUtf8(category);
        }
    const print::SheetJob job = jobOf(largest);
    int pages = 0;
    for (std::size_t i = 0; i < job.sheets.size(); ++pages) {
        int taken = 0;
        bool wraps = false;
        while (i < job.sheets.size()) {
            const bool nextWraps = wraps || job.sheets[i].strokes.strokeCount > 12;
            if (taken >= (nextWraps ? 3 : 4)) break;
            wraps = nextWraps;
            ++taken;
            ++i;
        }
    }
    const std::filesystem::path pdf = sheetsOf(largest);
    EXPECT_EQ(pagesOf(pdf), pages) << largest << ", " << most << " kanji";
    EXPECT_EQ(static_cast<int>(job.pageCount), pages);
    RecordProperty("largest_category_pages", pages);
    std::cout << largest << ": " << most << " kanji on " << pages << " pages, "
              << std::filesystem::file_size(pdf) / 1024 << " KiB\n";
}

// A page rendered in grey levels (a binary PGM from pdftoppm).
struct GreyPage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> levels;
    int at(double x, double y) const {
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        if (px < 0 || py < 0 || px >= width || py >= height) return -1;
        return levels[static_cast<std::size_t>(py) * width + px];
    }
};

GreyPage renderPage(const std::filesystem::path& pdf, int page, const std::filesystem::path& stem) {
    runCommand({"pdftoppm", "-gray", "-r", std::to_string(static_cast<int>(DPI)), "-f", std::to_string(page), "-l",
                std::to_string(page), "-singlefile", pdf.string(), stem.string()},
               {}, Seconds(60));
    std::ifstream in(stem.string() + ".pgm", std::ios::binary);
    GreyPage g;
    std::string magic;
    int maximum = 0;
    in >> magic >> g.width >> g.height >> maximum;
    in.get();
    g.levels.resize(static_cast<std::size_t>(g.width) * g.height);
    in.read(reinterpret_cast<char*>(g.levels.data()), static_cast<std::streamsize>(g.levels.size()));
    EXPECT_EQ(magic, "P5");
    return g;
}

double distanceToStrokes(const KanjiStrokes& k, int upTo, StrokePoint q) {
    double best = INFINITY;
    for (int s = 1; s <= upTo; ++s) best = std::min(best, distanceToStroke(k, s, q.x, q.y));
    return best;
}

// Build-up cell k of every kanji: ink on each point of strokes 1 … k (black on stroke k, grey
// on the earlier ones where stroke k is not), and white paper on the points of strokes k + 1 …
// wherever they lie clear of strokes 1 … k and of the dot at stroke k's start. And the strokes
// lie on the kanji printed to trace over.
TEST_F(CurriculumSheets, EachBuildUpCellHasInkOnItsStrokesAndNoneOnTheStrokesStillToCome) {
    for (const std::string category : {"1年生", "6年生②"}) {
        SCOPED_TRACE(category);
        const std::filesystem::path pdf = sheetsOf(category);
        const print::SheetJob job = jobOf(category);
        std::vector<int> strokeCounts;
        for (const auto& k : job.sheets) strokeCounts.push_back(k.strokes.strokeCount);
        const std::vector<print::SheetPage> pages = print::paginate(strokeCounts);
        ASSERT_EQ(static_cast<int>(pages.size()), pagesOf(pdf));
        int checkedCells = 0, wrapped = 0, cells = 0, glyphPoints = 0, glyphHits = 0;
        for (int count : strokeCounts) cells += count;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const GreyPage page = renderPage(pdf, static_cast<int>(p + 1), out_.path() / "page");
            ASSERT_GT(page.width, 0);
            for (std::size_t b = 0; b < pages[p].kanji.size(); ++b) {
                const print::SheetKanji& sheet = job.sheets[pages[p].kanji[b]];
                const KanjiStrokes& k = sheet.strokes;
                SCOPED_TRACE(cp932ToUtf8(sheet.kanji));
                wrapped += k.strokeCount > SheetLayout::BUILD_UP_PER_LINE;
                for (int cell = 1; cell <= k.strokeCount; ++cell) {
                    const print::Box box = SheetLayout::buildUpCell(pages[p].tops[b], cell);
                    const auto device = [&](StrokePoint q) {
                        return std::pair{(box.left + (q.x - BuildUpSquare::LEFT + 0.5) * box.width / BuildUpSquare::SIZE) * POINT,
                                         (box.top + (q.y - BuildUpSquare::TOP + 0.5) * box.height / BuildUpSquare::SIZE) * POINT};
                    };
                    const StrokePoint start = k.points[static_cast<std::size_t>(cell)][1];
                    int missing = 0, stray = 0, notBlack = 0;
                    for (int s = 1; s <= k.strokeCount; ++s)
                        for (const StrokePoint& q : alongStroke(k, s, 2)) {
                            if (std::hypot(q.x - start.x, q.y - start.y) < 40) continue;  // the dot
                            const auto [x, y] = device(q);
                            const int level = page.at(x, y);
                            if (s <= cell) {
                                missing += level > 170;
                                notBlack += s == cell && level > 60;
                            } else if (distanceToStrokes(k, cell, q) > layout::BRUSH_RADIUS + 6) {
                                stray += level < 235;
                            }
                        }
                    EXPECT_EQ(missing, 0) << "cell " << cell << ": points of strokes 1 … " << cell << " without ink";
                    EXPECT_EQ(notBlack, 0) << "cell " << cell << ": its own stroke not black";
                    EXPECT_EQ(stray, 0) << "cell " << cell << ": ink on a stroke still to come";
                    ++checkedCells;
                }
                // The strokes lie on the kanji drawn in the cells to trace, as they lie on the
                // model kanji on the screen: the paper and the screen agree.
                const print::Box trace = SheetLayout::traceCell(pages[p].tops[b], k.strokeCount, 1);
                int points = 0, onGlyph = 0;
                for (int s = 1; s <= k.strokeCount; ++s)
                    for (const StrokePoint& q : alongStroke(k, s, 2)) {
                        const double x = (trace.left + (q.x - BuildUpSquare::LEFT + 0.5) * trace.width / BuildUpSquare::SIZE) * POINT;
                        const double y = (trace.top + (q.y - BuildUpSquare::TOP + 0.5) * trace.height / BuildUpSquare::SIZE) * POINT;
                        ++points;
                        onGlyph += page.at(x, y) < 235;
                    }
                glyphPoints += points;
                glyphHits += onGlyph;
                EXPECT_GE(onGlyph, 0.97 * points) << "the strokes on the kanji to trace";
            }
        }
        EXPECT_EQ(checkedCells, cells);
        std::cout << category << ": " << glyphHits << " of " << glyphPoints << " stroke points on the kanji to trace\n";
        EXPECT_GE(glyphHits, 0.995 * glyphPoints);
        if (category == "6年生②") {
            EXPECT_GT(wrapped, 0) << "kanji whose build-up takes a second line";
        }
    }
}

// The first page of 1年生 and of 6年生②, to look at.
TEST_F(CurriculumSheets, FirstPagesAsPictures) {
    for (const std::string category : {"1年生", "6年生②"}) {
        const std::filesystem::path pdf = sheetsOf(category);
        EXPECT_EQ(runCommand({"pdftoppm", "-png", "-r", "110", "-f", "1", "-l", "1", "-singlefile", pdf.string(),
                              snapshotPath("print-" + category).string()},
                             {}, Seconds(60)),
                  0);
    }
}

} // namespace
} // namespace mojitan::testing
