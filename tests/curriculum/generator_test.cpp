// The generator program on a small set of sources: good kanji go into the data, bad input is
// named in the report and left out, and nothing else in the output folder is lost.

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/lists/item_reader.h"
#include "shared/lists/list_file.h"
#include "shared/screen/typeface_file.h"
#include "shared/strokes/kanji_strokes.h"
#include "tests/support/temp_folder.h"
#include "tools/curriculum/checks/quality.h"
#include "tools/curriculum/sources/edict.h"

namespace mojitan::curriculum {
namespace {

namespace fs = std::filesystem;
using mojitan::testing::TempFolder;

// Binary mode keeps the CR LF pairs that the tests compare. A file that cannot be opened gives an
// empty string and no error, so a missing file shows up as a failed comparison.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the parent folders first, because ofstream does not. The stream is a temporary that
// closes at the end of the statement, so the text is on disk before the function returns.
void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The arguments go into the XML as they are, without escaping, so they must not contain & or <.
std::string character(const char* literal, int grade, int strokes, const char* on, const char* kun) {
    return std::string("<character><literal>") + literal + "</literal><misc><grade>" + std::to_string(grade) +
           "</grade><stroke_count>" + std::to_string(strokes) +
           "</stroke_count></misc><reading_meaning><rmgroup><reading r_type=\"ja_on\">" + on +
           "</reading><reading r_type=\"ja_kun\">" + kun + "</reading></rmgroup></reading_meaning></character>\n";
}

// Gives each test its own folder with small sources and an output folder that is already in use,
// then runs the real program as a separate process. The tests judge it by its exit code, its log
// and the files it leaves.
class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path real = MOJITAN_KANJIVG_DIR;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so without KanjiVG the
        // tests fail here with the reason instead of later with missing files.
        ASSERT_TRUE(fs::is_directory(real / "dist" / "main")) << "KanjiVG is not installed at " << real;
        root_ = folder_.path();
        // KanjiVG: 一 and 二 as they are, 右 with a stroke too few, 山 missing.
        fs::create_directories(kanjiVg() / "dist" / "main");
        for (const char* file : {"04e00.svg", "04e8c.svg"})
            fs::copy_file(real / "dist" / "main" / file, kanjiVg() / "dist" / "main" / file);
        std::string migi = fileText(real / "dist" / "main" / "053f3.svg");
        // Cuts from the last "<path" up to and including its line end: with the tag at 100 and the
        // line feed at 150, 51 characters go. This relies on each path having a line of its own. 右
        // then has four strokes against the five stated in the XML.
        std::size_t last = migi.rfind("<path");
        migi.erase(last, migi.find('\n', last) - last + 1);
        writeText(kanjiVg() / "dist" / "main" / "053f3.svg", migi);

        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kanjidic2>\n<header><database_version>test"
                          "</database_version><date_of_creation>2022-08-23</date_of_creation></header>\n";
        xml += character("一", 1, 1, "イチ", "ひと.つ");
        xml += character("右", 1, 5, "ウ", "みぎ");
        xml += character("山", 1, 3, "サン", "やま");
        xml += character("二", 1, 2, "ニ", "ふた");
        // Grade 8 is outside the school grades, so 亜 must appear neither in the data nor in the
        // count of kanji left out.
        xml += character("亜", 8, 7, "ア", "つ.ぐ");
        xml += "</kanjidic2>\n";
        gzFile gz = gzopen((root_ / "kanjidic2.xml.gz").c_str(), "wb");
        ASSERT_TRUE(gz);
        gzwrite(gz, xml.data(), static_cast<unsigned>(xml.size()));
        gzclose(gz);

        writeText(root_ / "edict", convertEncoding("　？？？ /EDICT/Created: 2021-02-03/\n"
                                                   "一つ [ひとつ] /(num) one/(P)/\n"
                                                   "右 [みぎ] /(n) right/(P)/\n",
                                                   "UTF-8", "EUC-JP"));
        // What an earlier run and the user left in the output folder.
        writeText(out() / "漢字データ" / "山.txt", "stale");
        // This has the name of a list that the new data does not contain, so the program has to
        // remove it. notes.txt fits no name of the data and has to survive.
        writeText(out() / "3年生①.txt", "stale");
        writeText(out() / "notes.txt", "the teacher's own file");
    }

    fs::path kanjiVg() const { return root_ / "kanjivg"; }
    fs::path out() const { return root_ / "data"; }

