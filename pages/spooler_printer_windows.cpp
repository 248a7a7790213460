// Printing on the default printer of the Windows spooler.
#include "pages/spooler_printer.h"

#include <windows.h>
#include <winspool.h>
#include <cairo-win32.h>

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <functional>
#include <stdexcept>
#include <vector>

#include "pages/print_face.h"
#include "pages/printable_area.h"
#include "pages/printed_page.h"
#include "shared/files/failure.h"
#include "shared/files/wide_text_windows.h"

namespace mojitan::pages {

namespace {

using Step = std::source_location;

// The default printer's name; empty with the reason in `error` when there is none.
std::wstring defaultPrinter(DWORD& error) {
    DWORD size = 0;
    error = ::GetDefaultPrinterW(nullptr, &size) ? 0 : ::GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER || size == 0) {
        if (error == 0) error = ERROR_FILE_NOT_FOUND;
        return {};
    }
    std::wstring name(size, L'\0');
    if (!::GetDefaultPrinterW(name.data(), &size)) {
        error = ::GetLastError();
        return {};
    }
    name.resize(std::wcslen(name.c_str()));
    error = name.empty() ? ERROR_FILE_NOT_FOUND : 0;
    return name;
}

// The printer's own settings with A4 portrait asked for, merged by its driver (which keeps
// what it cannot change); empty when the driver gives none, and the job takes its defaults.
std::vector<std::byte> a4PortraitSettings(HANDLE printer, std::wstring& name) {
    const LONG size = ::DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    if (size < static_cast<LONG>(sizeof(DEVMODEW))) return {};
    std::vector<std::byte> asked(static_cast<std::size_t>(size));
    auto* mode = reinterpret_cast<DEVMODEW*>(asked.data());
    if (::DocumentPropertiesW(nullptr, printer, name.data(), mode, nullptr, DM_OUT_BUFFER) != IDOK) return {};
    // A form name or a paper length and width would stand for the driver's default paper.
    mode->dmFields &= ~static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
    mode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
    mode->dmPaperSize = DMPAPER_A4;
    mode->dmOrientation = DMORIENT_PORTRAIT;
    std::vector<std::byte> merged(asked.size());
    if (::DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(merged.data()), mode,
                              DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
        return asked;
    return merged;
}

// One job on the printer, its pages the canvas: each page is drawn with cairo onto the
// printer's device context (cairo's win32 printing surface), in points from the paper's
// top-left corner, A4 portrait.
class SpoolerJob final : public PageCanvas {
public:
    SpoolerJob(const std::string& utf8Printer, const std::string& utf8Title, Step step) : printer_(utf8Printer) {
        std::wstring name = wideFromUtf8(utf8Printer);
        HANDLE handle = nullptr;
        if (!::OpenPrinterW(name.data(), &handle, nullptr))
            fail(FailureCode::DRIVE_NOT_READY, step,
                 "the printer " + printer_ + " cannot be reached: " + windowsErrorText(::GetLastError()));
        std::vector<std::byte> settings = a4PortraitSettings(handle, name);
        ::ClosePrinter(handle);
        dc_ = ::CreateDCW(L"WINSPOOL", name.c_str(), nullptr,
                          settings.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(settings.data()));
        if (dc_ == nullptr)
            fail(FailureCode::FILE_SYSTEM_ERROR, step,
                 "the printer " + printer_ + " cannot be set up for the job: " + windowsErrorText(::GetLastError()));
        const std::wstring title = wideFromUtf8(utf8Title.empty() ? std::string("Mojitan") : utf8Title);
        DOCINFOW document{};
        document.cbSize = sizeof document;
        document.lpszDocName = title.c_str();
        if (::StartDocW(dc_, &document) <= 0) {
            const DWORD error = ::GetLastError();
            abandon();
            fail(FailureCode::FILE_SYSTEM_ERROR, step, "the printer " + printer_ + " refused the job: " + windowsErrorText(error));
        }
        started_ = true;
        surface_ = cairo_win32_printing_surface_create(dc_);
        if (::StartPage(dc_) <= 0) {
            const DWORD error = ::GetLastError();
            abandon();
            fail(FailureCode::FILE_SYSTEM_ERROR, step, "the printer " + printer_ + " refused the page: " + windowsErrorText(error));
        }
        cr_ = cairo_create(surface_);
        // The device context counts in the printer's dots from the corner of its printable
        // area; the pages count in points from the paper's corner.
        const double dotsX = ::GetDeviceCaps(dc_, LOGPIXELSX), dotsY = ::GetDeviceCaps(dc_, LOGPIXELSY);
        const int offsetX = ::GetDeviceCaps(dc_, PHYSICALOFFSETX), offsetY = ::GetDeviceCaps(dc_, PHYSICALOFFSETY);
        cairo_translate(cr_, -offsetX, -offsetY);
        cairo_scale(cr_, dotsX / 72.0, dotsY / 72.0);
        // The printable area is HORZRES × VERTRES dots at the offset on the paper of
        // PHYSICALWIDTH × PHYSICALHEIGHT dots.
        if (dotsX > 0 && dotsY > 0) {
            const int width = ::GetDeviceCaps(dc_, PHYSICALWIDTH), height = ::GetDeviceCaps(dc_, PHYSICALHEIGHT);
            const int printableWidth = ::GetDeviceCaps(dc_, HORZRES), printableHeight = ::GetDeviceCaps(dc_, VERTRES);
            if (width > 0 && height > 0 && printableWidth > 0 && printableHeight > 0)
                area_ = {offsetX * 72.0 / dotsX, offsetY * 72.0 / dotsY,
                         std::max(0, width - offsetX - printableWidth) * 72.0 / dotsX,
                         std::max(0, height - offsetY - printableHeight) * 72.0 / dotsY};
        }
    }
    ~SpoolerJob() override { abandon(); }
    SpoolerJob(const SpoolerJob&) = delete;
    SpoolerJob& operator=(const SpoolerJob&) = delete;

    cairo_t* page() override { return cr_; }
    // The edges of the paper the driver says it cannot print on.
    const PrintableArea& printableArea() const { return area_; }

    void nextPage() override {
        if (const DWORD error = endPage(); error != 0)
            throw std::runtime_error("the printer did not take page " + std::to_string(pages_) + ": " +
                                     windowsErrorText(error));
        if (::StartPage(dc_) <= 0)
            throw std::runtime_error("the printer refused page " + std::to_string(pages_ + 1) + ": " +
                                     windowsErrorText(::GetLastError()));
    }

    // Ends the last page and the job: the job goes to the printer now.
    void finish(Step step) {
        if (const DWORD error = endPage(); error != 0)
            fail(FailureCode::FILE_SYSTEM_ERROR, step,
                 "the printer " + printer_ + " did not take page " + std::to_string(pages_) + ": " + windowsErrorText(error));
        cairo_destroy(cr_);
        cr_ = nullptr;
        cairo_surface_finish(surface_);
        const cairo_status_t status = cairo_surface_status(surface_);
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        if (status != CAIRO_STATUS_SUCCESS)
            fail(FailureCode::FILE_SYSTEM_ERROR, step,
                 std::string("the pages cannot be drawn for the printer: ") + cairo_status_to_string(status));
        const bool ended = ::EndDoc(dc_) > 0;
        const DWORD error = ::GetLastError();
        started_ = false;
        ::DeleteDC(dc_);
        dc_ = nullptr;
        if (!ended)
            fail(FailureCode::FILE_SYSTEM_ERROR, step, "the printer " + printer_ + " refused the job: " + windowsErrorText(error));
    }

private:
    // Hands the page drawn to the printer; the Windows error, or 0.
    DWORD endPage() {
        // cairo replays what was drawn onto the device context when the page is shown.
        cairo_show_page(cr_);
        ++pages_;
        if (const cairo_status_t status = cairo_status(cr_); status != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(std::string("the page cannot be drawn for the printer: ") +
                                     cairo_status_to_string(status));
        return ::EndPage(dc_) > 0 ? 0 : (::GetLastError() != 0 ? ::GetLastError() : ERROR_GEN_FAILURE);
    }

    // A job broken off: nothing of it is printed.
    void abandon() {
        if (started_) ::AbortDoc(dc_);
        started_ = false;
        if (cr_ != nullptr) cairo_destroy(cr_);
        cr_ = nullptr;
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
        surface_ = nullptr;
        if (dc_ != nullptr) ::DeleteDC(dc_);
        dc_ = nullptr;
    }

    std::string printer_;
    HDC dc_ = nullptr;
    bool started_ = false;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int pages_ = 0;
    PrintableArea area_;
};

void printJob(const std::string& printer, const std::string& utf8Title,
              const std::function<void(PageCanvas&)>& draw, Step step) {
    InkBox ink;
    try {
        ink = documentInk(draw);
    } catch (const std::runtime_error& error) {
        fail(FailureCode::FILE_SYSTEM_ERROR, step, std::string("the pages cannot be printed: ") + error.what());
    }
    SpoolerJob job(printer, utf8Title, step);
    // Marks the driver cannot reach are moved inside its printable area; a document inside
    // it is drawn as it is.
    const PageFit fit = fitInto(ink, job.printableArea());
    try {
        if (fit.changesNothing()) {
            draw(job);
        } else {
            FittedCanvas fitted(job, fit);
            draw(fitted);
        }
    } catch (const std::runtime_error& error) {
        fail(FailureCode::FILE_SYSTEM_ERROR, step, std::string("the pages cannot be printed: ") + error.what());
    }
    job.finish(step);
}

} // namespace

SpoolerPrinter::SpoolerPrinter() = default;

SpoolerPrinter::SpoolerPrinter(std::string fontFile, int faceIndex)
    : fontFile_(std::move(fontFile)), faceIndex_(faceIndex) {}

void SpoolerPrinter::connect(std::source_location step) {
    DWORD error = 0;
    const std::wstring name = defaultPrinter(error);
    if (name.empty())
        fail(FailureCode::DRIVE_NOT_READY, step,
             error == ERROR_FILE_NOT_FOUND ? std::string("no default printer is set up")
                                           : "the default printer cannot be found: " + windowsErrorText(error));
    printer_ = utf8FromWide(name);
}

void SpoolerPrinter::printPage(const std::vector<std::string>& lines, std::string_view jobName,
                               std::source_location step) {
    if (printer_.empty()) connect(step);
    takeWindowTypefaceUnlessGiven(fontFile_, faceIndex_);
    const std::string title = printJobTitle(jobName);
    const PrintFace* face = nullptr;
    try {
        face = &printFace(fontFile_, faceIndex_);
    } catch (const std::runtime_error& error) {
        fail(FailureCode::FILE_SYSTEM_ERROR, step, std::string("the page cannot be rendered: ") + error.what());
    }
    printJob(printer_, title, [&](PageCanvas& canvas) { drawTextPage(canvas, lines, *face); }, step);
}

void SpoolerPrinter::printDocument(const PrintedDocument& document, std::source_location step) {
    if (printer_.empty()) connect(step);
    printJob(printer_, document.title, document.draw, step);
}

} // namespace mojitan::pages
