// The Windows set-up (mojitan-setup-<version>.exe of the Windows build) under wine, each test in
// a wine prefix of its own made fresh: a silent installation of both parts with the PC's
// drive and number, its files, shortcuts, settings and Apps & features entry, the pupil's
// program started from its shortcut, an upgrade from an older set-up that keeps a changed
// settings file, removal with and without /PURGE, and the exit codes of bad command lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shared/screen/surface.h"
#include "tests/window/x_session.h"

namespace mojitan {
namespace {

namespace fs = std::filesystem;
using testing::Seconds;

constexpr Seconds PATIENCE(120);
const std::string UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mojitan";
const std::string QUIET_UNINSTALL = "\"C:\\Program Files\\Mojitan\\uninstall.exe\" /S _?=C:\\Program Files\\Mojitan";

fs::path windowsBuild() { return fs::path(MOJITAN_WINDOWS_BUILD); }
fs::path layout() { return windowsBuild() / "Mojitan"; }
fs::path installer() { return windowsBuild() / ("mojitan-setup-" + std::string(MOJITAN_VERSION) + ".exe"); }
fs::path sourceDir() { return fs::path(MOJITAN_SOURCE_DIR); }

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Every file below a folder, as paths relative to it (UTF-8), with their bytes' sizes.
std::map<std::string, std::uintmax_t> filesBelow(const fs::path& folder) {
    std::map<std::string, std::uintmax_t> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = entry.file_size();
    return files;
}

// UTF-16LE (the registry export) to UTF-8, enough for the texts the set-up writes.
std::string utf8FromUtf16le(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned code = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (code == 0xFEFF) continue;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::string utf16le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// A PC of the room: a fresh wine prefix of the test's own.
class WinePc {
public:
    explicit WinePc(const std::string& name) : folder_(fs::path(MOJITAN_BINARY_DIR) / ("wine-installer-" + name)) {
        status_ = testing::runCommand({"bash", wineEnv(), folder_.string(), "fresh"}, {}, Seconds(180));
    }
    ~WinePc() { stop(); }
    bool ready() const { return status_ == 0; }
    void stop() const { testing::runCommand({"bash", wineEnv(), folder_.string(), "stop"}, {}, Seconds(30)); }

    const fs::path& folder() const { return folder_; }
    fs::path c() const { return folder_ / "prefix" / "drive_c"; }
    fs::path programFolder() const { return c() / "Program Files" / "Mojitan"; }
    fs::path menuFolder() const { return c() / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "もじたん"; }
    fs::path settingsFile() const { return c() / "ProgramData" / "Mojitan" / "mojitan.conf"; }

    // A Windows program (a path of this machine, or of the PC's C:) with its arguments: its exit code.
    int run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) const {
        std::vector<std::string> command{MOJITAN_WINE_RUN, folder_.string()};
        command.insert(command.end(), argv.begin(), argv.end());
        return testing::runCommand(command, env, PATIENCE);
    }
    // Command lines as a deployment tool runs them, from a batch file of the PC.
    int runBatch(const std::string& lines) const {
        writeBytes(c() / "run.cmd", "@echo off\r\n" + lines + "\r\nexit /b %errorlevel%\r\n");
        return run({"cmd", "/c", "C:\\run.cmd"});
    }
    int uninstall(const std::string& options = "") const {
        const int code = runBatch(options.empty() ? QUIET_UNINSTALL
                                                  : replaced(QUIET_UNINSTALL, " /S ", " /S " + options + " "));
        // The uninstaller's own file goes a moment after the program that waited has ended, and
        // then the folder if nothing else is in it.
        const auto removalPending = [this] {
            std::error_code ignored;
            return fs::exists(programFolder() / "uninstall.exe", ignored) ||
                   (fs::is_directory(programFolder(), ignored) && fs::is_empty(programFolder(), ignored));
        };
        for (int i = 0; i < 50 && removalPending(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return code;
    }
    // The Apps & features entry as `reg export` writes it, "" when there is none.
    std::string uninstallEntry() const {
        fs::remove(c() / "entry.reg");
        if (run({"reg", "export", UNINSTALL_KEY, "C:\\entry.reg", "/y"}) != 0) return "";
        return utf8FromUtf16le(fileBytes(c() / "entry.reg"));
    }

private:
    static std::string wineEnv() { return (sourceDir() / "setup" / "windows" / "wine_env.sh").string(); }
    fs::path folder_;
    int status_ = -1;
};

class WineInstaller : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(installer())) {
            const char* required = std::getenv("MOJITAN_REQUIRE_WINDOWS");
            if (required != nullptr && std::string(required) == "1")
                FAIL() << "no set-up " << installer() << " (make windows-installer)";
            GTEST_SKIP() << "no set-up " << installer() << " (make windows-installer)";
        }
    }
    // The template as the set-up writes it with these lines changed.
    static std::string settingsWith(const std::vector<std::pair<std::string, std::string>>& lines) {
        std::string text = fileBytes(sourceDir() / "setup" / "windows" / "installer" / "mojitan.conf");
        for (const auto& [from, to] : lines) text = replaced(text, from + "\r\n", to + "\r\n");
        return text;
    }
    static void expectNothingInstalled(const WinePc& pc) {
        EXPECT_FALSE(fs::exists(pc.programFolder()));
        EXPECT_FALSE(fs::exists(pc.menuFolder()));
        EXPECT_EQ(pc.uninstallEntry(), "");
    }
};

unsigned long rgbOf(int paletteColour) {
    const Rgb c = Palette::colour(paletteColour);
    return (static_cast<unsigned long>(c.r) << 16) | (static_cast<unsigned long>(c.g) << 8) | c.b;
}

TEST_F(WineInstaller, ASilentInstallationOfBothPartsRunsFromItsShortcutAndIsRemovedWhole) {
    WinePc pc("both");
    ASSERT_TRUE(pc.ready());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(pc.run({installer().string(), "/S", "/TEACHER", "/DRIVE=q", "/PC=07"}), 0);
    std::printf("silent installation under wine: %.1f s\n",
                Seconds(std::chrono::steady_clock::now() - started).count());

    // The laid-out folder, byte for byte, and the set-up's own two files.
    std::map<std::string, std::uintmax_t> expected = filesBelow(layout());
    ASSERT_GT(expected.size(), 1000u);
    std::map<std::string, std::uintmax_t> installed = filesBelow(pc.programFolder());
    ASSERT_EQ(installed.erase("installed-files.txt"), 1u);
    ASSERT_EQ(installed.erase("uninstall.exe"), 1u);
    EXPECT_EQ(installed, expected);
    for (const char* file : {"mojitan.exe", "mojitan-report.exe", "curriculum/種類.txt", "curriculum/漢字データ/右.txt"})
        EXPECT_EQ(fileBytes(pc.programFolder() / file), fileBytes(layout() / file)) << file;

    const std::set<std::string> shortcuts{"もじたん.lnk", "もじたん（先生）.lnk", "もじたん（プリント）.lnk"};
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(pc.menuFolder())) found.insert(entry.path().filename().string());
    EXPECT_EQ(found, shortcuts);

