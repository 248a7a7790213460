// The parts of a practice sheet: the build-up pictures against the strokes they come from,
// the pagination of blocks, the files the sheets are written to, and the command line.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cmath>
#include <sstream>
#include <thread>

#include "print/build_up.h"
#include "print/command_line.h"
#include "pages/document_file.h"
#include "print/sheet_layout.h"
#include "tests/print/print_fixture.h"
#include "tests/print/stroke_geometry.h"
#include "tests/support/failure_matchers.h"
#include "tests/teacher/teacher_fixture.h"

namespace mojitan::testing {
namespace {

using print::BuildUpSquare;
using print::SheetLayout;

// Three strokes that cross: a bar, a post through its middle, a sweep below the bar.
KanjiStrokes crossingStrokes() {
    // Strokes and points are filled from index 1, so the zero-based lists below are shifted by one
    // on the way in. The coordinates are those of the writing screen, which the test turns picture
    // pixels back into.
    KanjiStrokes k;
    const std::vector<std::vector<StrokePoint>> strokes{
        {{220, 150}, {540, 150}}, {{380, 110}, {380, 300}, {390, 440}}, {{250, 420}, {400, 350}, {520, 300}}};
    k.strokeCount = static_cast<int>(strokes.size());
    for (std::size_t s = 1; s <= strokes.size(); ++s) {
        const auto& points = strokes[s - 1];
        for (std::size_t j = 1; j <= points.size(); ++j) k.points[s][j] = points[j - 1];
        // The marker sits in the x of the slot after the last point: stroke 1 has two points, so
        // points[1][3] ends it, and stroke 2 with three is ended by points[2][4]. The count of
        // points is kept nowhere else.
        k.points[s][points.size() + 1].x = END_OF_STROKE;
        k.endPoints[s] = points.back();
    }
    // The end of the kanji is marked where a further stroke would begin, here points[4][1] after
    // three strokes.
    k.points[strokes.size() + 1][1].x = END_OF_KANJI;
    return k;
}

// Picture k: black on stroke k, grey on the strokes before it (where stroke k is not), paper
// everywhere else, above all on the strokes still to come. A pixel's middle within the
// brush's radius of a stroke, less a pixel, is surely painted; beyond it and a pixel more,
// surely not.
TEST(BuildUp, EachPictureShowsTheStrokesSoFarInGreyAndTheNewOneInBlack) {
    const KanjiStrokes k = crossingStrokes();
    const std::vector<print::BuildUpPicture> pictures = print::paintBuildUp(k);
    ASSERT_EQ(pictures.size(), 3u);
    // Distances between these two limits, a band three pixels wide along the edge of each stroke,
    // are not judged, so the rounding of the brush's rim cannot fail the test.
    const double inside = layout::BRUSH_RADIUS - 1.5, outside = layout::BRUSH_RADIUS + 1.5;
    for (int pictureStroke = 1; pictureStroke <= 3; ++pictureStroke) {
        SCOPED_TRACE("picture " + std::to_string(pictureStroke));
        // Pictures count from 0 and strokes from 1: the picture that adds stroke 1 is pictures[0].
        const auto& picture = pictures[static_cast<std::size_t>(pictureStroke - 1)];
        ASSERT_EQ(picture.size(), static_cast<std::size_t>(BuildUpSquare::SIZE * BuildUpSquare::SIZE));
        int wrong = 0, black = 0, grey = 0;
        for (int py = 0; py < BuildUpSquare::SIZE; ++py)
            for (int px = 0; px < BuildUpSquare::SIZE; ++px) {
                // The picture is a cut-out of the screen, stored row by row. Its pixel (0, 0) is
                // the screen's (LEFT, TOP), and distances must be measured in the screen's
                // coordinates because the strokes are given in them.
                const double x = BuildUpSquare::LEFT + px, y = BuildUpSquare::TOP + py;
                const std::uint8_t level = picture[static_cast<std::size_t>(py * BuildUpSquare::SIZE + px)];
                const double toNew = distanceToStroke(k, pictureStroke, x, y);
                // Picture 1 has no earlier strokes, so the loop does not run and the distance
                // stays infinite. That rules out grey and leaves black or paper as the only
                // expectations.
                double toEarlier = INFINITY;
                for (int s = 1; s < pictureStroke; ++s) toEarlier = std::min(toEarlier, distanceToStroke(k, s, x, y));
                // Stays empty for a pixel in the unjudged band of the new stroke, or in that of
                // the nearest earlier stroke when the new one is far off. The new stroke is asked
                // about first, so where the post crosses the bar in picture 2 the pixel must be
                // black, not grey.
                std::optional<std::uint8_t> expected;
                if (toNew < inside)
                    expected = print::NEW_STROKE;
                else if (toNew > outside && toEarlier < inside)
                    expected = print::EARLIER_STROKE;
                else if (toNew > outside && toEarlier > outside)
                    expected = print::PAPER;
                if (expected && level != *expected) ++wrong;
                // These tallies take in the unjudged rim as well, unlike the count of wrong
                // pixels.
                black += level == print::NEW_STROKE;
                grey += level == print::EARLIER_STROKE;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(black, 1000);
        // Picture 1 may hold no grey at all, not even on the rim of its stroke; pictures 2 and 3
        // must hold some.
        EXPECT_EQ(grey > 0, pictureStroke > 1);
    }
}

// Where the programs stop painting a damaged kanji (its end marker inside stroke 2), the
// pictures after it show nothing new.
TEST(BuildUp, AKanjiThatEndsInsideAStrokeAddsNothingAfterIt) {
    KanjiStrokes k = crossingStrokes();
    // The slot held the post's third point, (390, 440). The post now runs only from (380, 110) to
    // (380, 300), while the points of stroke 3 are still in the data and must not be painted.
    k.points[2][3].x = END_OF_KANJI;  // after the post's first segment
    const std::vector<print::BuildUpPicture> pictures = print::paintBuildUp(k);
    // There is still one picture for each stroke of strokeCount, which the damage leaves at 3.
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NE(std::count(pictures[1].begin(), pictures[1].end(), print::NEW_STROKE), 0);
    EXPECT_EQ(std::count(pictures[2].begin(), pictures[2].end(), print::NEW_STROKE), 0);
    // What was grey or black in picture 2 is grey in picture 3, so the two counts add up exactly.
    // A pixel where the strokes cross has one level and is counted once.
    EXPECT_EQ(std::count(pictures[2].begin(), pictures[2].end(), print::EARLIER_STROKE),
              std::count(pictures[1].begin(), pictures[1].end(), print::EARLIER_STROKE) +
                  std::count(pictures[1].begin(), pictures[1].end(), print::NEW_STROKE));
}

// A brush centred on the edge of the writing area paints BRUSH_RADIUS beyond it, so the square has
// to reach that far on all four sides. SIZE counts pixels, which makes LEFT + SIZE - 1 the last
// column and TOP + SIZE - 1 the last row.
TEST(BuildUp, TheSquareHoldsEveryPixelTheBrushCanPaintInTheWritingArea) {
    EXPECT_LE(BuildUpSquare::LEFT, layout::WRITING_AREA_LEFT - layout::BRUSH_RADIUS);
    EXPECT_LE(BuildUpSquare::TOP, layout::WRITING_AREA_TOP - layout::BRUSH_RADIUS);
    EXPECT_GE(BuildUpSquare::LEFT + BuildUpSquare::SIZE - 1, layout::WRITING_AREA_RIGHT + layout::BRUSH_RADIUS);
    EXPECT_GE(BuildUpSquare::TOP + BuildUpSquare::SIZE - 1, layout::WRITING_AREA_BOTTOM + layout::BRUSH_RADIUS);
    // Centred on the model kanji, so a glyph laid into a cell's middle lies under its strokes.
    EXPECT_EQ(BuildUpSquare::LEFT + BuildUpSquare::SIZE / 2, layout::MODEL_KANJI_X + layout::MODEL_KANJI_CELL / 2);
}

// Blocks go down a page in order and the first that does not fit above the footer begins the
// next page: four of one build-up line, three when one of them wraps past 12 strokes.
TEST(SheetPages, BlocksFillEachPageInOrderAndNoneIsCutAcrossTwo) {
    // The stroke counts of the kanji in print order, and how many blocks each page should then
    // hold; no kanji means no pages.
    struct Case {
        std::vector<int> strokeCounts;
        std::vector<std::size_t> blocksPerPage;
    };
    // The cases lie around the wrap: 12 strokes still take one line, so four blocks fit, while a
    // single 13 brings the page down to three. In the last case three short blocks leave too
    // little room for the 24, which begins page two and takes the last 5 with it.
    const std::vector<Case> cases{
        {{}, {}},
        {{5}, {1}},
        {{1, 2, 3, 12}, {4}},
        {{5, 5, 5, 5, 5}, {4, 1}},
        {{13, 5, 5, 5}, {3, 1}},
        {{20, 20, 20, 20, 20, 20, 1}, {3, 3, 1}},
        {{5, 5, 5, 24, 5}, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.strokeCounts));
        const std::vector<print::SheetPage> pages = print::paginate(c.strokeCounts);
        std::vector<std::size_t> perPage;
        // Runs on across the pages. As page.kanji holds zero-based places in strokeCounts, a block
        // that is skipped, repeated or out of order breaks the match; blocks missing at the end
        // show in the counts per page.
        std::size_t next = 0;
        for (const print::SheetPage& page : pages) {
            perPage.push_back(page.kanji.size());
            ASSERT_EQ(page.tops.size(), page.kanji.size());
            // The lowest point used so far on this page; it starts again under the header for each
            // page and moves down by the height of each block.
            double below = SheetLayout::BODY_TOP;
            for (std::size_t b = 0; b < page.kanji.size(); ++b) {
                EXPECT_EQ(page.kanji[b], next++) << "in order";
                const int strokes = c.strokeCounts[page.kanji[b]];
                EXPECT_GE(page.tops[b], below) << "below the header and the block before";
                below = page.tops[b] + SheetLayout::blockHeight(strokes);
                EXPECT_LE(below, SheetLayout::BODY_BOTTOM) << "above the footer";
                // The tiny allowance is for rounding in sums of doubles, not for a cell that
                // sticks out.
                EXPECT_LE(SheetLayout::writeCell(page.tops[b], strokes, 1).bottom(), below + 1e-9);
                // The last build-up picture lies on the lowest line, so if it ends above the
                // tracing cells, the lines before it do too.
                EXPECT_LE(SheetLayout::buildUpCell(page.tops[b], strokes).bottom(),
                          SheetLayout::traceCell(page.tops[b], strokes, 1).top);
            }
        }
        EXPECT_EQ(perPage, c.blocksPerPage);
    }
}

TEST(SheetPages, TheBuildUpWrapsAfterTwelveStrokesAndEveryCellStaysOnThePage) {
    EXPECT_EQ(SheetLayout::BUILD_UP_PER_LINE, 12);
    // One full line, the first count that wraps, and two full lines. The 100 below is just a block
    // top to measure from.
    for (int strokes : {12, 13, 24}) {
        SCOPED_TRACE(strokes);
        EXPECT_EQ(SheetLayout::buildUpLines(strokes), strokes <= 12 ? 1 : 2);
        for (int k = 1; k <= strokes; ++k) {
            const print::Box cell = SheetLayout::buildUpCell(100, k);
            EXPECT_GE(cell.left, SheetLayout::modelCell(100).right());
            EXPECT_LE(cell.right(), SheetLayout::RIGHT);
            EXPECT_GE(cell.top, SheetLayout::caption(100).bottom());
        }
        if (strokes > 12) {
            EXPECT_GE(SheetLayout::buildUpCell(100, 13).top, SheetLayout::buildUpCell(100, 12).bottom())
                << "a line of its own";
        }
    }
    // The row of practice cells ends exactly at the right margin, within rounding, so a change to
    // the cell size or to PRACTICE_CELLS must keep the two in step.
    EXPECT_NEAR(SheetLayout::writeCell(100, 5, SheetLayout::PRACTICE_CELLS).right(), SheetLayout::RIGHT, 1e-9);
}

// Each test gets a temporary folder of its own, so the names taken in one test are free in the
// next.
class SheetFiles : public ::testing::Test {
protected:
    TempFolder folder_;
    std::filesystem::path path(const std::string& name) const { return folder_.path() / name; }
};

TEST_F(SheetFiles, ANewFileTakesTheFirstFreeNumberedNameAndTouchesNoOther) {
    folder_.write("s.pdf", "first");
    folder_.write("s (2).pdf", "second");
    EXPECT_EQ(pages::saveNewDocumentFiles(folder_.path(), "s", {{".pdf", "%PDF-third"}}), path("s (3).pdf"));
    EXPECT_EQ(TempFolder::read(path("s.pdf")), "first");
    EXPECT_EQ(TempFolder::read(path("s (2).pdf")), "second");
    EXPECT_EQ(TempFolder::read(path("s (3).pdf")), "%PDF-third");
    // A link of that name is a name taken, never followed.
    std::filesystem::create_symlink(path("elsewhere.pdf"), path("t.pdf"));
    EXPECT_EQ(pages::saveNewDocumentFiles(folder_.path(), "t", {{".pdf", "%PDF"}}), path("t (2).pdf"));
    EXPECT_FALSE(std::filesystem::exists(path("elsewhere.pdf")));
    EXPECT_FAILURE(pages::saveNewDocumentFiles(path("missing"), "s", {{".pdf", "%PDF"}}), FailureCode::NOT_FOUND);

    // A document of two files takes a number free for both; what it claimed of a taken
    // number is given back.
    folder_.write("r.csv", "last week's figures");
    EXPECT_EQ(pages::saveNewDocumentFiles(folder_.path(), "r", {{".pdf", "%PDF-r"}, {".csv", "kanji"}}),
              path("r (2).pdf"));
    EXPECT_FALSE(std::filesystem::exists(path("r.pdf")));
    EXPECT_EQ(TempFolder::read(path("r.csv")), "last week's figures");
    EXPECT_EQ(TempFolder::read(path("r (2).pdf")), "%PDF-r");
    EXPECT_EQ(TempFolder::read(path("r (2).csv")), "kanji");
}

TEST_F(SheetFiles, AReplacedFileIsReplacedWholeWithItsRightsOrLeftAsItWas) {
    folder_.write("out.pdf", "old sheets");
    ::chmod(path("out.pdf").c_str(), 0640);
    pages::writeDocumentFile(path("out.pdf"), "%PDF-new");
    EXPECT_EQ(TempFolder::read(path("out.pdf")), "%PDF-new");
    struct stat status {};
    ASSERT_EQ(::stat(path("out.pdf").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    // A folder in the way: nothing is written, nothing is left beside it.
    std::filesystem::create_directories(path("taken.pdf/inside"));
    EXPECT_FAILURE(pages::writeDocumentFile(path("taken.pdf"), "%PDF"), FailureCode::ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::is_directory(path("taken.pdf/inside")));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"drives", "out.pdf", "taken.pdf"}));
}

// What stands at the name decides how the document gets there: a link leads to the file it
// names (the link stays), a FIFO is written into, a folder or socket is refused untouched.
TEST_F(SheetFiles, ALinkLeadsToItsFileAFifoIsWrittenIntoAndAFolderOrSocketIsRefused) {
    namespace fs = std::filesystem;
    fs::create_directories(path("archive"));
    folder_.write("archive/week.pdf", "last week");
    fs::create_symlink("archive/week.pdf", path("linked.pdf"));
    fs::create_symlink(path("archive/new.pdf"), path("dangling.pdf"));
    fs::create_symlink("linked.pdf", path("chain.pdf"));
    pages::writeDocumentFile(path("linked.pdf"), "%PDF-a");
    EXPECT_TRUE(fs::is_symlink(path("linked.pdf")));
    EXPECT_EQ(TempFolder::read(path("archive/week.pdf")), "%PDF-a");
    pages::writeDocumentFile(path("chain.pdf"), "%PDF-b");
    EXPECT_TRUE(fs::is_symlink(path("chain.pdf")));
    EXPECT_EQ(TempFolder::read(path("archive/week.pdf")), "%PDF-b");
    pages::writeDocumentFile(path("dangling.pdf"), "%PDF-c");
    EXPECT_TRUE(fs::is_symlink(path("dangling.pdf")));
    EXPECT_EQ(TempFolder::read(path("archive/new.pdf")), "%PDF-c");

    ASSERT_EQ(::mkfifo(path("pipe.pdf").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = TempFolder::read(path("pipe.pdf")); });
    pages::writeDocumentFile(path("pipe.pdf"), "%PDF-piped");
    reader.join();
    EXPECT_EQ(received, "%PDF-piped");
    EXPECT_TRUE(fs::is_fifo(path("pipe.pdf")));

    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket.pdf").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_directories(path("folder.pdf"));
    fs::create_symlink("folder.pdf", path("to-folder.pdf"));
    const auto before = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) names.push_back(entry.path());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> names = before();
    for (const char* refused : {"socket.pdf", "folder.pdf", "to-folder.pdf"}) {
        SCOPED_TRACE(refused);
        EXPECT_FAILURE(pages::writeDocumentFile(path(refused), "%PDF"), FailureCode::ACCESS_DENIED);
        // Nor does it go through when it is the second file of a document.
        EXPECT_FAILURE(pages::writeDocumentFiles({{path("archive/week.pdf"), "%PDF-d"}, {path(refused), "csv"}}),
                       FailureCode::ACCESS_DENIED);
        EXPECT_EQ(TempFolder::read(path("archive/week.pdf")), "%PDF-b");
        EXPECT_EQ(before(), names);
    }
    ::close(socket);
    EXPECT_TRUE(fs::is_symlink(path("to-folder.pdf")));
}

