/*
 * Makes the teacher's documents in memory by running the programs' own code inside the server.
 * Each method takes the one mutex, then sets up FilesClosed, so the shared numbered files are
 * closed again before the next document starts. A printout goes through the teacher's printer
 * channel into PdfKeeper, which keeps the page instead of printing it; sheets and reports come
 * from their own makers. Failures reach the caller as exceptions.
 */
#include "server/class_documents.h"

#include <algorithm>

#include "pages/page_printer.h"
#include "pages/printed_page.h"
#include "print/sheet_job.h"
#include "report/lesson_report.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/lists/list_file.h"
#include "teacher/mistake_printout.h"
#include "teacher/printer_channel.h"
#include "teacher/teacher_state.h"

namespace mojitan::server {

namespace {

// A printer that keeps the page it is given as a PDF, in the printed typeface the teacher's
// printer uses.
class PdfKeeper : public pages::PagePrinter {
public:
    // No printer stands behind this, so there is nothing to connect.
    void connect(std::source_location) override {}
    void printPage(const std::vector<std::string>& cp932Lines, std::string_view cp932JobName,
                   std::source_location step) override {
        pages::takeWindowTypefaceUnlessGiven(fontFile_, faceIndex_);
        try {
            pdf = pages::renderPagePdf(cp932Lines, fontFile_, faceIndex_, pages::printJobTitle(cp932JobName));
        } catch (const std::runtime_error& error) {
            // Turns a rendering error into a coded failure that names the caller's step.
            fail(FailureCode::FILE_SYSTEM_ERROR, step, std::string("the page cannot be rendered: ") + error.what());
        }
    }
    // Holds the last page rendered; a second printPage() replaces it.
    std::string pdf;

private:
    std::string fontFile_;
    int faceIndex_ = 0;
};

// Must be declared after the lock: locals are destroyed in reverse order, so the files are closed
// while the mutex is still held, also when an exception leaves the method.
struct FilesClosed {
    ~FilesClosed() { closeAllFiles(); }
};

} // namespace

std::string ClassDocuments::printout(char driveLetter, const std::string& cp932Kanji) {
    std::lock_guard lock(mutex_);
    FilesClosed closed;
    teacher::TeacherState state;
    // Clearing bit 0x20 makes an ASCII letter upper case: 'q' (0x71) becomes 'Q' (0x51), and 'Q'
    // stays.
    state.driveLetter = std::string(1, static_cast<char>(driveLetter & ~0x20));
    // The kanji goes into slot 1, which count and current index then point to, as if it were a
    // list of one.
    state.kanjiList[1] = cp932Kanji;
    state.kanjiCount = 1;
    state.currentKanjiIndex = 1;
    PdfKeeper keeper;
    teacher::PrinterChannel channel(keeper);
    teacher::printMistakeTable(state, channel);
    return keeper.pdf;
}

std::string ClassDocuments::sheets(const std::string& cp932Category, const std::string& cp932Kanji) {
    std::lock_guard lock(mutex_);
    FilesClosed closed;
    const std::vector<std::string> categories = readCategoryList();
    // Checked first, so readKanjiList() is asked only for a category on the list.
    if (std::find(categories.begin(), categories.end(), cp932Category) == categories.end())
        throw UnknownChoice("no such category in the curriculum");
    const std::vector<std::string> kanji = readKanjiList(cp932Category);
    // An empty kanji passes, as it asks for the whole category.
    if (!cp932Kanji.empty() && std::find(kanji.begin(), kanji.end(), cp932Kanji) == kanji.end())
        throw UnknownChoice("the kanji is not in the category");
    const print::SheetJob job = print::prepareSheets(cp932Category, kanji, cp932Kanji);
    return print::renderSheets(job);
}

ClassDocuments::Report ClassDocuments::report(char driveLetter, const report::DateRange& range) {
    std::lock_guard lock(mutex_);
    FilesClosed closed;
    report::LessonReport made = report::makeLessonReport(static_cast<char>(driveLetter & ~0x20), range);
    return {std::move(made.pdf), std::move(made.csv)};
}

} // namespace mojitan::server