    EXPECT_EQ(fileBytes(pc.settingsFile()), settingsWith({{"#drive = Z", "drive = Q"}, {"#pc = 1", "pc = 7"}}));

    const std::string entry = pc.uninstallEntry();
    for (const std::string line :
         {"\"DisplayName\"=\"もじたん (Mojitan)\"", "\"DisplayVersion\"=\"" MOJITAN_VERSION "\"", "\"Publisher\"=\"Mojitan\"",
          "\"InstallLocation\"=\"C:\\\\Program Files\\\\Mojitan\"",
          "\"QuietUninstallString\"=\"\\\"C:\\\\Program Files\\\\Mojitan\\\\uninstall.exe\\\" /S _?=C:\\\\Program Files\\\\Mojitan\"",
          "\"UninstallString\"=\"\\\"C:\\\\Program Files\\\\Mojitan\\\\uninstall.exe\\\" _?=C:\\\\Program Files\\\\Mojitan\"",
          "\"EstimatedSize\"=dword:"})
        EXPECT_NE(entry.find(line), std::string::npos) << line << " not in\n" << entry;

    {
        // The pupil's program from its shortcut, as a pupil starts it: its first frame. (wine's
        // desktop process, still there from the installation, has no display: it goes first.)
        pc.stop();
        testing::XvfbServer xvfb("1024x768x24");
        testing::XConnection x(xvfb.display());
        const fs::path shortcut = pc.menuFolder() / "もじたん.lnk";
        testing::ChildProcess start({MOJITAN_WINE_RUN, pc.folder().string(), "start", "/unix",
                                     shortcut.string()},
                                    {"DISPLAY=" + xvfb.display(), "LANG=C.UTF-8"}, false);
        const std::optional<Window> window = x.findWindowNamed("Mojitan　児童用", PATIENCE);
        ASSERT_TRUE(window) << "no window of the pupil's program from " << shortcut;
        EXPECT_TRUE(x.waitForPixel(*window, 5, 590, rgbOf(2), PATIENCE)) << "the opening screen's background";
        x.sendDeleteWindow(*window);
        start.waitForExit(PATIENCE);
        pc.stop();
    }

