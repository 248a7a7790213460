/*
 * Checks the SVG path parser and the KanjiVG reader built on it. parseSvgPath turns path data into
 * one sampled polyline for each subpath and throws on bad input, and the tests compare end points,
 * curve middles and point spacing with values worked out by hand. parseKanjiVgSvg expects one
 * subpath for each stroke and checks the stroke ids. It reports trouble in its result instead of
 * throwing, so callers have to look at ok before using the strokes.
 */
#include "tools/curriculum/sources/svg_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "tools/curriculum/sources/kanjivg.h"

namespace mojitan::curriculum {
namespace {

double distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point of the polyline nearest to p.
double nearest(const Polyline& line, Point2 p) {
    // Measures to the sampled points and not to the segments between them, so the tolerances below
    // depend on dense sampling. An empty polyline gives 1e9 and fails any closeness check.
    double best = 1e9;
    for (const Point2& q : line) best = std::min(best, distance(p, q));
    return best;
}

struct PathCase {
    const char* data;
    Point2 first, last;
};

TEST(SvgPath, CommandsAbsoluteRelativeAndImplicitRepeats) {
    // Worked example: M0,0H10v5h-3V0 goes through (10,0), (10,5) and (7,5) to (7,0), mixing
    // absolute and relative moves. In the repeated relative curve the second set of numbers counts
    // from (3,0), the end of the first, and so ends at (6,0).
    const PathCase cases[] = {
        {"M10,20L30,40", {10, 20}, {30, 40}},
        {"m10,20l5,0l0,5", {10, 20}, {15, 25}},      // a relative moveto at the start is absolute
        {"M0,0 10,0 10,10", {0, 0}, {10, 10}},        // pairs after M are linetos
        {"m1,1 2,0 0,3", {1, 1}, {3, 4}},             // ... relative after m
        {"M0,0H10v5h-3V0", {0, 0}, {7, 0}},
        {"M0,0c1,0,2,0,3,0 1,0,2,0,3,0", {0, 0}, {6, 0}},  // a repeated relative curve
        {"M0,0C1,1,2,2,3,3 4,4,5,5,6,6", {0, 0}, {6, 6}},
        {"M0,0q5,5,10,0t10,0", {0, 0}, {20, 0}},
        {"M 0.5.5 L1-2", {0.5, 0.5}, {1, -2}},         // numbers run together
        {"M1e1,0L2.5E-1,+3", {10, 0}, {0.25, 3}},
        {"  M 10 , 20\tl 1 1  ", {10, 20}, {11, 21}},
        {"M0,0L10,0L10,10Z", {0, 0}, {0, 0}},          // Z returns to the start
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<Polyline> subpaths = parseSvgPath(c.data);
        ASSERT_EQ(subpaths.size(), 1u);
        EXPECT_NEAR(subpaths[0].front().x, c.first.x, 1e-9);
        EXPECT_NEAR(subpaths[0].front().y, c.first.y, 1e-9);
        EXPECT_NEAR(subpaths[0].back().x, c.last.x, 1e-9);
        EXPECT_NEAR(subpaths[0].back().y, c.last.y, 1e-9);
    }
}

TEST(SvgPath, SmoothCurvesReflectThePreviousControlPoint) {
    // Second curve: from (10,0) with its first control point reflected to (10,-10), so its
    // middle is (15,-7.5); without the reflection it would be (15,-3.75).
    Polyline cubic = parseSvgPath("M0,0C0,10,10,10,10,0S20,-10,20,0").at(0);
    EXPECT_LT(nearest(cubic, {15, -7.5}), 0.2);
    EXPECT_GT(nearest(cubic, {15, -3.75}), 1.0);
    // After a line there is nothing to reflect: the control point is the current point.
    Polyline plain = parseSvgPath("M0,0L10,0S20,-10,20,0").at(0);
    EXPECT_LT(nearest(plain, {15, -3.75}), 0.2);

    // Quadratic: T reflects Q's control point (10,10) about (20,0) to (30,-10).
    Polyline quad = parseSvgPath("M0,0Q10,10,20,0T40,0").at(0);
    // The middle of a quadratic is a quarter of both ends plus half the control point: y is 10/2 =
    // 5 for the first curve and -10/2 = -5 for the reflected one.
    EXPECT_LT(nearest(quad, {10, 5}), 0.2);
    EXPECT_LT(nearest(quad, {30, -5}), 0.2);
}

TEST(SvgPath, SamplesDenselyAndKeepsTheEnds) {
    const char* kanjiVgStroke = "M53.5,21.5c0.62,1.12,0.69,2.23,0.25,4C49.62,42,39.5,61,25.25,74.25";
    for (double spacing : {0.25, 1.0}) {
        Polyline line = parseSvgPath(kanjiVgStroke, spacing).at(0);
        EXPECT_DOUBLE_EQ(line.front().x, 53.5);
        EXPECT_DOUBLE_EQ(line.back().y, 74.25);
        double longest = 0;
        for (std::size_t i = 1; i < line.size(); ++i) longest = std::max(longest, distance(line[i - 1], line[i]));
        EXPECT_LE(longest, spacing);
        // The lower bound scales with the spacing: more than 200 points at 0.25 and more than 50
        // at 1.0. A parser that ignored the argument and sampled coarsely would fail the finer
        // case.
        EXPECT_GT(line.size(), 50 / spacing);  // about 60 units long
    }
}

TEST(SvgPath, SubpathsAreKeptApart) {
    std::vector<Polyline> two = parseSvgPath("M0,0L10,0M20,0l5,5");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_DOUBLE_EQ(two[1].front().x, 20);
    EXPECT_DOUBLE_EQ(two[1].back().y, 5);
    // A drawing command after Z starts a new subpath at the closed one's start.
    std::vector<Polyline> closed = parseSvgPath("M5,5L10,5Zl0,10");
    // Z goes back to (5,5), and the relative line then adds 10 to y, which gives 15.
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_DOUBLE_EQ(closed[1].front().x, 5);
    EXPECT_DOUBLE_EQ(closed[1].back().y, 15);
}

TEST(SvgPath, RejectsWhatIsNotPathGrammar) {
    // Among these are drawing before any moveto, incomplete pairs, numbers after Z and a number
    // left over. The arc command A is real SVG, but this parser does not accept it.
    for (const char* bad : {"L10,10", "M10", "M0,0L5", "M0,0A1,1,0,0,1,5,5", "M0,0Zx", "M0,0Z5", "10,10",
                            "M0,0L.,5", "M0,0L1,2,3"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseSvgPath(bad), std::invalid_argument);
    }
    // Empty data is not an error. It gives no subpaths, so callers must not take the first one
    // unchecked.
    EXPECT_TRUE(parseSvgPath("").empty());
}

std::string svg(const std::string& paths) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"109\" height=\"109\" viewBox=\"0 0 109 109\">\n" + paths +
           "</svg>\n";
}

TEST(KanjiVgFile, StrokesInTheOrderOfTheirNumbers) {
    // 十: two strokes.
    KanjiVgStrokes ok = parseKanjiVgSvg(svg("<path id=\"kvg:05341-s1\" d=\"M10,50L99,50\"/>\n"
                                            "<g><path id=\"kvg:05341-s2\" d=\"M54,10l0,89\"/></g>\n"),
                                        U'十');
    ASSERT_TRUE(ok.ok) << ok.problem;
    ASSERT_EQ(ok.strokes.size(), 2u);
    EXPECT_DOUBLE_EQ(ok.strokes[1].back().y, 99);

    struct Bad {
        std::string text, problemPart;
    };
    // The first case has both strokes with valid ids but in the wrong order. Whatever the fault,
    // no strokes are returned, not even those read before it.
    const Bad bad[] = {
        {svg("<path id=\"kvg:05341-s2\" d=\"M10,50L99,50\"/><path id=\"kvg:05341-s1\" d=\"M54,10l0,89\"/>"),
         "expected \"kvg:05341-s1\""},
        {svg("<path id=\"kvg:05341-s1\" d=\"M10,50L99\"/>"), "stroke 1"},
        {svg("<path id=\"kvg:05341-s1\" d=\"M10,50L99,50M1,1L2,2\"/>"), "2 subpaths"},
        {svg(""), "no stroke paths"},
        {"<svg><path", "not well-formed"},
    };
    for (const Bad& b : bad) {
        KanjiVgStrokes result = parseKanjiVgSvg(b.text, U'十');
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.problem.find(b.problemPart), std::string::npos) << result.problem;
        EXPECT_TRUE(result.strokes.empty());
    }

    KanjiVgStrokes missing = readKanjiVgStrokes("/nonexistent-kanjivg", U'十');
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.problem.find("05341.svg"), std::string::npos) << missing.problem;
    // The file name is the code point in lower-case hexadecimal padded to five digits: 右 is
    // U+53F3, hence 053f3.svg.
    EXPECT_EQ(kanjiVgFile("pkg", U'右'), std::filesystem::path("pkg/dist/main/053f3.svg"));
}

} // namespace
} // namespace mojitan::curriculum
