// The text grid: 9 × 18 pixel cells, print zones of 14 columns, numbers with their blanks,
// and the failure notice of haltWithNotice. Each printed line is compared pixel for pixel
// with the same texts drawn by hand at the cells where they belong.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/screen/typeface.h"
#include "tests/screen_input/scripted_fixture.h"
#include "tests/support/failure_matchers.h"

namespace mojitan {
namespace {

using testing::openScripted;

struct Placed {
    int column, row;
    std::string cp932;
};

// The picture of texts drawn at their cells in one colour over a plain background.
Surface expectedPicture(int background, int colour, const std::vector<Placed>& texts) {
    Surface s;
    s.fillBox(0, 0, 799, 599, background);
    for (const Placed& t : texts)
        s.drawText(t.column * 9, t.row * 18, t.cp932, 1, 1, colour, Typeface::programTypeface());
    return s;
}

int differingPixels(const Surface& a, const Surface& b) {
    int n = 0;
    for (int y = 0; y < DRAWING_HEIGHT; ++y)
        for (int x = 0; x < DRAWING_WIDTH; ++x)
            if (!(a.pixel(x, y) == b.pixel(x, y))) ++n;
    return n;
}

struct LineCase {
    std::string name;
    int column, row;
    std::vector<PrintItem> items;
    std::vector<Placed> expected;  // rows relative to the starting row
    int columnAfterLastItem;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class PrintLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PrintLine, ItemsLandInTheirCells) {
    const LineCase& c = GetParam();
    auto run = openScripted();
    Screen& screen = run->screen;
    screen.fillBox(0, 0, 799, 599, 2);
    screen.setTextPosition(c.column, c.row);
    screen.setTextColour(14);
    screen.printLine(c.items);
    std::vector<Placed> expected = c.expected;
    for (Placed& p : expected) p.row += c.row;
    EXPECT_EQ(differingPixels(screen.surface(), expectedPicture(2, 14, expected)), 0);
    // A line end follows the items.
    EXPECT_EQ(screen.textGrid().column(), 0);
    EXPECT_EQ(screen.textGrid().row(), c.row + 1);
}

using C = PrintContinuation;
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintLine,
    ::testing::Values(
        // The pupil program's failure line: "番号", the code, the next zone, "行", the step.
        LineCase{"FailureReportLine",
                 1,
                 13,
                 {PrintItem::text("番号"_sj), PrintItem::number(63, C::NEXT_ZONE), PrintItem::text("行"_sj),
                  PrintItem::number(1234)},
                 {{1, 0, "番号"_sj}, {5, 0, " 63 "}, {14, 0, "行"_sj}, {16, 0, " 1234 "}},
                 22},
        // The teacher's: the code and the step at column 10, row 10.
        LineCase{"TeacherFailureLine",
                 10,
                 10,
                 {PrintItem::number(5, C::NEXT_ZONE), PrintItem::number(88)},
                 {{10, 0, " 5 "}, {14, 0, " 88 "}},
                 18},
        LineCase{"NumbersCarryABlankForTheSignAndOneAfter",
                 0,
                 2,
                 {PrintItem::number(7), PrintItem::number(-7), PrintItem::number(12.5), PrintItem::text("|")},
                 {{0, 0, " 7 "}, {3, 0, "-7 "}, {6, 0, " 12.5 "}, {12, 0, "|"}},
                 13},
        LineCase{"ZonesAreFourteenColumns",
                 0,
                 0,
                 {PrintItem::text("A", C::NEXT_ZONE), PrintItem::text("BCDEFGHIJKLMNO", C::NEXT_ZONE),
                  PrintItem::text("P", C::NEXT_ZONE), PrintItem::text("Q")},
                 // A full zone's worth moves on to the zone after the next.
                 {{0, 0, "A"}, {14, 0, "BCDEFGHIJKLMNO"}, {42, 0, "P"}, {56, 0, "Q"}},
                 57},
        LineCase{"FromInsideAZoneToTheNextOne",
                 12,
                 1,
                 {PrintItem::text("x", C::NEXT_ZONE), PrintItem::text("全角"_sj, C::NEXT_ZONE), PrintItem::text("y")},
                 {{12, 0, "x"}, {14, 0, "全角"_sj}, {28, 0, "y"}},
                 29},
        LineCase{"AnEmptyLineOnlyEndsTheLine", 4, 3, {}, {}, 4}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(PrintLine, SuccessiveLinesGoDownRowByRow) {
    auto run = openScripted();
    Screen& screen = run->screen;
    screen.setTextPosition(3, 5);
    screen.printLine({PrintItem::text("one")});
    screen.printLine({PrintItem::text("two")});
    screen.printLine({PrintItem::text("三"_sj)});
    EXPECT_EQ(differingPixels(screen.surface(),
                              expectedPicture(0, 15, {{3, 5, "one"}, {0, 6, "two"}, {0, 7, "三"_sj}})),
              0)
        << "white on black, the window's colours at start-up";
}

TEST(TextColour, OutsideThePaletteFailsWithCode5) {
    auto run = openScripted();
    EXPECT_FAILURE(run->screen.setTextColour(16), FailureCode::ARGUMENT_OUT_OF_RANGE);
    EXPECT_FAILURE(run->screen.setTextColour(-1), FailureCode::ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(run->screen.textGrid().colour(), 15);
    run->screen.setTextColour(0);
    EXPECT_EQ(run->screen.textGrid().colour(), 0);
}

// The whole failure report of the pupil program over its main screen's background, as a
// snapshot to look at, and the wait for a key that only a key pressed afterwards ends.
TEST(HaltWithNotice, PrintsTheNoticeAndWaitsForAKey) {
    Script script;
    script.at(5).key().at(700).moveTo(100, 100).click(10).at(900).key().at(1000).close();
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    screen.fillBox(0, 0, 799, 599, 2);
    screen.pause(2);  // the early key arrives before the notice is up
    screen.setTextPosition(1, 13);
    screen.setTextColour(5);
    screen.printLine({PrintItem::text("番号"_sj), PrintItem::number(63, PrintContinuation::NEXT_ZONE),
                      PrintItem::text("行"_sj), PrintItem::number(412)});
    screen.haltWithNotice("児童用"_sj, 412);
    EXPECT_GE(run->backend.nowMs(), 900.0) << "neither the early key nor a click ends the wait";
    EXPECT_LT(run->backend.nowMs(), 1000.0);
    EXPECT_EQ(differingPixels(screen.surface(),
                              expectedPicture(2, 5,
                                              {{1, 13, "番号"_sj},
                                               {5, 13, " 63 "},
                                               {14, 13, "行"_sj},
                                               {16, 13, " 412 "},
                                               {0, 15, "中断しました 児童用[412行]"_sj},
                                               {0, 16, "任意のキーを押してください"_sj}})),
              0);
    EXPECT_TRUE(run->backend.showsCurrentPicture()) << "the notice is on the screen";
    // The text position stays after the prompt.
    EXPECT_EQ(screen.textGrid().column(), 26);
    EXPECT_EQ(screen.textGrid().row(), 16);
    const std::filesystem::path snapshots = std::filesystem::path(MOJITAN_BINARY_DIR) / "snapshots";
    std::filesystem::create_directories(snapshots);
    screen.surface().writePng(snapshots / "failure_report.png");
}

TEST(HaltWithNotice, TheTeachersNoticeAndClosingTheWindowEndTheWait) {
    Script script;
    script.at(300).close();
    auto run = openScripted(std::move(script));
    Screen& screen = run->screen;
    screen.setTextPosition(10, 10);
    screen.printLine({PrintItem::number(72), PrintItem::number(96)});
    EXPECT_NO_THROW(screen.haltWithNotice("親用"_sj, 96));
    EXPECT_GE(run->backend.nowMs(), 300.0);
    EXPECT_EQ(differingPixels(screen.surface(), expectedPicture(0, 15,
                                                                {{10, 10, " 72 "},
                                                                 {14, 10, " 96 "},
                                                                 {0, 12, "中断しました 親用[96行]"_sj},
                                                                 {0, 13, "任意のキーを押してください"_sj}})),
              0);
}

} // namespace
} // namespace mojitan