// The files of a document are put in place together: when one cannot be written, none is,
// and what was new is gone again.
TEST_F(SheetFiles, TheFilesOfADocumentArePlacedTogetherOrNotAtAll) {
    folder_.write("r.pdf", "old pages");
    folder_.write("r.csv", "old figures");
    pages::writeDocumentFiles({{path("r.pdf"), "%PDF-new"}, {path("r.csv"), "new figures"}});
    EXPECT_EQ(TempFolder::read(path("r.pdf")), "%PDF-new");
    EXPECT_EQ(TempFolder::read(path("r.csv")), "new figures");

    // The second file's folder is missing: the first stays as it was, and no file is left over.
    EXPECT_FAILURE(pages::writeDocumentFiles({{path("r.pdf"), "%PDF-newer"}, {path("gone/r.csv"), "x"}}),
                   FailureCode::NOT_FOUND);
    EXPECT_EQ(TempFolder::read(path("r.pdf")), "%PDF-new");
    // Nor when the first is new: it is not left there alone.
    EXPECT_FAILURE(pages::writeDocumentFiles({{path("s.pdf"), "%PDF"}, {path("gone/s.csv"), "x"}}),
                   FailureCode::NOT_FOUND);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"drives", "r.csv", "r.pdf"}));
    try {
        pages::writeDocumentFiles({{path("r.pdf"), "%PDF"}, {path("gone/r.csv"), "x"}});
    } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("gone/r.csv"), std::string::npos) << failure.what();
    }
}

