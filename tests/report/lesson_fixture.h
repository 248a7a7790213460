#pragma once
// A lesson for the report's tests: the pupil program (on a scripted screen, the real flow and
// save) testing kanji on chosen PCs of one drive, and build/bin/mojitan-report run on that
// drive as a teacher runs it, from the curriculum folder, with its CSV and its page's text
// (pdftotext) read back.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "shared/files/cp932.h"
#include "shared/files/paths.h"
#include "tests/pupil/pupil_session.h"

namespace mojitan::report::testing {

namespace fs = std::filesystem;

inline fs::path buildFolder() { return fs::path(MOJITAN_BINARY_DIR); }

// The kanji of the lesson's one category, in the order of the kanji table.
inline const std::vector<std::string>& lessonKanji() {
    static const std::vector<std::string> kanji = {"一", "右", "雨"};
    return kanji;
}

struct KanjiTest {
    int kanjiNumber;          // 1-based in lessonKanji()
    std::vector<int> missed;  // strokes released far from their end once, then traced again
};

// A folder of its own holding drive Q (or a link to a share's), removed afterwards.
class LessonDrive {
public:
    explicit LessonDrive(const fs::path& shareFolder = {}) {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("mojitan-lesson-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(random()));
        fs::create_directories(root_);
        if (shareFolder.empty()) {
            fs::create_directories(root_ / "q");
        } else {
            fs::create_directory_symlink(shareFolder, root_ / "q");
        }
    }
    ~LessonDrive() {
        std::error_code ignored;
        fs::remove(root_ / "q", ignored);  // a link to a share: only the link goes
        fs::remove_all(root_, ignored);
    }
    LessonDrive(const LessonDrive&) = delete;
    LessonDrive& operator=(const LessonDrive&) = delete;

    const fs::path& root() const { return root_; }
    fs::path q() const { return root_ / "q"; }
    fs::path log(int pc) const { return q() / "mjtn" / "log" / (std::to_string(pc) + ".csv"); }

private:
    fs::path root_;
};

// The pupil program on PC `pc`: 手動検査 on drive Q, the tests one after the other, then the
// window closed. Whatever happens to the log, the run must end with the window closed.
// afterEach[i], when given, runs while test i + 1 is being praised, after its save.
inline void testOnPc(const LessonDrive& drive, int pc, const std::vector<KanjiTest>& tests,
                     const std::vector<std::function<void()>>& afterEach = {}) {
    using namespace mojitan::pupil::testing;
    ProgramFolder folder;
    folder.oneCategory("三字", lessonKanji());
    fs::create_directory_symlink(drive.q(), folder.path() / "drives" / "q");
    PupilScript pupil;
    pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(pc).chooseCategory(1);
    std::vector<double> praised;
    for (const KanjiTest& test : tests) {
        const KanjiStrokes strokes = strokesOf(lessonKanji()[static_cast<std::size_t>(test.kanjiNumber - 1)]);
        pupil.pickKanji(test.kanjiNumber).clickRead();
        for (int s = 1; s <= strokes.strokeCount; ++s) {
            if (std::find(test.missed.begin(), test.missed.end(), s) != test.missed.end()) {
                const StrokePoint start = strokes.point(s, 1);
                pupil.drag(rounded(start.x), rounded(start.y), rounded(start.x) + 150, rounded(start.y));
            }
            pupil.traceStroke(strokes, s);
        }
        praised.push_back(pupil.t + 300);
        pupil.after(1500);
    }
    pupil.after(500).close();
    PupilRun run(pupil, ScriptedOptions{.stepMicros = 1});
    for (std::size_t i = 0; i < afterEach.size() && i < praised.size(); ++i)
        if (afterEach[i]) run.actAt(praised[i], afterEach[i]);
    ASSERT_EQ(run.run(), Ending::WINDOW_CLOSED) << "PC " << pc;
}

struct ReportRun {
    int status = -1;
    std::string csv;        // CP932 as written (to standard output when printing)
    std::string pageText;   // pdftotext of the PDF, UTF-8
    std::string errors;     // its standard error
    fs::path pdf;
};

// Runs build/bin/mojitan-report in build/data with the drive root and the arguments; with
// `pdfName` it saves there (under `outputFolder`) and the CSV and text are read back, with an
// empty `pdfName` it prints and its standard output is the CSV.
inline ReportRun runReport(const fs::path& driveRoot, const std::vector<std::string>& arguments,
                           const fs::path& outputFolder, const std::string& pdfName = "report.pdf",
                           const std::string& settingsText = "") {
    ReportRun result;
    fs::create_directories(outputFolder);
    result.pdf = outputFolder / pdfName;
    const fs::path errors = outputFolder / "stderr.txt";
    const fs::path settings = outputFolder / "no-settings.conf";  // none of this machine's
    std::ofstream(settings, std::ios::binary) << settingsText;
    std::string command = "cd '" + (buildFolder() / "data").string() + "' && MOJITAN_CONFIG='" + settings.string() + "' " +
                          "MOJITAN_DRIVE_ROOT='" + driveRoot.string() + "' '" +
                          (buildFolder() / "bin" / "mojitan-report").string() + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    fs::path csv = result.pdf;
    csv.replace_extension(".csv");
    if (pdfName.empty()) {
        csv = outputFolder / "stdout.csv";
        command += " >'" + csv.string() + "'";
    } else {
        command += " --output '" + result.pdf.string() + "'";
    }
    command += " 2>'" + errors.string() + "'";
    result.status = WEXITSTATUS(std::system(command.c_str()));
    result.errors = mojitan::testing::TempFolder::read(errors);
    result.csv = mojitan::testing::TempFolder::read(csv);
    if (!pdfName.empty() && fs::exists(result.pdf)) {
        const fs::path text = outputFolder / "page.txt";
        std::system(("pdftotext -layout -enc UTF-8 '" + result.pdf.string() + "' '" + text.string() + "'").c_str());
        result.pageText = mojitan::testing::TempFolder::read(text);
    }
    return result;
}

// The page's text without any blank (ASCII or full-width) or line break, so a test reads
// "右5画検査したパソコン2台" however the text was spaced on the page.
inline std::string withoutBlanks(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8.compare(i, 3, "\u3000") == 0) {
            i += 2;
            continue;
        }
        if (utf8[i] == ' ' || utf8[i] == '\n' || utf8[i] == '\r' || utf8[i] == '\f' || utf8[i] == '\t') continue;
        out += utf8[i];
    }
    return out;
}

// The CSV's rows (UTF-8), each split at its commas (no field of these tests is quoted).
inline std::vector<std::vector<std::string>> csvRows(const std::string& cp932) {
    std::vector<std::vector<std::string>> rows;
    const std::string utf8 = cp932ToUtf8(cp932);
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = utf8.find("\r\n", start);
        if (end == std::string::npos) end = utf8.size();
        std::vector<std::string> fields(1);
        for (char c : utf8.substr(start, end - start)) {
            if (c == ',') fields.emplace_back();
            else fields.back() += c;
        }
        rows.push_back(fields);
        start = end + 2;
    }
    return rows;
}

// The rows of the block whose header row starts with `title`, up to the next empty row.
inline std::vector<std::vector<std::string>> csvBlock(const std::string& cp932, const std::string& title) {
    std::vector<std::vector<std::string>> block;
    bool inside = false;
    for (const auto& row : csvRows(cp932)) {
        if (inside && row.size() == 1 && row[0].empty()) break;
        if (inside) block.push_back(row);
        if (!inside && row[0] == title) inside = true;
    }
    return block;
}

} // namespace mojitan::report::testing
