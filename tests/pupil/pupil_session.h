#pragma once
// A whole run of the pupil program on a scripted screen, in virtual time, for the tests:
// a temporary current folder (the program's data) and drive root, a script written as a
// pupil's actions one after another, pictures of the screen taken at chosen moments, and
// the way the run ended.

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pupil/main_flow.h"
#include "shared/files/cp932.h"
#include "shared/screen/backends/scripted_backend.h"
#include "shared/strokes/kanji_strokes.h"
#include "tests/support/temp_folder.h"

namespace mojitan::pupil::testing {

namespace fs = std::filesystem;

inline fs::path curriculumFolder() { return fs::path(MOJITAN_BINARY_DIR) / "data"; }
inline fs::path snapshotFolder() { return fs::path(MOJITAN_BINARY_DIR) / "snapshots"; }

// A list file's bytes: the entries, each on its CR LF line, then the closing empty line.
inline std::string listFile(const std::vector<std::string>& utf8Entries, bool closed = true) {
    std::string bytes;
    for (const auto& entry : utf8Entries) bytes += toCp932(entry) + "\r\n";
    if (closed) bytes += "\r\n";
    return bytes;
}

// The program's folder: the pictures, the stroke data of the real curriculum (linked), and
// the list files a test writes itself.
class ProgramFolder : public mojitan::testing::TempFolder {
public:
    explicit ProgramFolder(bool withStrokeData = true) {
        // The pictures are needed by whole runs only; routine tests work without a curriculum.
        for (const char* picture : {"pa1.bmp", "pa2.bmp"})
            if (fs::exists(curriculumFolder() / picture)) fs::copy_file(curriculumFolder() / picture, path() / picture);
        if (withStrokeData) mojitan::testing::linkOrCopyFolder(curriculumFolder() / u8"漢字データ", path() / u8"漢字データ");
    }
    // 種類.txt with one category and its kanji list.
    void oneCategory(const std::string& utf8Name, const std::vector<std::string>& utf8Kanji) const {
        write("種類.txt", listFile({utf8Name}));
        write(utf8Name + ".txt", listFile(utf8Kanji));
    }
    void strokeFile(const std::string& utf8Kanji, const std::string& cp932Bytes) const {
        write("漢字データ/" + utf8Kanji + ".txt", cp932Bytes);
    }
};

// The strokes of a kanji as the program will load them from the current folder.
inline KanjiStrokes strokesOf(const std::string& utf8Kanji) {
    KanjiStrokes strokes;
    loadKanjiStrokes(strokes, toCp932(utf8Kanji));
    closeAllFiles();
    return strokes;
}

inline int rounded(float v) { return static_cast<int>(v + (v < 0 ? -0.5f : 0.5f)); }

// The pupil's actions, each starting when the previous one has ended plus a gap long
// enough for the program to be waiting again.
class PupilScript {
public:
    Script script;
    double t = 100;  // virtual ms of the next action
    double clickHold = 50;  // 0: press and release reach the program together, as a tap's do