TEST_F(SheetFiles, SheetsGoToTheDesktopsDocumentsFolderWhenThereIsOneElseHome) {
    struct Case {
        const char* userDirs;  // nullptr: no such file
        bool makeDocuments;
        std::string expected;  // relative to home
    };
    const std::vector<Case> cases{
        {nullptr, false, ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/書類\"\n", true, "書類"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/書類\"\n", false, ""},  // named but not there
        {"XDG_DOCUMENTS_DIR=\"/abs/docs\"\n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDirs ? c.userDirs : "no user-dirs.dirs");
        const std::filesystem::path home = folder_.path() / ("home" + std::to_string(&c - cases.data()));
        std::filesystem::create_directories(home);
        if (c.userDirs) folder_.write(home.lexically_relative(folder_.path()) / ".config/user-dirs.dirs", c.userDirs);
        if (c.makeDocuments) std::filesystem::create_directories(home / c.expected);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(pages::documentsFolder(), c.expected.empty() ? home : home / c.expected);
    }
    ::unsetenv("HOME");
    EXPECT_FAILURE(pages::documentsFolder(), FailureCode::NOT_FOUND);
}

TEST(SheetArguments, WhatIsNotUnderstoodIsRefusedWithItsReason) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused{
        {{}, "--category is missing"},
        {{"--kanji", "右"}, "--category is missing"},
        {{"--category"}, "--category needs a value"},
        {{"--category", ""}, "--category needs a value"},
        {{"--category", "1年生", "--category", "2年生①"}, "--category is given twice"},
        {{"--category", "1年生", "--output", "a.pdf", "--output", "b.pdf"}, "--output is given twice"},
        {{"--category", "1年生", "--printer", "x"}, "unknown argument \"--printer\""},
        {{"1年生"}, "unknown argument \"1年生\""},
    };
    for (const auto& [arguments, why] : refused) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        try {
            print::parseSheetArguments(arguments);
            // Reached only when parsing did not throw. Another kind of exception is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "accepted";
        } catch (const print::ArgumentError& error) {
            EXPECT_EQ(error.why, why);
        }
    }
    // The options come in another order than in the cases above, as their order must not matter.
    const print::SheetArguments parsed =
        print::parseSheetArguments({"--output", "a.pdf", "--kanji", "右", "--category", "1年生"});
    EXPECT_EQ(parsed.category, "1年生");
    EXPECT_EQ(parsed.kanji, std::optional<std::string>("右"));
    EXPECT_EQ(parsed.output, std::optional<std::string>("a.pdf"));
}

