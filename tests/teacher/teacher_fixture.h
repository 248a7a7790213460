#pragma once
// What the teacher program's tests share: a class folder of their own (category list, kanji
// lists, stroke data) as the current folder, a class share on drive Q with the records the
// test writes, a printer that keeps the pages it is given, and the presses that lead through
// the drive, category and kanji screens to the table.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pages/page_printer.h"
#include "shared/files/cp932.h"
#include "shared/records/result_record.h"
#include "shared/screen/backends/scripted_backend.h"
#include "tests/support/temp_folder.h"

namespace mojitan::testing {

constexpr char SHARE_DRIVE = 'Q';

// A printer that keeps each page and its job name; it can be told to have no default printer.
class KeptPagesPrinter : public pages::PagePrinter {
public:
    struct Page {
        std::vector<std::string> lines;  // CP932
        std::string jobName;             // CP932
    };
    bool available = true;
    std::vector<Page> pages;

    void connect(std::source_location step) override {
        if (!available) fail(FailureCode::DRIVE_NOT_READY, step, "no default printer");
    }
    void printPage(const std::vector<std::string>& lines, std::string_view jobName, std::source_location) override {
        pages.push_back({lines, std::string(jobName)});
    }
};

// One stroke data file in the format the loader reads: stroke s a horizontal line at its own
// height inside the writing area.
inline std::string strokeDataFor(int strokeCount) {
    std::string text;
    for (int s = 1; s <= strokeCount; ++s) {
        const int y = 110 + 14 * s;
        text += "220," + std::to_string(y) + ",380," + std::to_string(y + 4) + ",540," + std::to_string(y) + ",*\r\n";
    }
    return text + "z\r\n" + "例"_sj + "\r\n" + "れい"_sj + "\r\n";
}

// A class folder: the category "テスト" with the kanji and stroke counts given, the current
// folder and drive root of the test; drive Q exists, its mjtn folder only when asked.
class ClassFolder {
public:
    struct Kanji {
        std::string utf8;
        int strokeCount;
    };

    explicit ClassFolder(const std::vector<Kanji>& kanji, bool withRecordFolder = true) {
        folder_.write("種類.txt", "テスト\r\n\r\n"_sj);
        std::string list;
        for (const Kanji& k : kanji) {
            list += toCp932(k.utf8) + "\r\n";
            folder_.write("漢字データ/" + k.utf8 + ".txt", strokeDataFor(k.strokeCount));
        }
        folder_.write("テスト.txt", list + "\r\n");
        drive_ = folder_.addDrive(SHARE_DRIVE);
        if (withRecordFolder) std::filesystem::create_directories(recordFolder());
    }

    const TempFolder& folder() const { return folder_; }
    std::filesystem::path recordFolder() const { return drive_ / "mjtn"; }
    std::filesystem::path recordFile(int pc) const { return recordFolder() / (std::to_string(pc) + ".dat"); }

    // The raw bytes of a PC's file.
    void writeRecordBytes(int pc, std::string_view bytes) const {
        std::filesystem::create_directories(recordFolder());
        folder_.write(recordFile(pc).lexically_relative(folder_.path()), bytes);
    }
    // A record of the kanji with the strokes flagged.
    void writeRecord(int pc, const std::string& kanjiUtf8, const std::vector<int>& wrongStrokes) const {
        ResultRecord record;
        for (int s : wrongStrokes) record.setMistaken(s);
        record.setKanji(toCp932(kanjiUtf8));
        writeRecordBytes(pc, record.bytes());
    }
    std::string recordBytes(int pc) const { return TempFolder::read(recordFile(pc)); }

private:
    TempFolder folder_;
    std::filesystem::path drive_;
};

// White ink, anti-aliased over whatever lies beneath.
inline int whiteInk(const Surface& s, int x1, int y1, int x2, int y2) {
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const Rgb p = s.pixel(x, y);
            if (p.r >= 230 && p.g >= 230 && p.b >= 230) ++count;
        }
    return count;
}

// Presses that pick drive Q, the first category and kanji n of its table, from time `ms` on;
// the table is up about 300 ms later. clickHold 0: each press comes with its release, as a
// tap's does.
inline Script& pickKanji(Script& script, double ms, int n, double clickHold = 50) {
    const int c = (n - 1) % 7, r = (n - 1) / 7;
    return script.at(ms).moveTo(250, 270).click(clickHold)       // Q: on the second row of drives
        .wait(150).moveTo(250, 175).click(clickHold)              // the first category cell
        .wait(150).moveTo(302 + 25 * c + 12, 105 + 25 * r + 12).click(clickHold);
}

// Palette colours the table uses.
inline Rgb paletteColour(int number) { return Palette::colour(number); }

// Pixels of the colour in the rectangle (both corners included).
inline int countColour(const Surface& surface, int x1, int y1, int x2, int y2, Rgb colour) {
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (surface.pixel(x, y) == colour) ++count;
    return count;
}

inline std::filesystem::path snapshotPath(const std::string& name) {
    return std::filesystem::path(MOJITAN_BINARY_DIR) / "snapshots" / name;
}

} // namespace mojitan::testing