    PupilScript& after(double ms) { t += ms; return *this; }
    PupilScript& clickAt(int x, int y, double gap = 300) {
        script.at(t).moveTo(x, y).click(clickHold);
        t = script.cursorMs() + gap;
        return *this;
    }
    // Press at (x1, y1), drag to (x2, y2), release; then a small move off the release column,
    // as a hand always makes.
    PupilScript& drag(int x1, int y1, int x2, int y2, double gap = 200) {
        script.at(t).moveTo(x1, y1).press().wait(100).dragTo(x2, y2, 100).wait(20).release().wait(20).moveTo(
            x2 + 1, y2);
        t = script.cursorMs() + gap;
        return *this;
    }
    // Every stroke from its first point to its last, in order.
    PupilScript& traceAll(const KanjiStrokes& strokes, int fromStroke = 1) {
        for (int s = fromStroke; s <= strokes.strokeCount; ++s) traceStroke(strokes, s);
        return *this;
    }
    PupilScript& traceStroke(const KanjiStrokes& strokes, int s) {
        const StrokePoint a = strokes.point(s, 1), b = strokes.endPoint(s);
        return drag(rounded(a.x), rounded(a.y), rounded(b.x), rounded(b.y));
    }
    // Stroke s as taught: pressed at its first point, dragged through each of its points in
    // turn, let go at its last.
    PupilScript& traceAlong(const KanjiStrokes& strokes, int s, double gap = 200) {
        const StrokePoint a = strokes.point(s, 1), b = strokes.endPoint(s);
        script.at(t).moveTo(rounded(a.x), rounded(a.y)).press().wait(100);
        for (int j = 2; j <= strokes.pointCount(s); ++j)
            script.dragTo(rounded(strokes.point(s, j).x), rounded(strokes.point(s, j).y), 40);
        script.wait(20).release().wait(20).moveTo(rounded(b.x) + 1, rounded(b.y));
        t = script.cursorMs() + gap;
        return *this;
    }
    // Stroke s as taught, by a finger (contact 1) on a touchscreen: landed on its first point,
    // moved through each of its points, lifted on its last.
    PupilScript& fingerAlong(const KanjiStrokes& strokes, int s, double gap = 200) {
        const StrokePoint a = strokes.point(s, 1);
        script.at(t).touchDown(1, rounded(a.x), rounded(a.y)).wait(100);
        for (int j = 2; j <= strokes.pointCount(s); ++j)
            script.touchDragTo(1, rounded(strokes.point(s, j).x), rounded(strokes.point(s, j).y), 40);
        script.wait(20).touchUp(1);
        t = script.cursorMs() + gap;
        return *this;
    }
    PupilScript& skipOpening() { return clickAt(300, 250); }
    PupilScript& chooseAutoPractice() { return clickAt(200, 450); }
    PupilScript& chooseManualTest() { return clickAt(500, 450); }
    PupilScript& chooseCategory(int n) {
        return clickAt(250 + 300 * ((n + 1) % 2), 175 + 50 * ((n - 1) / 2));
    }
    PupilScript& chooseDrive(char letter) {
        const int i = letter <= 'M' ? letter - 'A' + 1 : letter - 'N' + 1;
        return clickAt(40 + 40 * i, letter <= 'M' ? 150 : 270);
    }
    PupilScript& choosePc(int n) {
        const int r = (n - 1) / 10 + 1, i = (n - 1) % 10 + 1;
        const int tops[] = {0, 130, 250, 370, 490};
        return clickAt(40 + 40 * i, tops[r] + 20);
    }
    PupilScript& clickRead(double gap = 300) { return clickAt(545, 65, gap); }
    PupilScript& pickKanji(int n) {
        const int c = n % 7 == 0 ? 7 : n % 7, r = (n - 1) / 7;
        return clickAt(590 + 25 * c, 178 + 25 * r);
    }
    PupilScript& pressMenu() { return clickAt(770, 22); }
    PupilScript& key() { script.at(t).key(); t += 100; return *this; }
    PupilScript& close() { script.at(t).close(); return *this; }
};

// A ScriptedBackend that copies the picture at chosen virtual times (at the first step
// boundary after each), so a test can look at a screen that the run has long left.
class ProbedBackend : public ScriptedBackend {
public:
    ProbedBackend(Script script, ScriptedOptions options) : ScriptedBackend(std::move(script), options) {}
    void watch(const Surface& surface) { surface_ = &surface; }
    void probeAt(double ms, std::string name) {
        actAt(ms, [this, name] { pictures[name] = *surface_; });
    }
    // Runs the action at the first step boundary after the virtual time.
    void actAt(double ms, std::function<void()> action) {
        probes_.emplace(static_cast<std::int64_t>(ms * 1000), std::move(action));
    }
    void stepTick() override {
        ScriptedBackend::stepTick();
        runDueProbes();
    }
    // Also after a wait for input, before the event is taken in: a wait that sleeps until the
    // next input passes over the probes' moments without a step boundary.
    bool nextEvent(BackendEvent& event, std::int64_t waitMicros) override {
        const bool got = ScriptedBackend::nextEvent(event, waitMicros);
        runDueProbes();
        return got;
    }
    std::map<std::string, Surface> pictures;

private:
    void runDueProbes() {
        while (surface_ && !probes_.empty() && probes_.begin()->first <= nowMicros()) {
            const auto action = probes_.begin()->second;
            probes_.erase(probes_.begin());
            action();
        }
    }
    const Surface* surface_ = nullptr;
    std::multimap<std::int64_t, std::function<void()>> probes_;
};

// How a run ended.
enum class Ending { WINDOW_CLOSED, FAILURE_REPORTED, SCRIPT_EXHAUSTED };

class PupilRun {
public:
    explicit PupilRun(PupilScript& pupilScript, ScriptedOptions options = {}) {
        auto backend = std::make_unique<ProbedBackend>(pupilScript.script, options);
        backend_ = backend.get();
        screen_ = std::make_unique<Screen>(std::move(backend));
        backend_->watch(screen_->surface());
        program_ = std::make_unique<Pupil>(*screen_);
    }
    // A picture at virtual time ms, kept as `name` and written to snapshots/pupil-<name>.png.
    PupilRun& probe(double ms, const std::string& name) {
        backend_->probeAt(ms, name);
        return *this;
    }
    Ending run() {
        try {
            screen_->openWindow("Mojitan　児童用"_sj);
            startUp(*program_);
        } catch (const WindowClosed&) {
            ending_ = Ending::WINDOW_CLOSED;
        } catch (const ProgramEnded& ended) {
            EXPECT_EQ(ended.status, 1);
            ending_ = Ending::FAILURE_REPORTED;
        } catch (const ScriptExhausted&) {
            ending_ = Ending::SCRIPT_EXHAUSTED;
        }
        fs::create_directories(snapshotFolder());
        if (const char* name = std::getenv("PUPIL_TEST_FINAL_PICTURE")) screen_->surface().writePng(name);
        for (const auto& [name, picture] : backend_->pictures) picture.writePng(snapshotFolder() / ("pupil-" + name + ".png"));
        return ending_;
    }
    PupilRun& actAt(double ms, std::function<void()> action) {
        backend_->actAt(ms, std::move(action));
        return *this;
    }
    // Runs one routine of the program on the opened window instead of the whole program;
    // true when it returned.
    bool runRoutine(const std::function<void(Pupil&)>& routine) {
        bool returned = false;
        try {
            screen_->openWindow("Mojitan　児童用"_sj);
            routine(*program_);
            returned = true;
            ending_ = Ending::WINDOW_CLOSED;
        } catch (const WindowClosed&) {
            ending_ = Ending::WINDOW_CLOSED;
        } catch (const ScriptExhausted&) {
            ending_ = Ending::SCRIPT_EXHAUSTED;
        }
        fs::create_directories(snapshotFolder());
        for (const auto& [name, picture] : backend_->pictures) picture.writePng(snapshotFolder() / ("pupil-" + name + ".png"));
        return returned;
    }
    const Surface& picture(const std::string& name) const {
        static const Surface none;
        auto it = backend_->pictures.find(name);
        EXPECT_NE(it, backend_->pictures.end()) << "no picture " << name;
        return it == backend_->pictures.end() ? none : it->second;
    }
    Screen& screen() { return *screen_; }
    ProbedBackend& backend() { return *backend_; }
    Pupil& program() { return *program_; }
    const ProgramState& state() const { return program_->state; }

private:
    ProbedBackend* backend_ = nullptr;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<Pupil> program_;
    Ending ending_ = Ending::SCRIPT_EXHAUSTED;
};

inline Rgb colour(int n) { return Palette::colour(n); }

// How many pixels of the rectangle (corners included) show the palette colour.
inline int countColour(const Surface& picture, int x1, int y1, int x2, int y2, int paletteColour) {
    const Rgb wanted = colour(paletteColour);
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (picture.pixel(x, y) == wanted) ++count;
    return count;
}

// How many pixels of the rectangle differ from the background colour (text is blended, so
// few of its pixels are exactly the text colour).
inline int countInk(const Surface& picture, int x1, int y1, int x2, int y2, int backgroundColour) {
    const Rgb background = colour(backgroundColour);
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (!(picture.pixel(x, y) == background)) ++count;
    return count;
}

// Whether the pixels lean to the colour: more of its red, green and blue than the background's.
inline int countReddish(const Surface& picture, int x1, int y1, int x2, int y2) {
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const Rgb p = picture.pixel(x, y);
            if (p.r > 160 && p.g < 120 && p.b < 120) ++count;
        }
    return count;
}

} // namespace mojitan::pupil::testing
