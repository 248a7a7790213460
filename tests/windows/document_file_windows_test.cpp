// The teacher's documents on Windows, by wide paths: saved into the Documents folder under the
// first free name (a PDF and its CSV together), written over a file whole, into a device in
// place, never into a folder; a document of two files is placed together or not at all.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pages/document_file.h"
#include "shared/files/failure.h"
#include "shared/files/utf8_path.h"
#include "tests/support/failure_matchers.h"
#include "tests/support/temp_folder.h"

namespace mojitan::pages {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Directory order is unspecified, so the names are sorted to let the tests compare whole lists.
// The order is by UTF-8 bytes, which puts ASCII names before Japanese ones. Subfolders are listed
// too, which is why "drives", made by none of these tests, stands in each expected list.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WindowsDocuments, AreSavedInTheDocumentsFolderUnderTheFirstFreeNameAndTouchNoOther) {
    // The real Documents folder is only looked up, never written to; the saves below go to the
    // temporary folder.
    const fs::path documents = documentsFolder();
    EXPECT_TRUE(fs::is_directory(documents)) << utf8Of(documents);

    TempFolder folder;
    // Only the CSV of number 2 is taken. A number counts as free only when no part of the document
    // has a file there, so the PDF must skip (2) as well.
    folder.write("筆順のまとめ (2).csv", "someone else's");
    const std::vector<DocumentPart> parts{{".pdf", "%PDF-1"}, {".csv", "a,b\r\n"}};
    // The first call finds the plain name free. The second finds it taken, then (2) half taken,
    // and lands on (3). The path returned is that of the first part, here the PDF.
    const fs::path first = saveNewDocumentFiles(folder.path(), "筆順のまとめ", parts);
    const fs::path third = saveNewDocumentFiles(folder.path(), "筆順のまとめ", parts);
    EXPECT_EQ(utf8Of(first.filename()), "筆順のまとめ.pdf");
    EXPECT_EQ(utf8Of(third.filename()), "筆順のまとめ (3).pdf") << "(2) has a CSV already";
    // " (2)" sorts before ".csv" because a space (0x20) is less than a full stop (0x2E).
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"drives", "筆順のまとめ (2).csv", "筆順のまとめ (3).csv",
                                                                "筆順のまとめ (3).pdf", "筆順のまとめ.csv",
                                                                "筆順のまとめ.pdf"}));
    EXPECT_EQ(TempFolder::read(folder.path() / pathFromUtf8("筆順のまとめ (2).csv")), "someone else's");
    EXPECT_EQ(TempFolder::read(third), "%PDF-1");
    EXPECT_FAILURE(saveNewDocumentFiles(folder.path() / L"missing", "x", parts), FailureCode::NOT_FOUND);
}

TEST(WindowsDocuments, ANamedFileIsReplacedWholeADeviceWrittenInPlaceAndAFolderRefused) {
    TempFolder folder;
    const fs::path sheet = folder.write("プリント.pdf", "the old sheet");
    writeDocumentFile(sheet, "the new sheet");
    EXPECT_EQ(TempFolder::read(sheet), "the new sheet");
    const fs::path fresh = folder.path() / L"new.pdf";
    writeDocumentFile(fresh, "made");
    EXPECT_EQ(TempFolder::read(fresh), "made");
    // An exact list, so a leftover working file under whatever name would fail it.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"drives", "new.pdf", "プリント.pdf"}))
        << "no temporary file left";

    // Windows takes NUL as the device in either case, and with an extension after it too.
    for (const wchar_t* device : {L"NUL", L"nul.pdf"}) {
        EXPECT_TRUE(documentTarget(folder.path() / device).stream) << utf8Of(device);
        writeDocumentFile(folder.path() / device, "into the device");
    }
    // The list is unchanged: neither device name became a file in the folder.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"drives", "new.pdf", "プリント.pdf"}));

    fs::create_directories(folder.path() / L"folder.pdf");
    EXPECT_FAILURE(writeDocumentFile(folder.path() / L"folder.pdf", "x"), FailureCode::ACCESS_DENIED);
    EXPECT_TRUE(fs::is_empty(folder.path() / L"folder.pdf"));
    EXPECT_FAILURE(writeDocumentFile(folder.path() / L"missing" / L"a.pdf", "x"), FailureCode::NOT_FOUND);
}

TEST(WindowsDocuments, TheFilesOfADocumentArePlacedTogetherOrNotAtAll) {
    TempFolder folder;
    const fs::path pdf = folder.write("report.pdf", "old pdf"), csv = folder.write("report.csv", "old csv");
    writeDocumentFiles({{pdf, "new pdf"}, {csv, "new csv"}});
    EXPECT_EQ(TempFolder::read(pdf), "new pdf");
    EXPECT_EQ(TempFolder::read(csv), "new csv");

    // The CSV's place is taken by a file that cannot be replaced: the PDF stays the old one.
    const fs::path locked = folder.write("locked.csv", "kept");
    const fs::path lockedPdf = folder.write("locked.pdf", "old pdf");
    // Sharing only reads makes Windows refuse others who open the file to write, delete or rename
    // it while this handle is open.
    HANDLE holder = ::CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The PDF comes first and could be replaced by itself, so only the CSV's failure can keep it
    // old.
    EXPECT_THROW(writeDocumentFiles({{lockedPdf, "new pdf"}, {locked, "new csv"}}), Failure);
    ::CloseHandle(holder);
    EXPECT_EQ(TempFolder::read(lockedPdf), "old pdf");
    EXPECT_EQ(TempFolder::read(locked), "kept");
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"drives", "locked.csv", "locked.pdf", "report.csv", "report.pdf"}))
        << "no temporary file left";
}

} // namespace
} // namespace mojitan::pages
