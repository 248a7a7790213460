// The three Debian packages of build/packages on a clean Debian 12 root, as a school's
// administrator installs them: apt installs them and what they depend on, and nothing else
// of the project; the installed launchers open their windows under Xvfb; a pupil's 手動検査
// save lands in a mounted drive folder and shows in the teacher's table; a program that
// cannot start says why; apt-get purge leaves none of the packages' files behind.
//
// One process runs the cases in order on one root (the purge comes last). Needs root,
// debootstrap and the machine's Debian mirror (the minbase and the fetched packages are
// cached under /var/cache/mojitan); skipped otherwise.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shared/files/file_table.h"
#include "shared/lists/list_file.h"
#include "shared/screen/surface.h"
#include "shared/strokes/kanji_strokes.h"
#include "tests/window/x_session.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::Seconds;
using testing::XConnection;
using testing::XvfbServer;

// The limit for slow steps such as a program's start or exit. Screen changes inside a running
// program get 5 seconds instead.
constexpr Seconds PATIENCE(30);
// These names serve three purposes: the prefix of the .deb file, the name dpkg-query reports and
// the argument of the purge.
const std::vector<std::string> PACKAGES = {"mojitan-data", "mojitan", "mojitan-teacher"};

const fs::path BUILD(MOJITAN_BINARY_DIR);
// Called with a verb first (up, install, purge or down), then the root, then any packages.
const fs::path CLEAN_ROOT_SCRIPT = fs::path(MOJITAN_SOURCE_DIR) / "tests" / "install" / "clean_root.sh";