    // Removal keeps what someone added to the folder, and the settings.
    writeBytes(pc.programFolder() / "curriculum" / "自作.txt", "a school's own list\r\n");
    const std::string settings = fileBytes(pc.settingsFile());
    ASSERT_EQ(pc.uninstall(), 0);
    EXPECT_EQ(filesBelow(pc.programFolder()), (std::map<std::string, std::uintmax_t>{{"curriculum/自作.txt", 21}}));
    EXPECT_FALSE(fs::exists(pc.programFolder() / "fonts"));
    EXPECT_FALSE(fs::exists(pc.menuFolder()));
    EXPECT_EQ(pc.uninstallEntry(), "");
    EXPECT_EQ(fileBytes(pc.settingsFile()), settings);
}

TEST_F(WineInstaller, AnUpgradeKeepsAChangedSettingsFileAndRemovalWithPurgeLeavesNothing) {
    // The older set-up: the same folder with one more file, which the upgrade must remove.
    const fs::path work = fs::path(MOJITAN_BINARY_DIR) / "wine-installer-older";
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(layout(), work / "Mojitan", fs::copy_options::recursive);
    writeBytes(work / "Mojitan" / "curriculum" / "古い一覧.txt", "old\r\n");
    const fs::path older = work / "mojitan-setup-0.0.1.exe";
    ASSERT_EQ(testing::runCommand({MOJITAN_CMAKE, "-DLAYOUT=" + (work / "Mojitan").string(), "-DOUTPUT=" + older.string(),
                                   "-DVERSION=0.0.1", "-DWORK=" + (work / "nsis").string(), "-P",
                                   (sourceDir() / "setup/windows/installer/make_installer.cmake").string()},
                                  {}, Seconds(300)),
              0);

    WinePc pc("upgrade");
    ASSERT_TRUE(pc.ready());
    ASSERT_EQ(pc.run({older.string(), "/S", "/DRIVE=Q", "/PC=7"}), 0);
    ASSERT_TRUE(fs::exists(pc.programFolder() / "curriculum" / "古い一覧.txt"));
    EXPECT_NE(pc.uninstallEntry().find("\"DisplayVersion\"=\"0.0.1\""), std::string::npos);
    // The teacher changes this PC's number and the judging by hand.
    std::string changed = replaced(replaced(fileBytes(pc.settingsFile()), "pc = 7", "pc = 12"), "#judging = part",
                                   "judging = strict");
    writeBytes(pc.settingsFile(), changed);

    ASSERT_EQ(pc.run({installer().string(), "/S"}), 0);
    EXPECT_EQ(fileBytes(pc.settingsFile()), changed);
    EXPECT_FALSE(fs::exists(pc.programFolder() / "curriculum" / "古い一覧.txt"));
    EXPECT_TRUE(fs::exists(pc.programFolder() / "curriculum" / "種類.txt"));
    EXPECT_FALSE(fs::exists(pc.programFolder() / "mojitan-teacher.exe")) << "the pupil's part only, as before";
    EXPECT_TRUE(fs::exists(pc.menuFolder() / "もじたん.lnk"));
    EXPECT_FALSE(fs::exists(pc.menuFolder() / "もじたん（先生）.lnk"));
    EXPECT_NE(pc.uninstallEntry().find("\"DisplayVersion\"=\"" MOJITAN_VERSION "\""), std::string::npos);

    // A setting on the command line changes its own line and nothing else; the teacher's part joins.
    ASSERT_EQ(pc.run({installer().string(), "/S", "/TEACHER", "/PC=9"}), 0);
    EXPECT_EQ(fileBytes(pc.settingsFile()), replaced(changed, "pc = 12", "pc = 9"));
    EXPECT_TRUE(fs::exists(pc.programFolder() / "mojitan-teacher.exe"));
    EXPECT_TRUE(fs::exists(pc.menuFolder() / "もじたん（プリント）.lnk"));

    ASSERT_EQ(pc.uninstall("/PURGE"), 0);
    EXPECT_FALSE(fs::exists(pc.programFolder()));
    EXPECT_FALSE(fs::exists(pc.menuFolder()));
    EXPECT_FALSE(fs::exists(pc.settingsFile().parent_path()));
    EXPECT_EQ(pc.uninstallEntry(), "");
    fs::remove_all(work);
}

