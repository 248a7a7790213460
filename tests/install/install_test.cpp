// The Debian packages of build/packages rolled out on two clean Debian 12 roots, a pupil's PC
// and the teacher's, with the README's own commands (its blocks marked `<!-- roll-out: … -->`,
// run as written): apt installs the packages and what they depend on, and nothing else of the
// project; the teacher's PC gets its print scheduler and the school's printer as the README
// says (the printer here a local `file:` queue); the installed launchers open their windows
// under Xvfb; a pupil's 手動検査 save lands in a mounted drive folder and shows in the
// teacher's table, which prints through the queue; a program that cannot start says why, in
// any locale; the unattended upgrade keeps a changed settings file; removal, autoremove and
// purge leave none of the packages' files and none of their dependencies behind.
//
// One process runs the cases of each PC in order on its root (the removal comes last). Needs
// root, debootstrap and the machine's Debian mirror (the minbase and the fetched packages are
// cached under /var/cache/mojitan); skipped otherwise.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <png.h>
#include <sys/socket.h>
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

#include <httplib.h>

#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/files/utf8_path.h"
#include "shared/records/result_record.h"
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

constexpr Seconds PATIENCE(30);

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

const fs::path README = fs::path(MOJITAN_SOURCE_DIR) / "README.md";
constexpr const char* PACKAGE_FOLDER = "/root/packages";  // where the administrator copied them
constexpr const char* PRINTED = "/tmp/classroom-printer.pdf";  // the local queue's output