// A shell command's output and exit status.
std::pair<std::string, int> run(const std::string& command) {
    // The appended 2>&1 applies to the last command of a pipeline only. Output is read to its end
    // before pclose, so a talkative command cannot block on a full pipe. A status of -1 means that
    // popen failed or that the shell did not exit normally.
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return {"popen failed", -1};
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Single quotes keep spaces and shell characters literal, so the path must not contain a single
// quote itself.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Packs the colour as 0xRRGGBB, the form of the pixel values it is compared with: red 0, green 128
// and blue 128 give 0x008080.
unsigned long rgbOf(int paletteColour) {
    const Rgb c = Palette::colour(paletteColour);
    return (static_cast<unsigned long>(c.r) << 16) | (static_cast<unsigned long>(c.g) << 8) | c.b;
}

// The window's client area as a PNG in build/snapshots, to look at.
void writeWindowPng(XConnection& x, Window window, const fs::path& file) {
    const auto [width, height] = x.clientSize(window);
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    // countPixels serves as a visitor here: the predicate stores each pixel's three bytes and
    // returns false, so the count itself is of no interest. The PNG comes out right only if the
    // pixels arrive row by row from the top.
    x.countPixels(window, 0, 0, width, height, [&rgb](unsigned long p) {
        rgb.insert(rgb.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                               static_cast<unsigned char>(p)});
        return false;
    });
    // A short read would make png_write_row run past the end of the buffer, so no file is written
    // then.
    if (rgb.size() != static_cast<std::size_t>(width) * height * 3) return;
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this line with a nonzero value. The writing is
    // then skipped, and the clean-up below runs in both cases.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Three bytes per pixel without padding: at a width of 800, row 2 starts at byte 4800.
        for (int y = 0; y < height; ++y) png_write_row(png, &rgb[static_cast<std::size_t>(y) * width * 3]);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// The state is static because GoogleTest creates a new fixture object for each case, while the
// root is built once for the whole suite. The suite's set-up only records why it could not finish,
// and SetUp turns that record into a skip or a failure of each case.
class CleanRoot : public ::testing::Test {
protected:
    static inline fs::path root_;
    static inline std::string skipReason_;
    static inline std::string setUpFailure_;
    // Taken after the root is built and before the packages go in. The purge case compares against
    // it.
    static inline std::set<std::string> filesBefore_;
    static inline std::vector<fs::path> debs_;

    static void SetUpTestSuite() {
        if (::geteuid() != 0) {
            skipReason_ = "needs root (debootstrap, chroot, mount)";
            return;
        }
        if (run("command -v debootstrap").second != 0) {
            skipReason_ = "debootstrap is not installed (make setup)";
            return;
        }
        // The packages are looked up before the root is built, so a forgotten `make package` is
        // reported quickly. It counts as a failure, whereas missing root rights or debootstrap
        // only skip the cases.
        for (const std::string& package : PACKAGES) {
            const fs::path deb = packageFile(package);
            if (deb.empty()) {
                setUpFailure_ = "no " + package + " in " + (BUILD / "packages").string() + ": run `make package` first";
                return;
            }
            debs_.push_back(deb);
        }
        // Set before the script runs, so that the tear-down also cleans up after an "up" that
        // failed halfway.
        root_ = BUILD / "install-test" / "root";
        const auto [upOutput, upStatus] = run(quoted(CLEAN_ROOT_SCRIPT) + " up " + quoted(root_));
        if (upStatus != 0) {
            setUpFailure_ = "no clean root:\n" + upOutput;
            return;
        }
        // Must stay between "up" and "install": taken later, it would contain the packages' files,
        // and the purge case could no longer notice any left behind.
        filesBefore_ = filesOfRoot();
        std::string command = quoted(CLEAN_ROOT_SCRIPT) + " install " + quoted(root_);
        for (const fs::path& deb : debs_) command += " " + quoted(deb);
        const auto [output, status] = run(command);
        if (status != 0) setUpFailure_ = "apt-get install failed:\n" + output;
        installLog_ = output;
    }

    // build/packages/<package>_<version>_<architecture>.deb
    static fs::path packageFile(const std::string& package) {
        // With an error code the iterator does not throw when the folder is missing. The loop then
        // has nothing to visit and the empty path reports the package as not found.
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(BUILD / "packages", missing)) {
            const std::string name = entry.path().filename().string();
            // The underscore keeps "mojitan" from matching "mojitan-data_…". Directory order is
            // unspecified, so with several versions present any one of them may be taken.
            if (name.rfind(package + "_", 0) == 0 && entry.path().extension() == ".deb") return entry.path();
        }
        return {};
    }

    static void TearDownTestSuite() {
        // An empty root_ means that the set-up stopped before touching the root, so there is
        // nothing to take down.
        if (!root_.empty()) run(quoted(CLEAN_ROOT_SCRIPT) + " down " + quoted(root_));
    }

    void SetUp() override {
        // The skip is tested first. Either macro leaves SetUp at once and keeps the case's body
        // from running.
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_TRUE(setUpFailure_.empty()) << setUpFailure_;
    }

    // Every path in the root outside the folders that change on their own (apt's and dpkg's
    // state, caches, logs, the mounts), as "/etc/…".
    static std::set<std::string> filesOfRoot() {
        static const std::vector<std::string> moving = {"/proc", "/dev", "/tmp", "/run", "/var/cache", "/var/lib/apt",
                                                        "/var/lib/dpkg", "/var/log", "/root", "/mnt", "/etc/ld.so.cache",
                                                        "/var/lib/systemd", "/var/lib/ucf", "/var/lib/fontconfig"};
        std::set<std::string> files;
        for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied);
             it != fs::recursive_directory_iterator(); ++it) {
            const std::string inside = "/" + fs::relative(it->path(), root_).string();
            bool skip = false;
            // Comparing with the slash added keeps whole names apart: "/run" covers "/run/lock"
            // but not "/runner".
            for (const std::string& prefix : moving)
                if (inside == prefix || inside.rfind(prefix + "/", 0) == 0) skip = true;
            if (skip) {
                // Without this the iterator would still descend into the skipped folder, since
                // continue only passes over the entry itself. That matters for /proc and /dev,
                // whose contents change while they are walked.
                if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
                continue;
            }
            files.insert(inside);
        }
        return files;
    }

    // The installed launcher in the root, as the desktop menu starts it (no terminal), with
    // the given environment.
    static std::unique_ptr<ChildProcess> startInRoot(const std::string& launcher, const std::vector<std::string>& env) {
        // env -i empties the environment, so nothing of the test machine's own settings, such as
        // its DISPLAY, reaches the launcher. HOME=/root decides where the cases later look for the
        // logs.
        std::vector<std::string> argv{"chroot", root_.string(), "/usr/bin/env", "-i",
                                      "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root", "LANG=C.UTF-8"};
        argv.insert(argv.end(), env.begin(), env.end());
        // The launcher must come last: env takes the first argument that is not an assignment as
        // the command to run.
        argv.push_back(launcher);
        return std::make_unique<ChildProcess>(argv, std::vector<std::string>{}, false);
    }

    // A file that cannot be opened gives an empty string, so the caller's comparison fails instead
    // of an exception being thrown. Stream buffer iterators keep white space and zero bytes, which
    // the program files and the 5-byte record need.
    static std::string readFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    static inline std::string installLog_;
};