// The set-up's log of the PC's account, UTF-8; "" when there is none.
std::string setupLog(const WinePc& pc) {
    for (const auto& entry : fs::recursive_directory_iterator(pc.c() / "users"))
        if (entry.path().filename() == "mojitan-setup.log") return utf8FromUtf16le(fileBytes(entry.path()));
    return "";
}

TEST_F(WineInstaller, BadCommandLinesAndADamagedListChangeNothing) {
    WinePc pc("refusals");
    ASSERT_TRUE(pc.ready());
    const std::vector<std::vector<std::string>> refused{
        {"/PC=0"}, {"/PC=41"}, {"/PC=x"}, {"/PC="}, {"/PC=123"}, {"/DRIVE=QQ"}, {"/DRIVE=1"}, {"/DRIVE="},
        {"/JUDGING=loose"}, {"/TRAIL=yes"}, {"/FULLSCREEN="}, {"/TRAIL=on", "/TRAIL=off"}, {"/TEACHR"}, {"/PURGE"},
        {"/PC=7", "/PC=8"}, {"/TEACHER", "/TEACHER"},
        {"/pc=7", "/PC=8"}, {"/d=Mojitan"}};
    for (const auto& options : refused) {
        std::vector<std::string> argv{installer().string(), "/S"};
        argv.insert(argv.end(), options.begin(), options.end());
        const std::string logged = setupLog(pc);
        int code = pc.run(argv);
        // A start that never reached the set-up's script (exit 1 and no line in its log) was
        // seen once in some hundreds of these starts under wine: that start is made once more.
        if (code == 1 && setupLog(pc) == logged) code = pc.run(argv);
        EXPECT_EQ(code, 3) << options.front() << ": " << setupLog(pc).substr(logged.size());
    }
    expectNothingInstalled(pc);
    EXPECT_FALSE(fs::exists(pc.settingsFile().parent_path()));

    ASSERT_EQ(pc.run({installer().string(), "/S", "/PC=40", "/DRIVE=z", "/JUDGING=Strict", "/TRAIL=ON",
                      "/FULLSCREEN=on"}),
              0);
    EXPECT_EQ(fileBytes(pc.settingsFile()),
              settingsWith({{"#drive = Z", "drive = Z"}, {"#pc = 1", "pc = 40"}, {"#judging = part", "judging = strict"},
                            {"#trail = off", "trail = on"}, {"#fullscreen = off", "fullscreen = on"}}));
    const std::map<std::string, std::uintmax_t> installed = filesBelow(pc.programFolder());

    EXPECT_EQ(pc.runBatch(replaced(QUIET_UNINSTALL, " /S ", " /S /PURGE /KEEP ")), 3);
    // A list that names a file outside the folder: the uninstaller removes nothing at all.
    const fs::path list = pc.programFolder() / "installed-files.txt";
    const std::string intact = fileBytes(list);
    writeBytes(list, intact + utf16le("..\\..\\Windows\\win.ini\r\n"));
    EXPECT_EQ(pc.uninstall(), 7);
    EXPECT_EQ(filesBelow(pc.programFolder()).size(), installed.size());
    EXPECT_NE(pc.uninstallEntry(), "");
    writeBytes(list, intact);
    EXPECT_EQ(pc.uninstall(), 0);
    expectNothingInstalled(pc);
}

