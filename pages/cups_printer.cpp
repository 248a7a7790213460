// Printing a page on the default CUPS destination.
#include "pages/cups_printer.h"

#include <cups/cups.h>

#include <stdexcept>
#include <string_view>

#include "pages/pdf_document.h"
#include "pages/printable_area.h"
#include "pages/printed_page.h"
#include "shared/files/failure.h"

namespace mojitan::pages {

namespace {

// Separates the two failure codes in sendPdf: a scheduler that has gone away reports 72, any other
// refusal of the job 27.
bool schedulerUnreachable(ipp_status_t status) { return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE; }

// CUPS keeps one last error, which later calls overwrite, so read it before any cleanup. The
// fallback is needed because a std::string cannot be built from a null pointer.
std::string lastCupsError() {
    const char* text = cupsLastErrorString();
    return text ? text : "unknown print service error";
}

// sendPdf asks for this same paper by its own literal; change both together, or the margins read
// here belong to another sheet than the one printed on.
constexpr const char* A4_MEDIA = "iso_a4_210x297mm";

// The edges of A4 the destination cannot print on, from its media margins (which the
// scheduler takes from a driver's imageable area); none known, none.
PrintableArea printableAreaOf(const std::string& destination) {
    // Returned untouched whenever a lookup below finds nothing, so missing margins do not stop the
    // printing.
    PrintableArea area;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, destination.c_str(), nullptr);
    if (dest == nullptr) return area;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        cups_size_t size{};
        if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, A4_MEDIA, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            // CUPS gives margins in hundredths of a millimetre, PDF works in points: 2540
            // hundredths make an inch of 72 points, so a margin of 635 becomes 18.
            constexpr double POINTS_PER_HUNDREDTH_MM = 72.0 / 2540.0;
            area = {size.left * POINTS_PER_HUNDREDTH_MM, size.top * POINTS_PER_HUNDREDTH_MM,
                    size.right * POINTS_PER_HUNDREDTH_MM, size.bottom * POINTS_PER_HUNDREDTH_MM};
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return area;
}

} // namespace

CupsPrinter::CupsPrinter() = default;

CupsPrinter::CupsPrinter(std::string fontFile, int faceIndex) : fontFile_(std::move(fontFile)), faceIndex_(faceIndex) {}

// Keeps the queue name in destination_ for the later calls: "office/duplex" is stored as "office",
// a name without a slash whole. The other methods connect only while it is empty, so a changed
// default is noticed only when connect is called again.
void CupsPrinter::connect(std::source_location step) {
    const char* name = cupsGetDefault2(CUPS_HTTP_DEFAULT);
    if (name == nullptr || *name == '\0') {
        // Both cases fail with the same code; the last error only picks the wording, no default
        // set or no answer from the scheduler.
        const std::string why = cupsLastError() == IPP_STATUS_OK || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND
                                    ? "no default printer is set up"
                                    : "the print service (CUPS) does not answer: is its scheduler, package "
                                      "cups-daemon, installed and running? (" +
                                          lastCupsError() + ")";
        fail(FailureCode::DRIVE_NOT_READY, step, why);
    }
    // A default may name an instance of a queue ("queue/instance"); jobs go to the queue.
    destination_ = std::string(name).substr(0, std::string_view(name).find('/'));
}

void CupsPrinter::printPage(const std::vector<std::string>& lines, std::string_view jobName,
                            std::source_location step) {
    if (destination_.empty()) connect(step);
    takeWindowTypefaceUnlessGiven(fontFile_, faceIndex_);
    const std::string title = printJobTitle(jobName);
    std::string pdf;
    try {
        const PrintFace& face = printFace(fontFile_, faceIndex_);
        // Hands over two ways to the same page: a drawing callback, to measure and if need be
        // redraw it, and the ready PDF for when it already fits.
        pdf = fittedPdf(PrintedDocument{title, [&](PageCanvas& canvas) { drawTextPage(canvas, lines, face); },
                                        [&] { return renderPagePdf(lines, fontFile_, faceIndex_, title); }},
                        step);
    } catch (const std::runtime_error& error) {
        fail(FailureCode::FILE_SYSTEM_ERROR, step, std::string("the page cannot be rendered: ") + error.what());
    }
    // Outside the try, so a failure to send is not reported as a failure to render.
    sendPdf(pdf, title, step);
}

void CupsPrinter::printDocument(const PrintedDocument& document, std::source_location step) {
    if (destination_.empty()) connect(step);
    std::string pdf;
    try {
        pdf = fittedPdf(document, step);
    } catch (const std::runtime_error& error) {
        fail(FailureCode::FILE_SYSTEM_ERROR, step, std::string("the pages cannot be rendered: ") + error.what());
    }
    sendPdf(pdf, document.title, step);
}

// The drawing callback serves to measure the marks and, when they must move, runs again onto the
// new PDF, so it has to draw the same page each time.
std::string CupsPrinter::fittedPdf(const PrintedDocument& document, std::source_location step) {
    if (destination_.empty()) connect(step);
    const PageFit fit = fitInto(documentInk(document.draw), printableAreaOf(destination_));
    if (fit.changesNothing()) return document.pdf();
    PdfDocument fitted(document.title, "Mojitan");
    FittedCanvas canvas(fitted, fit);
    document.draw(canvas);
    return fitted.finish();
}

void CupsPrinter::sendPdf(const std::string& pdf, const std::string& title, std::source_location step) {
    if (destination_.empty()) connect(step);
    // The pages are laid out for A4: the printer must not fit them to another paper size.
    cups_option_t* options = nullptr;
    int optionCount = cupsAddOption("media", "iso_a4_210x297mm", 0, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, destination_.c_str(), title.c_str(), optionCount, options);
    // The job has been created with the options by now; freeing them before the check covers the
    // failure path too.
    cupsFreeOptions(optionCount, options);
    if (job == 0) {
        const FailureCode code = schedulerUnreachable(cupsLastError()) ? FailureCode::DRIVE_NOT_READY
                                                                       : FailureCode::FILE_SYSTEM_ERROR;
        fail(code, step, "the printer " + destination_ + " refused the job: " + lastCupsError());
    }
    // The final 1 marks this as the job's last document. Nothing is written unless the start was
    // accepted.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, destination_.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
        // Saved first, since the two cleanup calls replace the last error.
        const std::string why = lastCupsError();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, destination_.c_str());
        // Without the cancel, a job with a partial document would stay in the queue.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, destination_.c_str(), job, 0);
        fail(FailureCode::FILE_SYSTEM_ERROR, step, "the page could not be sent to " + destination_ + ": " + why);
    }
    // The scheduler's verdict on the document arrives only here; accepted writes do not yet mean
    // an accepted page.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, destination_.c_str()) != IPP_STATUS_OK)
        fail(FailureCode::FILE_SYSTEM_ERROR, step, "the printer " + destination_ + " refused the page: " + lastCupsError());
}

} // namespace mojitan::pages