TEST_F(CleanRoot, AptInstallsTheThreePackagesWithTheSettingsFileAsAConffile) {
    // The single quotes stop the shell from expanding ${Package}, and the doubled backslash leaves
    // \n for dpkg-query to turn into a line break.
    const auto [listed, status] =
        run("chroot " + quoted(root_) + " dpkg-query -W -f='${Package} ${Status}\\n' 'mojitan*'");
    ASSERT_EQ(status, 0) << listed;
    // The space after the name matters: "mojitan install ok installed" is not satisfied by the
    // line of mojitan-data.
    for (const std::string& package : PACKAGES)
        EXPECT_NE(listed.find(package + " install ok installed"), std::string::npos) << listed;
    const auto [conffiles, ok] = run("chroot " + quoted(root_) + " dpkg-query -W -f='${Conffiles}' mojitan");
    EXPECT_NE(conffiles.find("/etc/mojitan/mojitan.conf"), std::string::npos) << conffiles;
    // Everything the programs need came as a dependency: the typeface, and no build tools.
    EXPECT_TRUE(fs::exists(root_ / "usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf"));
    for (const char* tool : {"usr/bin/cmake", "usr/bin/g++", "usr/bin/npm", "usr/sbin/smbd"})
        EXPECT_FALSE(fs::exists(root_ / tool)) << tool;
}

TEST_F(CleanRoot, TheInstalledProgramsAreStrippedAndNameNoPathOfTheBuildMachine) {
    // Each program is paired with a source name relative to the source tree. That short name must
    // be in the binary, because failure texts use it, while the absolute source and build folders
    // must not.
    for (const auto& [program, sourceFile] : {std::pair{"mojitan", "pupil/main_flow.cpp"},
                                              std::pair{"mojitan-teacher", "teacher/teacher_program.cpp"}}) {
        SCOPED_TRACE(program);
        const fs::path file = root_ / "usr/libexec/mojitan" / program;
        ASSERT_TRUE(fs::is_regular_file(file));
        const auto [sections, status] = run("readelf -S " + quoted(file));
        ASSERT_EQ(status, 0) << sections;
        EXPECT_EQ(sections.find(".symtab"), std::string::npos) << "not stripped";
        EXPECT_EQ(sections.find(".debug_info"), std::string::npos) << "debug information left";
        EXPECT_EQ(sections.find(".comment"), std::string::npos) << "the compilers' notes left";
        // The whole file is searched as bytes, so a path is found in whichever section it lies.
        const std::string bytes = readFile(file);
        EXPECT_EQ(bytes.find(MOJITAN_SOURCE_DIR), std::string::npos) << "the source folder is named";
        EXPECT_EQ(bytes.find(MOJITAN_BINARY_DIR), std::string::npos) << "the build folder is named";
        EXPECT_NE(bytes.find(sourceFile), std::string::npos) << "failure texts name the source file";
    }
}

TEST_F(CleanRoot, EachInstalledLauncherOpensItsWindowOnItsFirstFrame) {
    XvfbServer xvfb;
    XConnection x(xvfb.display());
    struct Case {
        std::string launcher, caption;
        int x, y;
        unsigned long colour;  // a pixel of the first frame
    };
    // Each case names a point and the colour that the first frame shows there. Waiting for it
    // proves that the program has drawn, which a mapped window alone does not. The save case below
    // waits for some of the same points.
    for (const Case& c : {Case{"/usr/bin/mojitan", "Mojitan　児童用", 5, 590, rgbOf(2)},
                          Case{"/usr/bin/mojitan-teacher", "Mojitan　先生用", 5, 5, 0x008080},
                          Case{"/usr/bin/mojitan-print", "Mojitan　プリント", 150, 230, 0x0000FF}}) {
        SCOPED_TRACE(c.launcher);
        auto program = startInRoot(c.launcher, {"DISPLAY=" + xvfb.display()});
        const auto window = x.findWindowOf(program->pid(), PATIENCE);
        ASSERT_TRUE(window) << "no window";
        EXPECT_EQ(x.utf8Caption(*window), c.caption);
        EXPECT_EQ(x.clientSize(*window), (std::pair<int, int>{800, 600}));
        EXPECT_TRUE(x.waitForPixel(*window, c.x, c.y, c.colour, PATIENCE));
        // A moment for the first frame to be complete (the opening text is typed).
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        writeWindowPng(x, *window, BUILD / "snapshots" / ("installed-" + fs::path(c.launcher).filename().string() + ".png"));
        // Closing through the window manager's delete message lets the program end by itself, so
        // its exit status can be checked: 0 for a normal end.
        x.sendDeleteWindow(*window);
        EXPECT_EQ(program->waitForExit(PATIENCE), std::optional<int>(0));
        // Not started from a terminal: the launcher kept a log for the administrator.
        const std::string log =
            readFile(root_ / "root/.local/state/mojitan" / (fs::path(c.launcher).filename().string() + ".log"));
        EXPECT_NE(log.find(fs::path(c.launcher).filename().string() + " started"), std::string::npos) << log;
    }
}