TEST_F(WineInstaller, OptionsInAnyCaseAndASilentRunNeverWaitsInABox) {
    WinePc pc("lower-case");
    ASSERT_TRUE(pc.ready());
    // A display where a message box could open: one would keep the run from ending.
    pc.stop();
    testing::XvfbServer xvfb("1024x768x24");
    const std::vector<std::string> display{"DISPLAY=" + xvfb.display()};
    const Seconds noBoxPatience(60);
    struct Refusal {
        std::vector<std::string> options;
        std::string logged;
    };
    const std::vector<Refusal> refusals{{{"/s", "/pc=99"}, "exit 3: "},
                                        {{"/drive=1", "/s"}, "exit 3: "},
                                        {{"/s", "/unknown"}, "exit 3: "}};
    for (const Refusal& refusal : refusals) {
        std::vector<std::string> command{MOJITAN_WINE_RUN, pc.folder().string(), installer().string()};
        command.insert(command.end(), refusal.options.begin(), refusal.options.end());
        const std::string before = setupLog(pc);
        EXPECT_EQ(testing::runCommand(command, display, noBoxPatience), 3) << refusal.options.back() << ": a box waits?";
        const std::string added = setupLog(pc).substr(before.size());
        EXPECT_NE(added.find(refusal.logged), std::string::npos) << added;
        EXPECT_NE(added.find(refusal.options.front() == "/s" ? refusal.options.back() : refusal.options.front()),
                  std::string::npos)
            << "the log names the option: " << added;
    }
    expectNothingInstalled(pc);

    // Lower case all through, with a folder of its own (spaces and all, last on the line), as
    // typed on a command line.
    std::string windowsInstaller = "Z:" + installer().string();
    std::replace(windowsInstaller.begin(), windowsInstaller.end(), '/', '\\');
    ASSERT_EQ(pc.runBatch("\"" + windowsInstaller + "\" /s /teacher /drive=q /pc=7 /judging=STRICT /d=C:\\Mojitan Room"),
              0)
        << setupLog(pc);
    const fs::path folder = pc.c() / "Mojitan Room";
    EXPECT_TRUE(fs::exists(folder / "mojitan.exe"));
    EXPECT_TRUE(fs::exists(folder / "mojitan-teacher.exe"));
    EXPECT_FALSE(fs::exists(pc.programFolder()));
    EXPECT_EQ(fileBytes(pc.settingsFile()),
              settingsWith({{"#drive = Z", "drive = Q"}, {"#pc = 1", "pc = 7"}, {"#judging = part", "judging = strict"}}));
    EXPECT_EQ(pc.runBatch("\"C:\\Mojitan Room\\uninstall.exe\" /s /purge _?=C:\\Mojitan Room"), 0);
    for (int i = 0; i < 50 && fs::exists(folder); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(pc.settingsFile()));
    pc.stop();
}