// Each run: its exit status, the jobs on the printer, the file written.
TEST(SheetCommandLine, PrintsOrWritesWhatItIsAskedForAndSaysWhyNot) {
    // Fields after the titles may be left out of a case: by default no file is expected and the
    // printer is there and takes jobs.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> jobs;  // titles
        bool fileWritten = false;
        bool printerAvailable = true, printerAccepting = true;
        std::string callerFolder = {};  // where the launcher was started: a relative output lands there
    };
    // The fourth case writes its file with no printer available, so --output must not depend on
    // one. The cases with 72 and 27 are the same request as the first, with the printer missing
    // and then refusing.
    const std::vector<Case> cases{
        {{"--category", "テスト"}, 0, {"筆順プリント テスト"}},
        {{"--category", "テスト", "--kanji", "左"}, 0, {"筆順プリント テスト 左"}},
        {{"--category", "テスト", "--output", "out.pdf"}, 0, {}, true},
        {{"--category", "テスト", "--kanji", "右", "--output", "out.pdf"}, 0, {}, true, false},
        {{"--category", "ない"}, print::USAGE_ERROR, {}},
        {{"--category", "テスト", "--kanji", "山"}, print::USAGE_ERROR, {}},
        {{"--category", "テスト", "--kanji", "𠮷"}, print::USAGE_ERROR, {}},  // not even CP932
        {{"--category", "テスト"}, 72, {}, false, false},
        {{"--category", "テスト"}, 27, {}, false, true, false},
        {{"--category", "テスト", "--output", "missing/out.pdf"}, 63, {}},
        {{"--help"}, 0, {}},
        {{"--category", "テスト", "--output", "out.pdf"}, 0, {}, true, true, true, "caller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // A new class folder and printer for each case, so an out.pdf or a job from an earlier one
        // cannot be mistaken for this run's.
        ClassFolder share({{"右", 5}, {"左", 5}});
        KeptDocumentsPrinter printer;
        printer.available = c.printerAvailable;
        printer.accepting = c.printerAccepting;
        if (c.callerFolder.empty()) {
            ::unsetenv("MOJITAN_CALLER_FOLDER");
        } else {
            std::filesystem::create_directories(share.folder().path() / c.callerFolder);
            ::setenv("MOJITAN_CALLER_FOLDER", (share.folder().path() / c.callerFolder).c_str(), 1);
        }
        std::ostringstream out, errors;
        // A mismatch here does not stop the test, so the variable is unset again before the next
        // case either way.
        EXPECT_EQ(print::runCommandLine(c.arguments, printer, out, errors), c.status) << errors.str();
        ::unsetenv("MOJITAN_CALLER_FOLDER");
        std::vector<std::string> titles;
        for (const auto& d : printer.documents) titles.push_back(d.title);
        EXPECT_EQ(titles, c.jobs);
        // An empty callerFolder adds nothing to the path, so the file is then looked for in the
        // class folder itself.
        const std::filesystem::path file = share.folder().path() / c.callerFolder / "out.pdf";
        // Checked both ways: runs that print, fail or are refused must leave no out.pdf behind.
        EXPECT_EQ(std::filesystem::exists(file), c.fileWritten);
        if (c.fileWritten) {
            EXPECT_EQ(TempFolder::read(file).substr(0, 5), "%PDF-");
        }
        // The error stream is silent exactly when the status is 0, which includes --help.
        EXPECT_EQ(errors.str().empty(), c.status == 0) << errors.str();
        // A failure's exit status is its code, and the message repeats it. The space after the
        // number keeps 72 from matching a longer number such as 720.
        if (c.status != 0 && c.status != print::USAGE_ERROR) {
            EXPECT_NE(errors.str().find("failure " + std::to_string(c.status) + " "), std::string::npos) << errors.str();
        }
    }
}

} // namespace
} // namespace mojitan::testing