TEST_F(CleanRoot, WithoutADisplayTheInstalledProgramsFailClearlyInTheirLog) {
    for (const std::string program : {"mojitan", "mojitan-teacher"}) {
        SCOPED_TRACE(program);
        // An empty list leaves DISPLAY unset, because startInRoot passes on nothing from the
        // caller's environment. The programs must then exit with 1 and not hang.
        auto started = startInRoot("/usr/bin/" + program, {});
        EXPECT_EQ(started->waitForExit(PATIENCE), std::optional<int>(1));
        const std::string log = readFile(root_ / "root/.local/state/mojitan" / (program + ".log"));
        EXPECT_NE(log.find(program + ": no display to open the window on"), std::string::npos) << log;
    }
}

TEST_F(CleanRoot, ACurriculumThatCannotBeReadIsShownInAMessageBox) {
    XvfbServer xvfb;
    XConnection x(xvfb.display());
    // The variable points to a folder that does not exist, so the start fails although a display
    // is there, and the reason can be shown in a window.
    auto program = startInRoot("/usr/bin/mojitan", {"DISPLAY=" + xvfb.display(), "MOJITAN_CURRICULUM=/nowhere"});
    // SDL's message box: a top-level window titled with the program's caption.
    const std::optional<Window> box = x.findWindowNamed("Mojitan　児童用", PATIENCE);
    ASSERT_TRUE(box) << "no message box";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    writeWindowPng(x, *box, BUILD / "snapshots" / "installed-mojitan-message-box.png");
    // A wait of zero seconds only asks for the current state: an empty optional means that the
    // program is still running.
    EXPECT_FALSE(program->waitForExit(Seconds(0))) << "the program waits until the box is dismissed";
    x.sendDeleteWindow(*box);
    EXPECT_EQ(program->waitForExit(PATIENCE), std::optional<int>(1));
    const std::string log = readFile(root_ / "root/.local/state/mojitan/mojitan.log");
    EXPECT_NE(log.find("mojitan: the curriculum folder /nowhere cannot be opened: No such file or directory"), std::string::npos) << log;
}

// The first kanji of the first category of the installed curriculum, and its strokes.
std::pair<std::string, KanjiStrokes> firstKanjiIn(const fs::path& data) {
    // The list and stroke files are opened relative to the current folder, so the process moves
    // into the data folder for the reading. The files are closed before it moves back. The current
    // folder belongs to the whole process, so nothing else may depend on it meanwhile.
    const auto previous = fs::current_path();
    fs::current_path(data);
    const std::string kanji = readKanjiList(readCategoryList().front()).front();
    KanjiStrokes strokes;
    loadKanjiStrokes(strokes, kanji);
    closeAllFiles();
    fs::current_path(previous);
    return {kanji, strokes};
}

