// The sessions the browser tests play on the web build, played first on the Linux build's
// pupil program (the scripted screen, the bundled curriculum, drive Q as PC 7): for each, the
// steps with their pixel positions (steps.json), the screen after each probed step
// (<n>-<name>.png) and the files the session leaves on the class drive (7.dat, 7.csv).
// The browser tests (tests/web/browser) replay the steps with touch, pen and mouse and
// compare the canvas and the class server's files with these.
//
//     web_reference_sessions OUTPUT_FOLDER

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pages/page_printer.h"
#include "teacher/teacher_program.h"
#include "tests/pupil/pupil_session.h"
#include "tests/teacher/teacher_run.h"

namespace mojitan::pupil::testing {
namespace {

// A session written as steps once, played on the scripted screen and written out for the page.
class Session {
public:
    explicit Session(std::string name) : name_(std::move(name)) {}

    Session& click(int x, int y) {
        pupil.clickAt(x, y);
        steps_.push_back({{"action", "click"}, {"x", x}, {"y", y}, {"gap", 300}});
        return *this;
    }
    // From the stroke's first point to its last, or to (x2, y2) when given.
    Session& drag(int x1, int y1, int x2, int y2) {
        pupil.drag(x1, y1, x2, y2);
        steps_.push_back({{"action", "drag"}, {"x", x1}, {"y", y1}, {"x2", x2}, {"y2", y2}, {"gap", 200}});
        return *this;
    }
    Session& stroke(const KanjiStrokes& strokes, int s) {
        const StrokePoint a = strokes.point(s, 1), b = strokes.endPoint(s);
        return drag(rounded(a.x), rounded(a.y), rounded(b.x), rounded(b.y));
    }
    Session& wait(int ms) {
        pupil.after(ms);
        steps_.push_back({{"action", "wait"}, {"gap", ms}});
        return *this;
    }
    // The screen as it is once the step before has settled: texts written out character by
    // character and pauses are over long before 3 s (the browser test waits for the page to
    // settle instead).
    Session& probe(const std::string& name) {
        pupil.after(3000);
        const std::string file = std::to_string(probes_.size() + 1) + "-" + name + ".png";
        probes_.push_back({pupil.t - 50, file});
        steps_.push_back({{"action", "probe"}, {"file", file}});
        return *this;
    }

    void write(const fs::path& folder, char drive, int pc) {
        pupil.after(500).close();
        fs::create_directories(folder / name_);
        PupilRun run(pupil, ScriptedOptions{.stepMicros = 1});
        run.program().presetDriveLetter = drive;
        run.program().presetPcNumber = pc;
        for (const auto& [ms, file] : probes_) {
            const fs::path target = folder / name_ / file;
            run.actAt(ms, [&run, target] { run.screen().surface().writePng(target); });
        }
        ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED);
        std::ofstream(folder / name_ / "steps.json") << nlohmann::json{{"drive", std::string(1, drive)}, {"pc", pc},
                                                                      {"steps", steps_}}
                                                            .dump(1);
    }

    PupilScript pupil;

private:
    std::string name_;
    nlohmann::json steps_ = nlohmann::json::array();
    std::vector<std::pair<double, std::string>> probes_;
};

fs::path outputFolder;

// The bundled curriculum as the program's folder (linked, never written), drive Q.
class CurriculumFolder : public mojitan::testing::TempFolder {
public:
    CurriculumFolder() {
        for (const auto& entry : fs::directory_iterator(curriculumFolder()))
            fs::create_symlink(entry.path(), path() / entry.path().filename());
        addDrive('Q');
    }
};

// 手動検査 of 右 (the second kanji of 1年生) as PC 7: stroke 3 released far from its end
// once, then every stroke from 3 on traced.
TEST(WebReferenceSessions, ManualTestWithOneWrongStroke) {
    CurriculumFolder folder;
    Session session("manual-test");
    // The opening's sentences are written out one character after another.
    session.wait(20000).probe("opening").click(300, 250).probe("modes").click(500, 450).probe("categories");
    session.click(250, 175).probe("kanji").click(590 + 25 * 2, 178).probe("chosen").click(545, 65).probe("tracing");
    const KanjiStrokes right = strokesOf("右");
    session.stroke(right, 1).stroke(right, 2).probe("two-strokes");
    const StrokePoint start3 = right.point(3, 1);
    session.drag(rounded(start3.x), rounded(start3.y), rounded(start3.x) + 150, rounded(start3.y)).probe("wrong-stroke");
    for (int s = 3; s <= right.strokeCount; ++s) session.stroke(right, s);
    session.wait(1500);
    session.probe("finished");
    session.write(outputFolder, 'Q', 7);
    const fs::path drive = folder.path() / "drives" / "q" / "mjtn";
    fs::copy_file(drive / "7.dat", outputFolder / "manual-test" / "7.dat", fs::copy_options::overwrite_existing);
    fs::copy_file(drive / "log" / "7.csv", outputFolder / "manual-test" / "7.csv", fs::copy_options::overwrite_existing);
    EXPECT_EQ(fs::file_size(drive / "7.dat"), 5u);
}

// The page printer of the reference: the page's lines kept, nothing printed.
struct KeptPages : pages::PagePrinter {
    void connect(std::source_location) override {}
    void printPage(const std::vector<std::string>&, std::string_view, std::source_location) override {}
};

// The teacher's table of 右 on drive Q (preset) after the pupil's 手動検査: the category,
// the kanji, the table with PC 7's stroke 3 marked.
TEST(WebReferenceSessions, TeacherTableAfterTheManualTest) {
    CurriculumFolder folder;
    const fs::path pupil = outputFolder / "manual-test" / "7.dat";
    ASSERT_TRUE(fs::exists(pupil)) << "the pupil's session runs first";
    fs::create_directories(folder.path() / "drives" / "q" / "mjtn");
    fs::copy_file(pupil, folder.path() / "drives" / "q" / "mjtn" / "7.dat");
    struct Click { int x, y; };
    const Click clicks[] = {{250, 175}, {302 + 25 + 12, 105 + 12}};  // 1年生, then 右
    Script script;
    double t = 1000;
    nlohmann::json steps = nlohmann::json::array();
    for (const Click& click : clicks) {
        script.at(t).moveTo(click.x, click.y).click(50);
        steps.push_back({{"action", "click"}, {"x", click.x}, {"y", click.y}, {"gap", 300}});
        t += 3000;
    }
    steps.push_back({{"action", "probe"}, {"file", "1-table.png"}});
    script.at(t + 2000).close();
    const fs::path out = outputFolder / "teacher-table";
    fs::create_directories(out);
    mojitan::testing::TeacherRun run(script, ScriptedOptions{.stepMicros = 1});
    run.backend->at(t - 50, [&] { run.screen->surface().writePng(out / "1-table.png"); });
    KeptPages printer;
    run.run(printer, 'Q');
    std::ofstream(out / "steps.json") << nlohmann::json{{"drive", "Q"}, {"steps", steps}}.dump(1);
    EXPECT_TRUE(fs::exists(out / "1-table.png"));
}

} // namespace
} // namespace mojitan::pupil::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_reference_sessions OUTPUT_FOLDER\n");
        return 2;
    }
    mojitan::pupil::testing::outputFolder = std::filesystem::absolute(argv[1]);
    return RUN_ALL_TESTS();
}