// The shell block that follows `<!-- roll-out: name -->` in the README, its lines unindented.
std::string readmeBlock(const std::string& name) {
    std::ifstream in(README);
    const std::string marker = "<!-- roll-out: " + name + " -->";
    std::string line, block;
    bool found = false, inside = false;
    while (std::getline(in, line)) {
        const std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (!found) {
            found = trimmed == marker;
            continue;
        }
        if (!inside) {
            if (trimmed.rfind("```", 0) == 0) inside = true;
            continue;
        }
        if (trimmed.rfind("```", 0) == 0) return block;
        block += trimmed + "\n";
    }
    return {};
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct PupilPc {
    static constexpr const char* NAME = "pupil";
    static constexpr bool TEACHER = false;
    static constexpr bool SERVER = false;
};
struct TeacherPc {
    static constexpr const char* NAME = "teacher";
    static constexpr bool TEACHER = true;
    static constexpr bool SERVER = false;
};
// The class server for the browsers: the server package alone, as the README installs it.
struct ServerPc {
    static constexpr const char* NAME = "server";
    static constexpr bool TEACHER = false;
    static constexpr bool SERVER = true;
};

template <class Pc>
class RolledOut : public ::testing::Test {
public:
    static inline fs::path root_;
    static inline std::string skipReason_;
    static inline std::string setUpFailure_;
    static inline std::set<std::string> filesBefore_, packagesBefore_;
    static inline std::vector<fs::path> debs_;
    static inline std::unique_ptr<ChildProcess> scheduler_;
    static inline std::string log_;

    static std::vector<std::string> packages() {
        if (Pc::SERVER) return {"mojitan-data", "mojitan-server"};
        if (Pc::TEACHER) return {"mojitan-data", "mojitan", "mojitan-teacher"};
        return {"mojitan-data", "mojitan"};
    }

    static void SetUpTestSuite() {
        if (::geteuid() != 0) {
            skipReason_ = "needs root (debootstrap, chroot, mount)";
            return;
        }
        if (run("command -v debootstrap").second != 0) {
            skipReason_ = "debootstrap is not installed (make setup)";
            return;
        }
        for (const std::string& package : packages()) {
            const fs::path deb = packageFile(BUILD / "packages", package);
            if (deb.empty()) {
                setUpFailure_ = "no " + package + " in " + (BUILD / "packages").string() + ": run `make package` first";
                return;
            }
            debs_.push_back(deb);
        }
        root_ = BUILD / "install-test" / Pc::NAME / "root";
        const auto [upOutput, upStatus] = run(quoted(CLEAN_ROOT_SCRIPT) + " up " + quoted(root_));
        if (upStatus != 0) {
            setUpFailure_ = "no clean root:\n" + upOutput;
            return;
        }
        filesBefore_ = filesOfRoot();
        packagesBefore_ = installedPackages();
        fs::create_directories(root_ / "root/packages");
        for (const fs::path& deb : debs_) fs::copy_file(deb, root_ / "root/packages" / deb.filename());
        if (!readme(std::string(Pc::NAME) + "-install", PACKAGE_FOLDER)) return;
        if (Pc::TEACHER && !setUpPrinter()) return;
    }

    // Runs the README's block in the root; false (and the set-up failure) when it fails.
    static bool readme(const std::string& block, const std::string& folder, const std::string& script = {}) {
        const std::string commands = script.empty() ? readmeBlock(block) : script;
        if (commands.empty()) {
            setUpFailure_ = "the README has no block " + block;
            return false;
        }
        const auto [output, status] = runReadme(commands, folder);
        log_ += "--- " + block + "\n" + output;
        if (status != 0) setUpFailure_ = "the README's " + block + " failed:\n" + output;
        return status == 0;
    }

    static std::pair<std::string, int> runReadme(const std::string& commands, const std::string& folder) {
        return run(quoted(CLEAN_ROOT_SCRIPT) + " run " + quoted(root_) + " " + folder + " " + shellQuoted(commands));
    }

    // The README's printer steps. The scheduler is started as the PC's init system starts it,
    // on its socket only (the ports of this machine are not the root's). The school's printer
    // is the README's PPD form of the queue, on a local file device with the generic PDF PPD.
    static bool setUpPrinter() {
        if (!readme("teacher-printer-packages", "/")) return false;
        std::string conf = readFile(root_ / "etc/cups/cupsd.conf"), kept;
        std::istringstream lines(conf);
        for (std::string line; std::getline(lines, line);)
            if (!(line.rfind("Listen ", 0) == 0 && line.find(":631") != std::string::npos)) kept += line + "\n";
        std::ofstream(root_ / "etc/cups/cupsd.conf") << kept;
        std::ofstream(root_ / "etc/cups/cups-files.conf", std::ios::app) << "FileDevice Yes\n";
        scheduler_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"chroot", root_.string(), "/usr/sbin/cupsd", "-f"}, std::vector<std::string>{},
            false);
        for (int i = 0; i < 100 && !fs::exists(root_ / "run/cups/cups.sock"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string queue;
        std::istringstream block(readmeBlock("teacher-printer-queue"));
        for (std::string line; std::getline(block, line);) {
            if (line.find("-m everywhere") != std::string::npos) continue;  // no IPP printer here
            if (line.rfind("# lpadmin", 0) == 0) {
                line.erase(0, 2);
                for (const auto& [from, to] : {std::pair<std::string, std::string>{"socket://PRINTER", std::string("file://") + PRINTED},
                                               {"/path/to/printer.ppd", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"}}) {
                    const auto at = line.find(from);
                    if (at == std::string::npos) {
                        setUpFailure_ = "the README's PPD queue line lacks " + from + ": " + line;
                        return false;
                    }
                    line.replace(at, from.size(), to);
                }
            }
            if (!line.empty() && line[0] != '#') queue += line + "\n";
        }
        if (!readme("teacher-printer-queue", "/", queue)) return false;
        if (!readme("teacher-printer-default", "/")) return false;
        if (!waitForPrinted("%PDF")) {
            setUpFailure_ = "no test page from the queue:\n" + readFile(root_ / "var/log/cups/error_log");
            return false;
        }
        return true;
    }

    // Waits until the queue's output exists and holds `text` (pdftotext of it, or its bytes).
    static bool waitForPrinted(const std::string& text) {
        const fs::path printed = root_ / fs::path(PRINTED).relative_path();
        for (int i = 0; i < 300; ++i) {
            if (fs::exists(printed) && fs::file_size(printed) > 0) {
                const std::string bytes = readFile(printed);
                if (bytes.find(text) != std::string::npos) return true;
                if (run("pdftotext -layout " + quoted(printed) + " -").first.find(text) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // <folder>/<package>_<version>_<architecture>.deb
    static fs::path packageFile(const fs::path& folder, const std::string& package) {
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(folder, missing)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(package + "_", 0) == 0 && entry.path().extension() == ".deb") return entry.path();
        }
        return {};
    }

    static void TearDownTestSuite() {
        scheduler_.reset();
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

    // The packages dpkg has installed in the root.
    static std::set<std::string> installedPackages() {
        std::set<std::string> installed;
        std::istringstream lines(
            run("chroot " + quoted(root_) + " dpkg-query -W -f='${Package} ${db:Status-Abbrev}\\n'").first);
        for (std::string name, status; lines >> name >> status;)
            if (status == "ii") installed.insert(name);
        return installed;
    }

    // The installed launcher in the root with the given environment: from a script (no
    // terminal, nothing else), or as the desktop menu starts it (its entry's Exec line).
    static std::unique_ptr<ChildProcess> startInRoot(const std::string& program, const std::vector<std::string>& env,
                                                     bool fromMenu) {
        std::vector<std::string> argv{"chroot", root_.string(), "/usr/bin/env", "-i",
                                      "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root"};
        bool lang = false;
        for (const std::string& e : env) lang = lang || e.rfind("LANG", 0) == 0;
        if (!lang) argv.push_back("LANG=C.UTF-8");
        for (const std::string& e : env)
            if (e != "LANG=") argv.push_back(e);
        if (fromMenu) {
            const std::string entry = readFile(root_ / "usr/share/applications" / (program + ".desktop"));
            const auto at = entry.find("\nExec=");
            std::istringstream exec(entry.substr(at + 6, entry.find('\n', at + 1) - at - 6));
            for (std::string word; exec >> word;) argv.push_back(word);
        } else {
            argv.push_back("/usr/bin/" + program);
        }
        return std::make_unique<ChildProcess>(argv, std::vector<std::string>{}, false);
    }

    // A file that cannot be opened gives an empty string, so the caller's comparison fails instead
    // of an exception being thrown. Stream buffer iterators keep white space and zero bytes, which
    // the program files and the 5-byte record need.
    static std::string readFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    static std::string logOf(const std::string& program) {
        return readFile(root_ / "root/.local/state/mojitan" / (program + ".log"));
    }

    void clickAt(const XvfbServer& xvfb, Window window, int px, int py) {
        ASSERT_EQ(testing::runCommand({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(px),
                                       std::to_string(py), "mousedown", "1", "sleep", "0.12", "mouseup", "1", "sleep",
                                       "0.3"},
                                      {"DISPLAY=" + xvfb.display()}, PATIENCE),
                  0);
    }

    // The pupil's 手動検査 on drive Q as PC 5 in the installed program: the first kanji of
    // the first category traced stroke by stroke; the record it saved.
    void testTheFirstKanji(const XvfbServer& xvfb, XConnection& x, const fs::path& share) {
        auto pupil = startInRoot("mojitan", {"DISPLAY=" + xvfb.display()}, true);
        const auto window = x.findWindowOf(pupil->pid(), PATIENCE);
        ASSERT_TRUE(window);
        const std::string id = std::to_string(*window);
        ASSERT_TRUE(x.waitForPixel(*window, 5, 590, rgbOf(2), PATIENCE)) << "the opening screen";
        clickAt(xvfb, *window, 300, 250);  // skips the typing
        ASSERT_TRUE(x.waitForPixel(*window, 105, 580, rgbOf(10), Seconds(5)));
        clickAt(xvfb, *window, 500, 450);  // 手動: preset, so straight to the categories
        ASSERT_TRUE(x.waitForPixel(*window, 102, 152, rgbOf(3), Seconds(5))) << "the category screen";
        clickAt(xvfb, *window, 250, 175);
        ASSERT_TRUE(x.waitForPixel(*window, 601, 131, rgbOf(10), Seconds(5))) << "the main screen";
        clickAt(xvfb, *window, 615, 178);
        ASSERT_TRUE(x.waitForPixel(*window, 522, 52, rgbOf(5), Seconds(5))) << "the 読み button";
        clickAt(xvfb, *window, 545, 65);
        ASSERT_TRUE(x.waitForPixel(*window, 522, 52, rgbOf(2), Seconds(5))) << "the 読み button erased";
        const auto [kanji, strokes] = firstKanjiIn(root_ / "usr/share/mojitan");
        for (int s = 1; s <= strokes.strokeCount; ++s) {
            const StrokePoint a = strokes.points[s][1], b = strokes.endPoints[s];
            std::vector<std::string> drag{"xdotool", "mousemove", "--window", id, std::to_string(std::lround(a.x)),
                                          std::to_string(std::lround(a.y)), "sleep", "0.05", "mousedown", "1", "sleep", "0.1"};
            for (int k = 1; k <= 4; ++k)
                drag.insert(drag.end(), {"mousemove", "--window", id, std::to_string(std::lround(a.x + (b.x - a.x) * k / 4)),
                                         std::to_string(std::lround(a.y + (b.y - a.y) * k / 4)), "sleep", "0.03"});
            drag.insert(drag.end(), {"mouseup", "1", "sleep", "0.05", "mousemove", "--window", id,
                                     std::to_string(std::lround(b.x) + 1), std::to_string(std::lround(b.y)), "sleep", "0.2"});
            ASSERT_EQ(testing::runCommand(drag, {"DISPLAY=" + xvfb.display()}, PATIENCE), 0);
        }
        const fs::path record = share / "mjtn" / "5.dat";
        for (int i = 0; i < 100 && !(fs::exists(record) && fs::file_size(record) == 5); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fs::exists(record)) << "no record of PC 5 on the share";
        EXPECT_EQ(readFile(record), std::string({0, 0, 0, kanji[kanji.size() - 2], kanji[kanji.size() - 1]}));
        x.sendDeleteWindow(*window);
        EXPECT_EQ(pupil->waitForExit(PATIENCE), std::optional<int>(0));
    }
};

using PupilsPc = RolledOut<PupilPc>;
using TeachersPc = RolledOut<TeacherPc>;
using ClassServer = RolledOut<ServerPc>;

template <class Fixture>
void expectInstalledAsTheReadmeSays(Fixture&, bool teacher) {
    const auto installed = Fixture::installedPackages();
    for (const std::string& package : Fixture::packages()) EXPECT_EQ(installed.count(package), 1u) << package;
    EXPECT_EQ(installed.count("mojitan-teacher"), teacher ? 1u : 0u);
    std::size_t added = 0;
    for (const std::string& package : installed) added += Fixture::packagesBefore_.count(package) == 0;
    std::printf("%s's PC: %zu packages added to the minimal root\n", teacher ? "the teacher" : "a pupil", added);
    const auto [conffiles, ok] = run("chroot " + quoted(Fixture::root_) + " dpkg-query -W -f='${Conffiles}' mojitan");
    EXPECT_NE(conffiles.find("/etc/mojitan/mojitan.conf"), std::string::npos) << conffiles;
    EXPECT_TRUE(fs::exists(Fixture::root_ / "usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf"));
    for (const char* tool : {"usr/bin/cmake", "usr/bin/g++", "usr/bin/npm", "usr/sbin/smbd"})
        EXPECT_FALSE(fs::exists(Fixture::root_ / tool)) << tool;
    // The print scheduler only on the teacher's PC, and no network discovery anywhere.
    EXPECT_EQ(installed.count("cups-daemon"), teacher ? 1u : 0u);
    for (const char* discovery : {"avahi-daemon", "cups-browsed"}) EXPECT_EQ(installed.count(discovery), 0u) << discovery;
}

TEST_F(PupilsPc, HasWhatTheReadmeSays) { expectInstalledAsTheReadmeSays(*this, false); }
TEST_F(TeachersPc, HasWhatTheReadmeSays) { expectInstalledAsTheReadmeSays(*this, true); }

TEST_F(TeachersPc, TheInstalledProgramsAreStrippedAndNameNoPathOfTheBuildMachine) {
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
        const std::string bytes = readFile(file);
        EXPECT_EQ(bytes.find(MOJITAN_SOURCE_DIR), std::string::npos) << "the source folder is named";
        EXPECT_EQ(bytes.find(MOJITAN_BINARY_DIR), std::string::npos) << "the build folder is named";
        EXPECT_NE(bytes.find(sourceFile), std::string::npos) << "failure texts name the source file";
    }
}

TEST_F(TeachersPc, EachLauncherOpensItsWindowAndStartedFromTheMenuKeepsALog) {
    XvfbServer xvfb;
    XConnection x(xvfb.display());
    struct Case {
        std::string program, caption;
        int x, y;
        unsigned long colour;  // a pixel of the first frame
    };
    for (const Case& c : {Case{"mojitan", "Mojitan　児童用", 5, 590, rgbOf(2)},
                          Case{"mojitan-teacher", "Mojitan　先生用", 5, 5, 0x008080},
                          Case{"mojitan-print", "Mojitan　プリント", 150, 230, 0x0000FF}}) {
        SCOPED_TRACE(c.program);
        auto program = startInRoot(c.program, {"DISPLAY=" + xvfb.display()}, true);
        const auto window = x.findWindowOf(program->pid(), PATIENCE);
        ASSERT_TRUE(window) << "no window";
        EXPECT_EQ(x.utf8Caption(*window), c.caption);
        EXPECT_EQ(x.clientSize(*window), (std::pair<int, int>{800, 600}));
        EXPECT_TRUE(x.waitForPixel(*window, c.x, c.y, c.colour, PATIENCE));
        // A moment for the first frame to be complete (the opening text is typed).
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        writeWindowPng(x, *window, BUILD / "snapshots" / ("installed-" + c.program + ".png"));
        x.sendDeleteWindow(*window);
        EXPECT_EQ(program->waitForExit(PATIENCE), std::optional<int>(0));
        EXPECT_NE(logOf(c.program).find(c.program + " started"), std::string::npos) << logOf(c.program);
    }
}

// From a script (no terminal, stderr to a file) the command-line tools say what they do there,
// and keep no log.
TEST_F(TeachersPc, TheToolsStartedFromAScriptWriteToItsStderr) {
    struct Case {
        std::string command, expected;
        int status;
    };
    for (const Case& c : {Case{"mojitan-print --category nowhere", "usage: mojitan-print", 2},
                          Case{"mojitan-print --no-such-option", "usage: mojitan-print", 2},
                          Case{"mojitan-report --drive", "usage: mojitan-report", 2}}) {
        SCOPED_TRACE(c.command);
        fs::remove_all(root_ / "root/.local/state/mojitan");
        const auto [output, status] =
            runReadme("status=0; " + c.command + " 2>/tmp/err.txt || status=$?; echo status=$status", "/root");
        const std::string err = readFile(root_ / "tmp/err.txt");
        EXPECT_NE(output.find("status=" + std::to_string(c.status)), std::string::npos) << output << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(root_ / "root/.local/state/mojitan")) << "no log file";
    }
}

TEST_F(PupilsPc, WithoutADisplayTheProgramFailsClearlyInItsLogFromTheMenuAndOnStderrFromAScript) {
    auto fromMenu = startInRoot("mojitan", {}, true);
    EXPECT_EQ(fromMenu->waitForExit(PATIENCE), std::optional<int>(1));
    EXPECT_NE(logOf("mojitan").find("mojitan: no display to open the window on"), std::string::npos) << logOf("mojitan");
    const auto [output, status] = runReadme("status=0; mojitan 2>/tmp/err.txt || status=$?; echo status=$status", "/root");
    EXPECT_NE(output.find("status=1"), std::string::npos) << output;
    EXPECT_NE(readFile(root_ / "tmp/err.txt").find("no display to open the window on"), std::string::npos);
}

// The box in a UTF-8 locale and with LANG unset: the same text, so as much ink.
TEST_F(PupilsPc, ACurriculumThatCannotBeReadIsShownInAMessageBoxInAnyLocale) {
    std::vector<long> ink;
    for (const std::string& lang : {"LANG=C.UTF-8", "LANG="}) {
        SCOPED_TRACE(lang);
        XvfbServer xvfb;
        XConnection x(xvfb.display());
        auto program =
            startInRoot("mojitan", {"DISPLAY=" + xvfb.display(), "MOJITAN_CURRICULUM=/nowhere", lang}, true);
        // SDL's message box: a top-level window titled with the program's caption.
        const std::optional<Window> box = x.findWindowNamed("Mojitan　児童用", PATIENCE);
        ASSERT_TRUE(box) << "no message box";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        writeWindowPng(x, *box, BUILD / "snapshots" / ("installed-mojitan-message-box" + std::string(lang == "LANG=" ? "-no-locale" : "") + ".png"));
        const auto [width, height] = x.clientSize(*box);
        long dark = 0;
        x.countPixels(*box, 0, 0, width, height, [&dark](unsigned long p) {
            dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200;
            return false;
        });
        ink.push_back(dark);
        EXPECT_FALSE(program->waitForExit(Seconds(0))) << "the program waits until the box is dismissed";
        x.sendDeleteWindow(*box);
        EXPECT_EQ(program->waitForExit(PATIENCE), std::optional<int>(1));
        EXPECT_NE(logOf("mojitan").find("mojitan: the curriculum folder /nowhere cannot be opened: No such file or directory"),
                  std::string::npos)
            << logOf("mojitan");
    }
    ASSERT_EQ(ink.size(), 2u);
    EXPECT_GT(ink[0], 500);
    EXPECT_NEAR(double(ink[1]), double(ink[0]), ink[0] * 0.02) << "the Japanese lines are drawn without a locale too";
}

TEST_F(PupilsPc, AManualTestSaveLandsOnTheMountedShare) {
    const fs::path share = BUILD / "install-test" / "pupil-share";
    fs::remove_all(share);
    fs::create_directories(share);
    fs::create_directories(root_ / "mnt/q");
    ASSERT_EQ(run("mount --bind " + quoted(share) + " " + quoted(root_ / "mnt/q")).second, 0);
    std::ofstream(root_ / "etc/mojitan/mojitan.conf", std::ios::app) << "drive = Q\npc = 5\n";
    XvfbServer xvfb;
    XConnection x(xvfb.display());
    testTheFirstKanji(xvfb, x, share);
    EXPECT_EQ(run("umount " + quoted(root_ / "mnt/q")).second, 0);
}

TEST_F(TeachersPc, AManualTestSaveShowsInTheTeachersTableWhichPrintsOnTheSchoolsPrinter) {
    const fs::path share = BUILD / "install-test" / "teacher-share";
    fs::remove_all(share);
    fs::create_directories(share);
    fs::create_directories(root_ / "mnt/q");
    ASSERT_EQ(run("mount --bind " + quoted(share) + " " + quoted(root_ / "mnt/q")).second, 0);
    std::ofstream(root_ / "etc/mojitan/mojitan.conf", std::ios::app) << "drive = Q\npc = 5\n";
    XvfbServer xvfb;
    XConnection x(xvfb.display());
    testTheFirstKanji(xvfb, x, share);
    ASSERT_FALSE(HasFatalFailure());

    // The teacher's table of that kanji on drive Q: PC 5's column holds a result (dark
    // blue), PC 6's none (light grey).
    auto teacher = startInRoot("mojitan-teacher", {"DISPLAY=" + xvfb.display()}, true);
    const auto teacherWindow = x.findWindowOf(teacher->pid(), PATIENCE);
    ASSERT_TRUE(teacherWindow);
    // The drive is this PC's preset (drive = Q above): no drive screen, the category screen first.
    ASSERT_TRUE(x.waitForPixel(*teacherWindow, 150, 230, 0x0000FF, PATIENCE)) << "the category screen";
    clickAt(xvfb, *teacherWindow, 250, 175);
    ASSERT_TRUE(x.waitForPixel(*teacherWindow, 390, 515, 0x008000, PATIENCE)) << "the kanji screen";
    clickAt(xvfb, *teacherWindow, 302 + 12, 105 + 12);  // the first kanji
    ASSERT_TRUE(x.waitForPixel(*teacherWindow, 600, 20, 0x008000, PATIENCE)) << "the table";
    ASSERT_TRUE(x.waitForPixel(*teacherWindow, 13 + 18 * 40 + 8, 300, 0xC0C0C0, PATIENCE)) << "the pass is through";
    EXPECT_TRUE(x.waitForPixel(*teacherWindow, 13 + 18 * 5 + 8, 300, 0x000080, PATIENCE)) << "PC 5's result";
    EXPECT_EQ(x.pixel(*teacherWindow, 13 + 18 * 6 + 8, 300), 0xC0C0C0UL) << "PC 6 without result";
    writeWindowPng(x, *teacherWindow, BUILD / "snapshots" / "installed-teacher-table.png");
    // 印刷: the page goes to the default queue the README set up.
    clickAt(xvfb, *teacherWindow, 760, 15);
    EXPECT_TRUE(waitForPrinted("5番 O")) << run("pdftotext -layout " + quoted(root_ / fs::path(PRINTED).relative_path()) + " -").first
                                        << logOf("mojitan-teacher");
    x.sendDeleteWindow(*teacherWindow);
    EXPECT_EQ(teacher->waitForExit(PATIENCE), std::optional<int>(0));
    EXPECT_EQ(run("umount " + quoted(root_ / "mnt/q")).second, 0);
}

// A newer version of the packages whose settings file differs from the installed one, in a
// folder of their own: the version and the dependency on mojitan-data raised, a line added to
// the settings file.
template <class Fixture>
fs::path newerPackages() {
    const fs::path folder = Fixture::root_ / "root/packages-newer";
    fs::create_directories(folder);
    for (const fs::path& deb : Fixture::debs_) {
        const fs::path tree = Fixture::root_ / "tmp/repack";
        fs::remove_all(tree);
        if (run("dpkg-deb -R " + quoted(deb) + " " + quoted(tree)).second != 0) return {};
        const fs::path control = tree / "DEBIAN/control";
        std::string text = Fixture::readFile(control), version;
        const auto at = text.find("\nVersion: ") + 10;
        version = text.substr(at, text.find('\n', at) - at);
        std::string raised = text;
        for (const std::string& field : {"\nVersion: " + version + "\n", "(= " + version + ")"}) {
            const auto found = raised.find(field);
            if (found != std::string::npos) raised.insert(found + field.find(version) + version.size(), "+1");
        }
        std::ofstream(control) << raised;
        if (fs::exists(tree / "etc/mojitan/mojitan.conf"))
            std::ofstream(tree / "etc/mojitan/mojitan.conf", std::ios::app) << "# (a comment of the newer version)\n";
        const auto md5 = tree / "DEBIAN/md5sums";
        if (fs::exists(md5)) fs::remove(md5);  // dpkg needs none; the changed file would not match
        if (run("dpkg-deb -Zxz -b " + quoted(tree) + " " + quoted(folder)).second != 0) return {};
        fs::remove_all(tree);
    }
    return folder;
}

template <class Fixture>
void expectTheUnattendedUpgradeKeepsTheChangedSettings(Fixture&, const std::string& block) {
    const fs::path folder = newerPackages<Fixture>();
    ASSERT_FALSE(folder.empty());
    const fs::path conf = Fixture::root_ / "etc/mojitan/mojitan.conf";
    std::ofstream(conf, std::ios::app) << "# changed by the administrator\n";
    const std::string changed = Fixture::readFile(conf);
    const auto [output, status] =
        Fixture::runReadme(readmeBlock(block), "/" + fs::relative(folder, Fixture::root_).string());
    ASSERT_EQ(status, 0) << output;
    const auto [versions, ok] = run("chroot " + quoted(Fixture::root_) + " dpkg-query -W -f='${Version}\\n' mojitan");
    EXPECT_NE(versions.find("+1"), std::string::npos) << versions;
    EXPECT_EQ(Fixture::readFile(conf), changed) << "the changed settings file is kept";
    EXPECT_TRUE(fs::exists(Fixture::root_ / "etc/mojitan/mojitan.conf.dpkg-dist")) << "the new default beside it";
    fs::remove_all(folder);
}

TEST_F(PupilsPc, TheUnattendedUpgradeKeepsTheChangedSettingsFile) {
    expectTheUnattendedUpgradeKeepsTheChangedSettings(*this, "pupil-upgrade");
}
TEST_F(TeachersPc, TheUnattendedUpgradeKeepsTheChangedSettingsFile) {
    expectTheUnattendedUpgradeKeepsTheChangedSettings(*this, "teacher-upgrade");
}

// Last: the README's removal leaves the root as it was before the packages, apt's own records
// aside: none of the packages' files, none of the packages they brought (on the teacher's PC
// after the README's removal of the print scheduler too).
template <class Fixture>
void expectNothingLeft(Fixture&, const std::vector<std::string>& blocks) {
    for (const std::string& block : blocks) {
        if (block == "teacher-printer-remove") Fixture::scheduler_.reset();  // as the package's removal stops it
        const auto [output, status] = Fixture::runReadme(readmeBlock(block), "/");
        ASSERT_EQ(status, 0) << block << ":\n" << output;
        if (block == "pupil-remove" || block == "teacher-remove") {
            EXPECT_TRUE(fs::exists(Fixture::root_ / "etc/mojitan/mojitan.conf")) << "a removal keeps the settings";
            EXPECT_FALSE(fs::exists(Fixture::root_ / "usr/libexec/mojitan"));
        }
    }
    // apt never removes a package of priority required on its own (one of every Debian
    // system, such as sensible-utils); any other that came with the packages must be gone.
    for (const std::string& package : Fixture::installedPackages()) {
        if (Fixture::packagesBefore_.count(package) != 0) continue;
        const auto [priority, ok] =
            run("chroot " + quoted(Fixture::root_) + " dpkg-query -W -f='${Priority}' " + package);
        if (priority != "required") ADD_FAILURE() << "left installed: " << package << " (" << priority << ")";
    }
    const auto [listed, ignored] =
        run("chroot " + quoted(Fixture::root_) + " dpkg-query -W -f='${Package} ${Status}\\n' 'mojitan*'");
    for (const std::string& package : Fixture::packages())
        EXPECT_EQ(listed.find(package + " install"), std::string::npos) << listed;
    std::set<std::string> packaged;
    for (const fs::path& deb : Fixture::debs_) {
        std::istringstream paths(run("dpkg-deb --fsys-tarfile " + quoted(deb) + " | tar -t").first);
        for (std::string line; std::getline(paths, line);) {
            if (line.rfind("./", 0) == 0) line.erase(0, 1);
            while (line.size() > 1 && line.back() == '/') line.pop_back();
            packaged.insert(line);
        }
    }
    for (const std::string& file : Fixture::filesOfRoot())
        if (Fixture::filesBefore_.count(file) == 0 && packaged.count(file) != 0) ADD_FAILURE() << "left behind: " << file;
    EXPECT_FALSE(fs::exists(Fixture::root_ / "etc/mojitan")) << "the conffile and its folder go with purge";
    EXPECT_FALSE(fs::exists(Fixture::root_ / "usr/share/mojitan"));
}

// A free TCP port of this machine's loopback (the root shares its network).
int freePort() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(sock);
    return ntohs(address.sin_port);
}

TEST_F(ClassServer, TheServiceIsItsOwnAccountOnTheShareOnly) {
    const auto [account, found] = run("chroot " + quoted(root_) + " getent passwd mojitan-server");
    EXPECT_EQ(found, 0) << account;
    EXPECT_NE(account.find("/nonexistent:/usr/sbin/nologin"), std::string::npos) << account;
    const std::string unit = readFile(root_ / "lib/systemd/system/mojitan-server.service");
    for (const char* line : {"User=mojitan-server", "ProtectSystem=strict", "ReadWritePaths=-/srv/mojitan",
                             "Restart=on-failure", "ExecStart=/usr/sbin/mojitan-server --config /etc/mojitan/server.conf"})
        EXPECT_NE(unit.find(line), std::string::npos) << line;
    EXPECT_TRUE(fs::is_symlink(root_ / "etc/systemd/system/multi-user.target.wants/mojitan-server.service")) << "enabled";
    const auto [conffiles, ok] = run("chroot " + quoted(root_) + " dpkg-query -W -f='${Conffiles}' mojitan-server");
    EXPECT_NE(conffiles.find("/etc/mojitan/server.conf"), std::string::npos) << conffiles;
    // The keys made at install: class Q's two, readable by root and the server's group only.
    const auto [mode, statOk] = run("stat -c '%a %U' " + quoted(root_ / "etc/mojitan/server-keys.conf"));
    EXPECT_EQ(mode, "640 root\n");
    const auto [group, groupOk] = run("chroot " + quoted(root_) + " stat -c %G /etc/mojitan/server-keys.conf");
    EXPECT_EQ(group, "mojitan-server\n");
    for (const char* tool : {"usr/bin/cmake", "usr/bin/g++", "usr/sbin/smbd", "usr/libexec/mojitan/mojitan"})
        EXPECT_FALSE(fs::exists(root_ / tool)) << tool;
}

// A name of the curriculum as a request names it: every byte outside ASCII percent-encoded.
std::string percentEncoded(const std::string& utf8) {
    std::string encoded;
    for (unsigned char c : utf8) {
        if (c < 0x80 && c != '%' && c != ' ') {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    return encoded;
}

TEST_F(ClassServer, StartedAsItsUnitItServesTheInstalledPagesAndTheNativeTeacherReadsItsSaves) {
    ASSERT_TRUE(readme("server-share", "/"));
    // The settings file as an administrator changes it: a port of its own here.
    const int port = freePort();
    const fs::path conf = root_ / "etc/mojitan/server.conf";
    std::string settings = readFile(conf);
    const auto at = settings.find("\nport = 8080\n");
    ASSERT_NE(at, std::string::npos);
    settings.replace(at, 13, "\nport = " + std::to_string(port) + "\n");
    std::ofstream(conf) << settings;

    // Started as its unit starts it: its account, its settings file.
    ChildProcess server(std::vector<std::string>{"chroot", root_.string(), "setpriv", "--reuid=mojitan-server",
                                                 "--regid=mojitan-server", "--init-groups", "/usr/sbin/mojitan-server",
                                                 "--config", "/etc/mojitan/server.conf"},
                        std::vector<std::string>{}, false);
    const auto [links, linksOk] = run("chroot " + quoted(root_) + " /usr/sbin/mojitan-server --links q");
    ASSERT_EQ(linksOk, 0) << links;
    std::istringstream lines(links);
    std::string pupilLink, teacherLink;
    std::getline(lines, pupilLink);
    std::getline(lines, teacherLink);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(pupilLink.rfind(base + "/pupil.html#class=q&key=", 0), 0u) << links;
    ASSERT_EQ(teacherLink.rfind(base + "/teacher.html#class=q&key=", 0), 0u) << links;
    const std::string pupilKey = pupilLink.substr(pupilLink.find("key=") + 4);
    const std::string teacherKey = teacherLink.substr(teacherLink.find("key=") + 4);

    const auto [kanji, strokes] = firstKanjiIn(root_ / "usr/share/mojitan");
    ResultRecord record;
    record.setMistaken(1);
    record.setKanji(kanji);
    httplib::Client client("127.0.0.1", port);
    const httplib::Headers asPupil{{"Authorization", "Bearer " + pupilKey}};
    const httplib::Headers asTeacher{{"Authorization", "Bearer " + teacherKey}};
    for (int i = 0; i < 100 && !client.Get("/api/v1/classes/q/status", asPupil); ++i)  // until it listens
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // The pages from the package's copy of the web build: the page the pupil's link names,
    // the program's wasm compressed for a browser that takes gzip, the curriculum from
    // mojitan-data's folder.
    const fs::path web = root_ / "usr/share/mojitan-server/web";
    const std::string pupilPage = pupilLink.substr(base.size(), pupilLink.find('#') - base.size());
    auto page = client.Get(pupilPage.c_str());
    ASSERT_TRUE(page) << "the server does not answer";
    EXPECT_EQ(page->status, 200) << pupilPage;
    EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u) << page->get_header_value("Content-Type");
    EXPECT_EQ(page->body, readFile(web / "pupil.html"));
    client.set_decompress(false);
    auto wasm = client.Get("/mojitan.wasm", httplib::Headers{{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->status, 200);
    EXPECT_EQ(wasm->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(wasm->body, readFile(web / "mojitan.wasm.gz"));
    const std::string list = "1年生.txt";
    auto curriculum = client.Get(("/curriculum/" + percentEncoded(list)).c_str());
    ASSERT_TRUE(curriculum);
    EXPECT_EQ(curriculum->status, 200);
    EXPECT_EQ(curriculum->body, readFile(root_ / "usr/share/mojitan" / pathFromUtf8(list)));

    auto saved = client.Put("/api/v1/classes/q/records/7", asPupil, record.bytes(), "application/octet-stream");
    ASSERT_TRUE(saved) << "the server does not answer";
    ASSERT_EQ(saved->status, 204) << saved->body;
    // The native teacher program's reader on the share's folder.
    setDriveRoot(root_ / "srv/mojitan");
    const std::optional<ResultRecord> read = readResultRecord("Q", "7");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes(), record.bytes());
    const auto [owner, ownerOk] = run("chroot " + quoted(root_) + " stat -c %U /srv/mojitan/q/mjtn/7.dat");
    EXPECT_EQ(owner, "mojitan-server\n");
    // The teacher's key reads the table; the pupil's does not.
    auto table = client.Get("/api/v1/classes/q/records", asTeacher);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->status, 200);
    EXPECT_EQ(table->body.substr(6 * 6, 6), "\x05" + record.bytes());
    EXPECT_EQ(client.Get("/api/v1/classes/q/records", asPupil)->status, 403);
}

TEST_F(ClassServer, ThePurgeLeavesNothingOfThePackages) { expectNothingLeft(*this, {"server-purge"}); }

TEST_F(PupilsPc, ThePurgeAndAutoremoveLeaveNothingOfThePackages) {
    expectNothingLeft(*this, {"pupil-purge"});
}
TEST_F(TeachersPc, TheRemovalAutoremoveAndPurgeLeaveNothingOfThePackages) {
    expectNothingLeft(*this, {"teacher-remove", "purge-after-remove", "teacher-printer-remove"});
}

} // namespace
} // namespace mojitan