TEST_F(CleanRoot, AManualTestSaveOnTheMountedShareShowsInTheTeachersTable) {
    // The class share: a folder of this machine mounted at /mnt/q in the root, and this PC
    // set up as drive Q, PC 5 in the installed settings file.
    const fs::path share = BUILD / "install-test" / "share";
    // A record from an earlier run would satisfy the wait for 5.dat below, so the share starts
    // empty.
    fs::remove_all(share);
    fs::create_directories(share);
    fs::create_directories(root_ / "mnt/q");
    // Needs both folders to exist already. A file written under /mnt/q in the root then appears
    // directly in the share folder, where the test reads it.
    ASSERT_EQ(run("mount --bind " + quoted(share) + " " + quoted(root_ / "mnt/q")).second, 0);
    // Appended, so the packaged settings stay in place. The change also lasts until the purge
    // case, which therefore removes a settings file that was edited after installation.
    std::ofstream(root_ / "etc/mojitan/mojitan.conf", std::ios::app) << "drive = Q\npc = 5\n";

    XvfbServer xvfb;
    XConnection x(xvfb.display());
    auto xdotool = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        // The assertion leaves only this lambda: a failing xdotool marks the case as failed, but
        // the steps after the call still run.
        ASSERT_EQ(testing::runCommand(argv, {"DISPLAY=" + xvfb.display()}, PATIENCE), 0);
    };
    auto clickAt = [&](Window window, int px, int py) {
        // Holding the button for 0.12 s gives the program time to see it down before it is
        // released, and the pause of 0.3 s separates one click from the next.
        xdotool({"mousemove", "--window", std::to_string(window), std::to_string(px), std::to_string(py), "mousedown",
                 "1", "sleep", "0.12", "mouseup", "1", "sleep", "0.3"});
    };

    auto pupil = startInRoot("/usr/bin/mojitan", {"DISPLAY=" + xvfb.display()});
    const auto window = x.findWindowOf(pupil->pid(), PATIENCE);
    ASSERT_TRUE(window);
    const std::string id = std::to_string(*window);
    // Each click below waits first for a pixel of the screen it is meant for. Otherwise it could
    // land on the screen before and choose something else there.
    ASSERT_TRUE(x.waitForPixel(*window, 5, 590, rgbOf(2), PATIENCE)) << "the opening screen";
    clickAt(*window, 300, 250);  // skips the typing
    ASSERT_TRUE(x.waitForPixel(*window, 105, 580, rgbOf(10), Seconds(5)));
    clickAt(*window, 500, 450);  // 手動: preset, so straight to the categories
    ASSERT_TRUE(x.waitForPixel(*window, 102, 152, rgbOf(3), Seconds(5))) << "the category screen";
    clickAt(*window, 250, 175);
    ASSERT_TRUE(x.waitForPixel(*window, 601, 131, rgbOf(10), Seconds(5))) << "the main screen";
    clickAt(*window, 615, 178);
    ASSERT_TRUE(x.waitForPixel(*window, 522, 52, rgbOf(5), Seconds(5))) << "the 読み button";
    clickAt(*window, 545, 65);
    ASSERT_TRUE(x.waitForPixel(*window, 522, 52, rgbOf(2), Seconds(5))) << "the 読み button erased";
    const auto [kanji, strokes] = firstKanjiIn(root_ / "usr/share/mojitan");
    // Strokes and their points count from 1, so points[s][1] is where stroke s starts.
    for (int s = 1; s <= strokes.strokeCount; ++s) {
        const StrokePoint a = strokes.points[s][1], b = strokes.endPoints[s];
        std::vector<std::string> drag{"mousemove", "--window", id, std::to_string(std::lround(a.x)),
                                      std::to_string(std::lround(a.y)), "sleep", "0.05", "mousedown", "1", "sleep", "0.1"};
        // The pointer goes straight to the end in quarters: from x 100 to 180 it stops at 120,
        // 140, 160 and 180.
        for (int k = 1; k <= 4; ++k)
            drag.insert(drag.end(), {"mousemove", "--window", id, std::to_string(std::lround(a.x + (b.x - a.x) * k / 4)),
                                     std::to_string(std::lround(a.y + (b.y - a.y) * k / 4)), "sleep", "0.03"});
        // The last move comes after the release, so the program receives one more pointer position
        // with the button up.
        drag.insert(drag.end(), {"mouseup", "1", "sleep", "0.05", "mousemove", "--window", id,
                                 std::to_string(std::lround(b.x) + 1), std::to_string(std::lround(b.y)), "sleep", "0.2"});
        xdotool(drag);
    }
    const fs::path record = share / "mjtn" / "5.dat";
    // Polls for at most 100 * 50 ms = 5 s. Waiting for the full size of 5 bytes avoids reading a
    // record that has been created but not yet written.
    for (int i = 0; i < 100 && !(fs::exists(record) && fs::file_size(record) == 5); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(record)) << "no record of PC 5 on the share";
    // Three zero bytes, then the last two bytes of the kanji's cp932 code. The braces build the
    // string from single characters, so the zeros count towards its length, whereas a C string
    // would end at the first one.
    EXPECT_EQ(readFile(record), std::string({0, 0, 0, kanji[kanji.size() - 2], kanji[kanji.size() - 1]}));
    x.sendDeleteWindow(*window);
    EXPECT_EQ(pupil->waitForExit(PATIENCE), std::optional<int>(0));

    // The teacher's table of that kanji on drive Q: PC 5's column holds a result (dark
    // blue), PC 6's none (light grey).
    auto teacher = startInRoot("/usr/bin/mojitan-teacher", {"DISPLAY=" + xvfb.display()});
    const auto teacherWindow = x.findWindowOf(teacher->pid(), PATIENCE);
    ASSERT_TRUE(teacherWindow);
    ASSERT_TRUE(x.waitForPixel(*teacherWindow, 5, 5, 0x008080, PATIENCE)) << "the drive screen";
    clickAt(*teacherWindow, 250, 270);  // Q:
    ASSERT_TRUE(x.waitForPixel(*teacherWindow, 150, 230, 0x0000FF, PATIENCE)) << "the category screen";
    clickAt(*teacherWindow, 250, 175);
    ASSERT_TRUE(x.waitForPixel(*teacherWindow, 390, 515, 0x008000, PATIENCE)) << "the kanji screen";
    // Aims 12 px inside the cell whose corner is at 302, 105, so the click does not fall on its
    // edge.
    clickAt(*teacherWindow, 302 + 12, 105 + 12);  // the first kanji
    ASSERT_TRUE(x.waitForPixel(*teacherWindow, 600, 20, 0x008000, PATIENCE)) << "the table";
    // Columns are 18 px wide, and PC n is probed at x = 13 + 18n + 8: 111 for PC 5, 129 for PC 6
    // and 741 for PC 40. Column 40 is awaited first, as a sign that the table has been filled up
    // to there. PC 6 can then be read once without waiting.
    ASSERT_TRUE(x.waitForPixel(*teacherWindow, 13 + 18 * 40 + 8, 300, 0xC0C0C0, PATIENCE)) << "the pass is through";
    EXPECT_TRUE(x.waitForPixel(*teacherWindow, 13 + 18 * 5 + 8, 300, 0x000080, PATIENCE)) << "PC 5's result";
    EXPECT_EQ(x.pixel(*teacherWindow, 13 + 18 * 6 + 8, 300), 0xC0C0C0UL) << "PC 6 without result";
    writeWindowPng(x, *teacherWindow, BUILD / "snapshots" / "installed-teacher-table.png");
    x.sendDeleteWindow(*teacherWindow);
    EXPECT_EQ(teacher->waitForExit(PATIENCE), std::optional<int>(0));
    // Comes after both programs have ended, because a mount that is still in use cannot be
    // released.
    EXPECT_EQ(run("umount " + quoted(root_ / "mnt/q")).second, 0);
}