// What the pages of an interactive run show, sampled: a change means the next page is up.
std::vector<unsigned long> pageSample(testing::XConnection& x, Window window) {
    const auto [w, h] = x.clientSize(window);
    std::vector<unsigned long> sample;
    for (int y = h / 8; y < h; y += h / 8)
        for (int px = w / 16; px < w; px += w / 16) sample.push_back(x.pixel(window, px, y));
    return sample;
}

TEST_F(WineInstaller, TheInteractiveSetUpTakesThisPcsDriveAndNumberOnItsPageAndStartsMojitanAtTheEnd) {
    WinePc pc("interactive");
    ASSERT_TRUE(pc.ready());
    // A PC set up before: its settings file has drive Q and PC 7.
    const std::string before = settingsWith({{"#drive = Z", "drive = Q"}, {"#pc = 1", "pc = 7"}});
    writeBytes(pc.settingsFile(), before);
    pc.stop();
    testing::XvfbServer xvfb("1024x768x24");
    testing::XConnection x(xvfb.display());
    const std::vector<std::string> env{"DISPLAY=" + xvfb.display(), "LANG=C.UTF-8"};
    auto key = [&](const std::vector<std::string>& keys) {
        std::vector<std::string> argv{"xdotool", "key", "--delay", "150"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        ASSERT_EQ(testing::runCommand(argv, env, PATIENCE), 0);
    };

    // Each run: Next on the components and the folder pages, keys on this PC's page (the PC
    // number's list has the focus), Install, then Finish with もじたん to start.
    struct Run {
        std::vector<std::string> pcKeys;
        std::string settings;
    };
    const Run runs[] = {
        {{"Down", "Down", "Down", "Down", "Down"}, replaced(before, "pc = 7", "pc = 12")},  // from 7, five on
        {{"Home"}, replaced(before, "pc = 7", "#pc = 1")},                                 // Not set: the line goes
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.pcKeys.front());
        const std::string settings = fileBytes(pc.settingsFile());
        testing::ChildProcess setup({MOJITAN_WINE_RUN, pc.folder().string(), installer().string()}, env, false);
        const std::optional<Window> window = x.findWindowNamed("もじたん (Mojitan) " MOJITAN_VERSION " Setup ", PATIENCE);
        ASSERT_TRUE(window) << "no window of the set-up";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (int page = 0; page < 2; ++page) {
            const std::vector<unsigned long> shown = pageSample(x, *window);
            key({"Return"});
            for (int i = 0; i < 100 && pageSample(x, *window) == shown; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        key(run.pcKeys);
        key({"Return"});
        // The settings are written last: then the finish page comes.
        for (int i = 0; i < 600 && fileBytes(pc.settingsFile()) == settings; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(fileBytes(pc.settingsFile()), run.settings);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        key({"Return"});
        EXPECT_EQ(setup.waitForExit(PATIENCE), std::optional<int>(0));
        const std::optional<Window> pupil = x.findWindowNamed("Mojitan　児童用", PATIENCE);
        ASSERT_TRUE(pupil) << "the finish page did not start もじたん";
        EXPECT_TRUE(x.waitForPixel(*pupil, 5, 590, rgbOf(2), PATIENCE)) << "the opening screen's background";
        x.sendDeleteWindow(*pupil);
        for (int i = 0; i < 100 && x.findWindowNamed("Mojitan　児童用", Seconds(0.1)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(fs::exists(pc.programFolder() / "mojitan.exe"));
    pc.stop();
}

// A block of docs/WINDOWS_ROOM.md: the code under its <!-- windows-room: NAME --> mark, with
// the CR LF line ends of a Windows file.
std::string guideBlock(const std::string& name) {
    const std::string guide = fileBytes(sourceDir() / "docs" / "WINDOWS_ROOM.md");
    const std::size_t mark = guide.find("<!-- windows-room: " + name + " -->");
    if (mark == std::string::npos) return "";
    const std::size_t start = guide.find('\n', guide.find("```", mark)) + 1;
    const std::size_t end = guide.find("\n```", start);
    std::string block, text = guide.substr(start, end - start + 1);
    for (char c : text) block += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return block;
}

TEST_F(WineInstaller, TheGuidesRollOutScriptInstallsOncePerVersionAndItsRemovalCommandsWork) {
    const std::string script = guideBlock("rollout-script"), table = guideBlock("pcs");
    const std::string remove = guideBlock("remove"), purge = guideBlock("purge");
    ASSERT_FALSE(script.empty() || table.empty() || remove.empty() || purge.empty()) << "a block of the guide is missing";
    WinePc pc("rollout");
    ASSERT_TRUE(pc.ready());

    // This PC's computer name takes the place of PC 7 in the room's table.
    testing::ChildProcess name({MOJITAN_WINE_RUN, pc.folder().string(), "cmd", "/c", "echo", "%COMPUTERNAME%"}, {}, true);
    std::optional<std::string> computer = name.readLine(PATIENCE);
    name.waitForExit(PATIENCE);
    ASSERT_TRUE(computer);
    while (!computer->empty() && (computer->back() == '\r' || computer->back() == ' ')) computer->pop_back();
    ASSERT_FALSE(computer->empty());
    ASSERT_NE(table.find("ROOM1-PC07 "), std::string::npos);
    ASSERT_NE(script.find("set VERSION="), std::string::npos);

    // The deployment share, as drive S: (wine's cmd starts no batch file from a UNC path): the
    // set-up of this build, the script, the table.
    const fs::path deploy = fs::path(MOJITAN_BINARY_DIR) / "wine-installer-deploy";
    fs::remove_all(deploy);
    fs::create_directories(deploy);
    fs::copy_file(installer(), deploy / installer().filename());
    const std::size_t version = script.find("set VERSION=") + 12;
    writeBytes(deploy / "mojitan-rollout.cmd",
               script.substr(0, version) + MOJITAN_VERSION + script.substr(script.find('\r', version)));
    writeBytes(deploy / "pcs.txt", replaced(table, "ROOM1-PC07 ", *computer + " "));
    fs::create_directory_symlink(deploy, pc.c().parent_path() / "dosdevices" / "s:");

    const std::vector<std::string> rollOut{"cmd", "/c", "S:\\mojitan-rollout.cmd"};
    ASSERT_EQ(pc.run(rollOut), 0);
    EXPECT_EQ(fileBytes(pc.settingsFile()), settingsWith({{"#drive = Z", "drive = Q"}, {"#pc = 1", "pc = 7"}}));
    EXPECT_TRUE(fs::exists(pc.programFolder() / "mojitan.exe"));
    EXPECT_FALSE(fs::exists(pc.programFolder() / "mojitan-teacher.exe"));
    // At the next start the same version is there: the set-up does not run again.
    const auto installed = fs::last_write_time(pc.programFolder() / "mojitan.exe");
    ASSERT_EQ(pc.run(rollOut), 0);
    EXPECT_EQ(fs::last_write_time(pc.programFolder() / "mojitan.exe"), installed);

    ASSERT_EQ(pc.runBatch(remove), 0);
    for (int i = 0; i < 50 && fs::exists(pc.programFolder()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    expectNothingInstalled(pc);
    EXPECT_TRUE(fs::exists(pc.settingsFile()));

    ASSERT_EQ(pc.run(rollOut), 0);
    ASSERT_EQ(pc.runBatch(purge), 0);
    for (int i = 0; i < 50 && fs::exists(pc.programFolder()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    expectNothingInstalled(pc);
    EXPECT_FALSE(fs::exists(pc.settingsFile().parent_path()));
    fs::remove_all(deploy);
}

} // namespace
} // namespace mojitan
