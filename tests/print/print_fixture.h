#pragma once
// What the practice-sheet program's tests share: a printer that keeps the documents it is
// given (or has no default, or refuses jobs), the program run on a scripted screen, and the
// presses that lead through its screens.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pages/document_printer.h"
#include "print/print_program.h"
#include "print/print_screens.h"
#include "shared/files/failure.h"
#include "shared/screen/surface.h"
#include "shared/screen/typeface.h"
#include "tests/teacher/teacher_run.h"

namespace mojitan::testing {

class KeptDocumentsPrinter : public pages::DocumentPrinter {
public:
    struct Document {
        std::string pdf;
        std::string title;  // UTF-8
    };
    bool available = true;   // false: no default printer (72)
    bool accepting = true;   // false: the job is refused (27)
    int connects = 0;
    std::vector<Document> documents;

    void connect(std::source_location step) override {
        ++connects;
        if (!available) fail(FailureCode::DRIVE_NOT_READY, step, "no default printer");
    }
    void printDocument(const pages::PrintedDocument& document, std::source_location step) override {
        if (!accepting) fail(FailureCode::FILE_SYSTEM_ERROR, step, "the job was refused");
        documents.push_back({document.pdf(), document.title});
    }
};

// One run of the program until the window closes or a failure ends it; presetDrive stands
// for the PC's drive setting.
struct PrintRun : ScriptedRun {
    using ScriptedRun::ScriptedRun;
    std::optional<int> run(pages::DocumentPrinter& printer, std::optional<char> presetDrive = std::nullopt) {
        return runProgram([&](Screen& screen) { return print::runPrintProgram(screen, printer, presetDrive); });
    }
};

// The message area as showMessage draws the lines, for comparing with the screen.
inline Surface messageAreaWith(const std::vector<std::string>& cp932Lines, int colour) {
    Surface expected;
    expected.fillBox(print::MESSAGE_LEFT, print::MESSAGE_TOP, print::MESSAGE_RIGHT, print::MESSAGE_BOTTOM, 2);
    int y = print::MESSAGE_TOP + 6;
    for (const std::string& line : cp932Lines) {
        expected.drawText(print::MESSAGE_LEFT + 6, y, line, 1, 1, colour, Typeface::programTypeface());
        y += 22;
    }
    return expected;
}

inline bool sameMessageArea(const Surface& a, const Surface& b) {
    for (int y = print::MESSAGE_TOP; y <= print::MESSAGE_BOTTOM; ++y)
        for (int x = print::MESSAGE_LEFT; x <= print::MESSAGE_RIGHT; ++x)
            if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    return true;
}

// A click in the middle of a button.
inline Script& clickOn(Script& script, const print::Button& button) {
    return script.moveTo((button.left + button.right) / 2, (button.top + button.bottom) / 2).click();
}

// A click on category cell c (from 1) of the category screen.
inline Script& clickCategory(Script& script, int c) {
    return script.moveTo(100 + 300 * ((c - 1) % 2) + 150, 150 + 50 * ((c - 1) / 2) + 25).click();
}

// A click on kanji n (from 1) of the kanji table.
inline Script& clickKanji(Script& script, int n) {
    return script.moveTo(302 + 25 * ((n - 1) % 7) + 12, 105 + 25 * ((n - 1) / 7) + 12).click();
}

} // namespace mojitan::testing