// Last: the root is left as it was before the packages, apt's own records aside.
TEST_F(CleanRoot, AptGetPurgeLeavesNoneOfThePackagesFiles) {
    std::string command = quoted(CLEAN_ROOT_SCRIPT) + " purge " + quoted(root_);
    for (const std::string& package : PACKAGES) command += " " + package;
    const auto [output, status] = run(command);
    ASSERT_EQ(status, 0) << output;
    // The exit status is not checked, since dpkg-query reports an error when no package matches,
    // which is the wanted outcome here.
    const auto [listed, ignored] = run("chroot " + quoted(root_) + " dpkg-query -W -f='${Package} ${Status}\\n' 'mojitan*'");
    for (const std::string& package : PACKAGES)
        EXPECT_EQ(listed.find(package + " install"), std::string::npos) << listed;
    // The packages' own files: every path that dpkg -c lists.
    std::set<std::string> packaged;
    for (const fs::path& deb : debs_) {
        std::istringstream paths(run("dpkg-deb --fsys-tarfile " + quoted(deb) + " | tar -t").first);
        for (std::string line; std::getline(paths, line);) {
            // Brings tar's names into the form filesOfRoot uses: "./usr/share/mojitan/" becomes
            // "/usr/share/mojitan". The size test keeps the root entry "./" as "/" instead of
            // emptying it.
            if (line.rfind("./", 0) == 0) line.erase(0, 1);
            while (line.size() > 1 && line.back() == '/') line.pop_back();
            packaged.insert(line);
        }
    }
    const std::set<std::string> after = filesOfRoot();
    for (const std::string& file : after) {
        // Both conditions are needed: a path that existed before is no leftover, and a new path
        // that no package lists may belong to a dependency, which the purge is not asked to
        // remove.
        if (filesBefore_.count(file) == 0 && packaged.count(file) != 0) ADD_FAILURE() << "left behind: " << file;
    }
    EXPECT_FALSE(fs::exists(root_ / "etc/mojitan")) << "the conffile and its folder go with purge";
    EXPECT_FALSE(fs::exists(root_ / "usr/share/mojitan"));
    EXPECT_FALSE(fs::exists(root_ / "usr/libexec/mojitan"));
}

} // namespace
} // namespace mojitan
