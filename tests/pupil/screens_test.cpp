// The screens as the class sees them: the typed opening, the choice boxes and their borders,
// the drive and PC-number screens, the category and kanji grids, the main screen.

#include <gtest/gtest.h>

#include "tests/pupil/pupil_session.h"

namespace mojitan::pupil::testing {
namespace {

const ScriptedOptions QUICK{.stepMicros = 1, .graceMicros = 60'000'000};

bool showsChoiceBoxes(const Surface& picture) {
    return countColour(picture, 101, 401, 389, 420, 10) > 3000 && countColour(picture, 401, 401, 689, 420, 7) > 3000;
}
bool showsDriveScreen(const Surface& picture) { return countColour(picture, 61, 131, 99, 169, 10) > 500; }
bool showsPcScreen(const Surface& picture) { return countColour(picture, 61, 131, 99, 169, 4) > 500; }
bool showsCategoryScreen(const Surface& picture) { return countColour(picture, 101, 151, 399, 199, 3) > 5000; }
// Ink of character cell k (2 × 2, 36 px) of a typed sentence.
// Cells are 36 wide but 34 apart: the 3 pixels at either side may hold a neighbour's ink.
int typedInk(const Surface& picture, int x, int y) { return countInk(picture, x + 3, y, x + 32, y + 35, 2); }

TEST(OpeningScreen, TypesItsSentencesAtNinetyMillisecondsACharacterWithoutTheTwoFinalCommas) {
    ProgramFolder folder;
    PupilScript pupil;
    pupil.t = 8000;
    pupil.close();
    PupilRun run(pupil, QUICK);
    // 78 characters and one extra pause, each 90 ms; character k is drawn at 90·(k − 1) ms.
    run.probe(1000, "opening-typing").probe(7050, "opening-almost").probe(7200, "opening-typed");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    const Surface& typing = run.picture("opening-typing");
    EXPECT_GT(typedInk(typing, 27 + 34 * 11, 30), 50) << "the twelfth character after 0.99 s";
    EXPECT_EQ(typedInk(typing, 27 + 34 * 12, 30), 0) << "not the thirteenth";
    EXPECT_FALSE(showsChoiceBoxes(run.picture("opening-almost")));
    const Surface& typed = run.picture("opening-typed");
    EXPECT_TRUE(showsChoiceBoxes(typed));
    // Sentence 1 stops at character 17, sentence 3 at 19: their final "、" cells stay empty.
    EXPECT_GT(typedInk(typed, 27 + 34 * 16, 30), 50);
    EXPECT_EQ(typedInk(typed, 27 + 34 * 17, 30), 0);
    EXPECT_GT(typedInk(typed, 27 + 34 * 18, 170), 50);
    EXPECT_EQ(typedInk(typed, 27 + 34 * 19, 170), 0);
    // Sentences 2 and 4 end with "。": 23 and 19 characters.
    EXPECT_GT(typedInk(typed, 27 + 34 * 22, 90), 20);
    EXPECT_GT(typedInk(typed, 57 + 34 * 18, 230), 20);
}

TEST(OpeningScreen, APressWhileTypingSkipsThePausesAndOneOnTheMenuRectangleStartsOver) {
    ProgramFolder folder;
    PupilScript skip;
    skip.clickAt(300, 250).after(200).close();
    PupilRun skipped(skip, QUICK);
    skipped.probe(skip.t - 100, "opening-skipped");
    ASSERT_EQ(skipped.run(), Ending::WINDOW_CLOSED);
    EXPECT_TRUE(showsChoiceBoxes(skipped.picture("opening-skipped")));

    PupilScript restart;
    restart.t = 1000;
    restart.clickAt(770, 22, 0).after(700).close();
    PupilRun restarted(restart, QUICK);
    restarted.probe(restart.t - 50, "opening-restarted");
    ASSERT_EQ(restarted.run(), Ending::WINDOW_CLOSED);
    const Surface& picture = restarted.picture("opening-restarted");
    // Typed again from its first character, at full delay: 0.7 s give 8 characters.
    EXPECT_FALSE(showsChoiceBoxes(picture));
    EXPECT_GT(typedInk(picture, 27, 30), 50);
    EXPECT_EQ(typedInk(picture, 27 + 34 * 9, 30), 0);
}

TEST(OpeningScreen, BordersAndTheGapBetweenTheChoicesChooseNothingAndDraggingIntoOneChoosesIt) {
    for (const auto& [x, y] : {std::pair{100, 450}, {390, 450}, {395, 450}, {400, 450}, {690, 450}, {200, 400},
                               {200, 585}, {500, 585}}) {
        ProgramFolder folder;
        PupilScript pupil;
        pupil.skipOpening().clickAt(x, y).after(200).close();
        PupilRun run(pupil, QUICK);
        run.probe(pupil.t - 100, "ignored");
        ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
        EXPECT_TRUE(showsChoiceBoxes(run.picture("ignored"))) << x << ", " << y;
    }
    ProgramFolder folder;
    PupilScript pupil;
    pupil.skipOpening();
    pupil.script.at(pupil.t).moveTo(395, 450).press().wait(50).dragTo(450, 450, 50).wait(50).release();
    pupil.t = pupil.script.cursorMs() + 300;
    pupil.close();
    PupilRun run(pupil, QUICK);
    run.probe(pupil.t - 100, "drive");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    EXPECT_TRUE(showsDriveScreen(run.picture("drive")));
    EXPECT_EQ(run.state().pupilMode, PupilMode::MANUAL_TEST);
}

TEST(SetupScreens, TheButtonHeldFromTheModeChoiceAndBordersChooseNoDrive) {
    ProgramFolder folder;
    folder.addDrive('C');
    PupilScript pupil;
    pupil.skipOpening();
    // 手動 pressed and held, dragged onto A: and let go there.
    pupil.script.at(pupil.t).moveTo(500, 450).press().wait(50).dragTo(80, 150, 50).wait(100).release();
    pupil.t = pupil.script.cursorMs() + 300;
    // Borders: between A and B, A's top and bottom edge, between M and N rows' boxes.
    pupil.clickAt(100, 150).clickAt(80, 130).clickAt(80, 170).clickAt(60, 270);
    const double stillDrive = pupil.t;
    pupil.chooseDrive('C');
    const double pcScreen = pupil.t;
    pupil.clickAt(100, 150).clickAt(80, 250);  // PC borders
    const double stillPc = pupil.t;
    pupil.choosePc(40).after(200).close();
    PupilRun run(pupil, QUICK);
    run.probe(stillDrive - 100, "drive").probe(pcScreen - 100, "pc").probe(stillPc - 100, "pc-still");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    EXPECT_TRUE(showsDriveScreen(run.picture("drive")));
    EXPECT_TRUE(showsPcScreen(run.picture("pc")));
    EXPECT_TRUE(showsPcScreen(run.picture("pc-still")));
    EXPECT_EQ(run.state().driveLetter, "C");
    EXPECT_EQ(run.state().pcNumber, "40");
    // The chosen drive box's outline turned colour 3 before the PC screen came.
    EXPECT_TRUE(showsCategoryScreen(run.screen().surface()));
}

TEST(CategoryScreen, EmptyCellsAndTheOuterFrameAreIgnoredAndGridLinesBelongToTheCellAfterThem) {
    struct Case {
        int x, y;
        const char* chosen;  // nullptr: ignored
    };
    const Case cases[] = {
        {250, 375, nullptr},   // cell 9: empty
        {550, 225, nullptr},   // cell 4: empty
        {100, 175, nullptr},   // the outer frame
        {250, 150, nullptr},
        {400, 175, "二"},      // on the middle line: the cell to its right
        {250, 200, "三"},      // on a row line: the cell below
        {250, 175, "一"},
    };
    for (const Case& c : cases) {
        ProgramFolder folder;
        folder.write("種類.txt", listFile({"一", "二", "三"}));
        for (const char* name : {"一", "二", "三"}) folder.write(std::string(name) + ".txt", listFile({"一"}));
        PupilScript pupil;
        pupil.skipOpening().chooseAutoPractice().clickAt(c.x, c.y).after(200).close();
        PupilRun run(pupil, QUICK);
        run.probe(pupil.t - 300, "category");
        ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
        EXPECT_EQ(cp932ToUtf8(run.state().categoryName), c.chosen ? c.chosen : "") << c.x << ", " << c.y;
    }
}

TEST(KanjiTable, SevenKanjiFillOneRowAndTheRightAndBottomBordersAreOutside) {
    ProgramFolder folder;
    folder.oneCategory("七字", {"一", "右", "雨", "円", "王", "音", "下"});
    folder.addDrive('Q');
    PupilScript pupil;
    pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(1).chooseCategory(1);
    const double table = pupil.t;
    pupil.pickKanji(8).clickAt(777, 180).clickAt(610, 590).clickAt(601, 180);
    const double stillPicking = pupil.t;
    pupil.clickAt(602, 165);  // the top-left border point belongs to cell 1
    pupil.after(200).close();
    PupilRun run(pupil, QUICK);
    run.probe(table - 50, "main-seven").probe(stillPicking - 50, "still-picking");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    EXPECT_EQ(run.state().kanjiCount, 7);
    EXPECT_EQ(cp932ToUtf8(run.state().currentKanji), "一");
    // Nothing picked before: no circle in colour 5 around any cell.
    EXPECT_EQ(countReddish(run.picture("still-picking"), 602, 165, 777, 215), 0);
}

TEST(KanjiTable, OneHundredAndNineteenKanjiFillTheTableAndTheRestCannotBePicked) {
    ProgramFolder folder;
    std::vector<std::string> kanji;
    KanjiStrokes unused;
    for (const auto& entry : fs::directory_iterator(curriculumFolder() / u8"漢字データ")) {
        kanji.push_back(entry.path().stem().string());
        if (kanji.size() == 125) break;
    }
    folder.oneCategory("多い", kanji);
    folder.addDrive('Q');
    PupilScript pupil;
    pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(1).chooseCategory(1);
    const double table = pupil.t;
    pupil.clickAt(700, 597);  // where the 120th would stand
    pupil.pickKanji(119).after(200).close();
    PupilRun run(pupil, QUICK);
    run.probe(table - 50, "main-full-table");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    EXPECT_EQ(run.state().kanjiCount, 125);
    EXPECT_EQ(cp932ToUtf8(run.state().currentKanji), kanji[118]);
    // Every cell holds a kanji: white ink in each.
    const Surface& picture = run.picture("main-full-table");
    for (int n = 1; n <= 119; ++n) {
        const int c = n % 7 == 0 ? 7 : n % 7, r = (n - 1) / 7;
        EXPECT_GT(countInk(picture, 580 + 25 * c, 170 + 25 * r, 595 + 25 * c, 185 + 25 * r, 8), 10) << n;
    }
}

TEST(MainScreen, ShowsItsElementsForManualTest) {
    ProgramFolder folder;
    folder.oneCategory("三字", {"一", "右", "雨"});
    folder.addDrive('Q');
    PupilScript pupil;
    pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(12).chooseCategory(1);
    const double main = pupil.t;
    pupil.after(200).close();
    PupilRun run(pupil, QUICK);
    run.probe(main - 50, "main");
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
    const Surface& picture = run.picture("main");
    EXPECT_EQ(countColour(picture, 200, 100, 569, 280, 15), 370 * 181 - countInk(picture, 200, 100, 569, 280, 15));
    EXPECT_GT(countColour(picture, 21, 83, 179, 100, 1), 1500) << "tries table";
    EXPECT_GT(countColour(picture, 201, 491, 462, 500, 10), 1500) << "usage panel";
    EXPECT_EQ(picture.pixel(530, 535), colour(13)) << "arrow disc";
    EXPECT_EQ(picture.pixel(201, 51), colour(8)) << "message bar";
    EXPECT_EQ(picture.pixel(573, 51), colour(15)) << "example panel";
    EXPECT_EQ(picture.pixel(601, 131), colour(10)) << "category label";
    EXPECT_EQ(picture.pixel(601, 163), colour(8)) << "kanji table";
    EXPECT_EQ(picture.pixel(520, 10), colour(3)) << "mode plate";
    EXPECT_GT(countInk(picture, 572, 14, 640, 31, 2), 40) << "PC label";
    EXPECT_GT(countInk(picture, 635, 14, 740, 31, 2), 40) << "drive label";
}

} // namespace
} // namespace mojitan::pupil::testing
