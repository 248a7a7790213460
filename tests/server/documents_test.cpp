// The teacher's documents from the real server over the build's curriculum: the printout of a
// kanji with a browser's record in it, the practice sheets, the lesson report and its CSV, each
// read back with pdftotext; a pupil's key and choices outside the curriculum are refused.

#include <cstdio>

#include "server_fixture.h"
#include "server_process.h"

namespace mojitan::server::testing {
namespace {

using mojitan::testing::TempFolder;

// Writes the PDF to a file because pdftotext reads it by path; the "-" sends its text to the pipe.
// With -layout the cells of a table row stay on one line, which the search for "7番 X O O O O"
// needs. If the tool cannot run, its message is discarded and the text is empty, so the searches
// in the test fail.
std::string textOfPdf(const TempFolder& temp, const std::string& pdf) {
    const auto file = temp.write("document.pdf", pdf);
    std::string text;
    FILE* pipe = ::popen(("pdftotext -layout " + file.string() + " - 2>/dev/null").c_str(), "r");
    char buffer[4096];
    // fread gives 0 at the end of the output; only the n bytes just read are appended, as the
    // buffer has no terminator.
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    if (pipe != nullptr) ::pclose(pipe);
    return text;
}

// One server answers the whole test, and the order counts: the record and the log line are saved
// with the pupil's key first, since the printout, the report and the CSV are made from them.
TEST(ServerDocumentsTest, ThePrintoutSheetsAndReportAreTheProgramsOwn) {
    TempFolder temp;
    const std::filesystem::path root = temp.path() / "share";
    std::filesystem::create_directories(root / "q");
    const ClassKeys keys = writeServerSettings(temp.path() / "server.conf", root);
    ServerProcess server(temp.path() / "server.conf", temp.path() / "messages.txt");
    ASSERT_GT(server.port(), 0) << server.messages();
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(30);
    const httplib::Headers pupil{{"Authorization", "Bearer " + keys.pupil}};
    const httplib::Headers teacher{{"Authorization", "Bearer " + keys.teacher}};

    // PC 7 saved 右 with its first stroke wrong, and logged it today.
    ASSERT_EQ(client.Put("/api/v1/classes/q/records/7", pupil, recordOfMigi(0x80), "application/octet-stream")->status, 204);
    LoggedTest test = LoggedTest::now();
    test.pc = 7;
    test.kanji = toCp932("右");
    test.strokeCount = 5;
    // Strokes count from 1 here; in the record saved above the same first stroke is the top bit,
    // 0x80.
    test.wrongStrokes = {1};
    test.host = "web";
    ASSERT_EQ(client.Post("/api/v1/classes/q/logs/7", {{"Authorization", "Bearer " + keys.pupil}, {"Mojitan-Line-Id", "document-test-line-1"}},
                          test.line(), "text/csv")
                  ->status,
              204);

    // The query carries 右 as percent-encoded UTF-8, while the log line above holds it in CP932.
    auto printout = client.Get("/api/v1/classes/q/printout.pdf?kanji=%E5%8F%B3", teacher);
    ASSERT_TRUE(printout);
    ASSERT_EQ(printout->status, 200) << printout->body;
    EXPECT_EQ(printout->get_header_value("Content-Type"), "application/pdf");
    const std::string table = textOfPdf(temp, printout->body);
    EXPECT_NE(table.find("まちがえやすい筆順調べ"), std::string::npos) << table;
    EXPECT_NE(table.find("漢字｢右｣"), std::string::npos) << table;
    // The record's 0x80 is 10000 in its upper five bits: X for the first stroke, O for the other
    // four.
    EXPECT_NE(table.find("7番 X O O O O"), std::string::npos) << table;

    auto sheets = client.Get("/api/v1/classes/q/sheets.pdf?category=1%E5%B9%B4%E7%94%9F&kanji=%E5%8F%B3", teacher);
    ASSERT_EQ(sheets->status, 200) << sheets->body;
    const std::string sheet = textOfPdf(temp, sheets->body);
    EXPECT_NE(sheet.find("1年生の漢字"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("右"), std::string::npos);

    auto report = client.Get("/api/v1/classes/q/report.pdf", teacher);
    ASSERT_EQ(report->status, 200) << report->body;
    EXPECT_NE(textOfPdf(temp, report->body).find("検査 1回"), std::string::npos);
    auto csv = client.Get("/api/v1/classes/q/report.csv", teacher);
    ASSERT_EQ(csv->status, 200);
    // The CSV is searched for the CP932 bytes, unlike the PDFs, whose extracted text is compared
    // as UTF-8.
    EXPECT_NE(csv->body.find(toCp932("右")), std::string::npos);

    // 400 stands for a parameter that is absent or cannot be read, such as month 13; 422 for one
    // that reads well but does not fit, such as a range whose end comes before its start.
    const std::pair<std::string, int> refused[] = {
        {"/api/v1/classes/q/printout.pdf?kanji=%E9%AC%B1", 422},  // 鬱: no kanji of the curriculum
        {"/api/v1/classes/q/printout.pdf", 400},
        {"/api/v1/classes/q/sheets.pdf?category=..%2F..%2Fetc", 422},
        {"/api/v1/classes/q/sheets.pdf?category=1%E5%B9%B4%E7%94%9F&kanji=%E6%B5%B7", 422},  // 海 is of 2年生
        {"/api/v1/classes/q/report.pdf?from=2026-13-01", 400},
        {"/api/v1/classes/q/report.pdf?from=2026-12-02&to=2026-12-01", 422},
    };
    for (const auto& [target, status] : refused) {
        auto answer = client.Get(target.c_str(), teacher);
        ASSERT_TRUE(answer) << target;
        EXPECT_EQ(answer->status, status) << target << ": " << answer->body;
    }
    // The same address gave the teacher a 200 above, so the 403 comes from the key alone.
    EXPECT_EQ(client.Get("/api/v1/classes/q/printout.pdf?kanji=%E5%8F%B3", pupil)->status, 403);
}

} // namespace
} // namespace mojitan::server::testing