    // The extra options come after the standard ones, so an option given there appears twice, and
    // the tests expect the later value to count. The text must start with a space, since it
    // directly follows a closing quote. Output and errors both go to log.txt, which each run
    // overwrites.
    int run(const std::string& extra = {}) const {
        std::string command = std::string("\"") + MOJITAN_GENERATOR + "\" --threads 2 --kanjivg \"" +
                              kanjiVg().string() + "\" --kanjidic \"" + (root_ / "kanjidic2.xml.gz").string() +
                              "\" --edict \"" + (root_ / "edict").string() + "\" --out \"" + out().string() +
                              "\" --report \"" + (root_ / "report.txt").string() + "\" --worst \"" +
                              (root_ / "worst.png").string() + "\" --sheets \"" +
                              (root_ / "sheets").string() + "\"" + extra + " >\"" +
                              (root_ / "log.txt").string() + "\" 2>&1";
        int status = std::system(command.c_str());
        // system returns a wait status, not the exit code itself. A program ended by a signal
        // gives -1, which matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempFolder folder_;
    fs::path root_;
};

TEST_F(Generator, WritesTheGoodKanjiAndNamesTheBadOnes) {
    // Kanji that cannot be used do not make the run fail. They are left out and named in the
    // report.
    ASSERT_EQ(run(), 0) << fileText(root_ / "log.txt");

    EXPECT_EQ(fileText(out() / "種類.txt"), "1年生"_sj + "\r\n\r\n");
    EXPECT_EQ(fileText(out() / "1年生.txt"), "一"_sj + "\r\n" + "二"_sj + "\r\n\r\n");
    // A directory is listed in no particular order, so the names are compared as a set. The
    // expected set also shows that the stale 山.txt is gone and 右.txt was not written.
    std::set<fs::path> strokeFiles;
    for (const auto& e : fs::directory_iterator(out() / "漢字データ")) strokeFiles.insert(e.path().filename());
    EXPECT_EQ(strokeFiles, (std::set<fs::path>{"一.txt", "二.txt"}));
    EXPECT_FALSE(fs::exists(out() / "3年生①.txt"));
    EXPECT_EQ(fileText(out() / "notes.txt"), "the teacher's own file");
    for (const char* f : {"pa1.bmp", "pa2.bmp", "ATTRIBUTION.txt"}) EXPECT_TRUE(fs::exists(out() / f)) << f;
    // The face the strokes were fitted to, for the programs to draw with.
    EXPECT_EQ(readTypefaceFile(out() / TYPEFACE_FILE), (TypefaceName{"Klee One", "SemiBold", "fonts-klee"}));

    // The files load as the programs load them; 二 has no dictionary word, so its own reading.
    fs::current_path(out());
    KanjiStrokes strokes;
    loadKanjiStrokes(strokes, "一"_sj);
    EXPECT_EQ(strokes.strokeCount, 1);
    EXPECT_EQ(readItem(STROKE_FILE_NUMBER), "一つ"_sj);
    EXPECT_EQ(readItem(STROKE_FILE_NUMBER), "ひとつ"_sj);
    // Both loads use the same file number, so the first file has to be closed before the second is
    // loaded.
    closeAllFiles();
    loadKanjiStrokes(strokes, "二"_sj);
    EXPECT_EQ(strokes.strokeCount, 2);
    EXPECT_EQ(readItem(STROKE_FILE_NUMBER), "二"_sj);
    EXPECT_EQ(readItem(STROKE_FILE_NUMBER), "ふた"_sj);
    closeAllFiles();
    // The working folder belongs to the whole process, so it is moved out of the output folder
    // again once the relative file names are no longer needed.
    fs::current_path(root_);

    const std::string report = fileText(root_ / "report.txt");
    EXPECT_NE(report.find("右  KanjiVG has 4 strokes, KANJIDIC2 5"), std::string::npos) << report;
    EXPECT_NE(report.find("山  no KanjiVG file"), std::string::npos) << report;
    QualityReportFigures figures = readQualityReport(root_ / "report.txt");
    EXPECT_EQ(figures.summary.kanjiCount, 2);
    // The two are 右, with its missing stroke, and 山, without a KanjiVG file.
    EXPECT_EQ(figures.leftOutCount, 2);
    EXPECT_NE(fileText(root_ / "log.txt").find("2 of the 1026 grade kanji"), std::string::npos);
}

TEST_F(Generator, SourcesThatCannotBeReadStopItWithTheReason) {
    fs::remove(root_ / "edict");
    EXPECT_EQ(run(), 2);
    EXPECT_NE(fileText(root_ / "log.txt").find("cannot open"), std::string::npos) << fileText(root_ / "log.txt");
    // The dictionary is still missing here, yet the log shows the usage text: a bad option is
    // reported ahead of an unreadable source.
    EXPECT_EQ(run(" --threads 0"), 2);
    EXPECT_NE(fileText(root_ / "log.txt").find("usage:"), std::string::npos);
    EXPECT_FALSE(fs::exists(out() / "種類.txt"));
}

// The face to fit to is an option: one that is not installed stops the run with its name and
// writes nothing; the two options go together.
TEST_F(Generator, TheTypefaceToFitToIsNamedOrTheRunStops) {
    struct Case {
        const char* options;
        const char* message;
    };
    // The inner quotes are for the shell, which would otherwise split the typeface name into
    // several arguments. Each option is also tried without the other.
    for (const Case& c : {Case{" --typeface \"No Such Face\" --style Bold", "the typeface No Such Face Bold"},
                          Case{" --typeface \"Klee One\"", "--typeface and --style go together"},
                          Case{" --style SemiBold", "--typeface and --style go together"}}) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(run(c.options), 2);
        EXPECT_NE(fileText(root_ / "log.txt").find(c.message), std::string::npos) << fileText(root_ / "log.txt");
        EXPECT_FALSE(fs::exists(out() / "種類.txt"));
    }
    // The same folder now yields a good run, so the refused runs left nothing behind that blocks
    // it.
    ASSERT_EQ(run(" --typeface \"Klee One\" --style SemiBold"), 0) << fileText(root_ / "log.txt");
    EXPECT_NE(fileText(out() / TYPEFACE_FILE).find("family = Klee One\nstyle = SemiBold\n"), std::string::npos);
}

} // namespace
} // namespace mojitan::curriculum
