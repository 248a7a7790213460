// Requests the server refuses: wrong and missing keys, another class's key, path tricks,
// bodies of the wrong size or content, PC numbers out of range. Each gets its answer, and the
// share is byte for byte as before.

#include <map>

#include "server_fixture.h"

namespace mojitan::server::testing {
namespace {

// Every file under the share root with its bytes.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& root) {
    // Ordered by relative path, so two snapshots compare equal whatever order the directory
    // iteration gives.
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).string();
        // Folders get an entry too: a request that only created or removed an empty folder would
        // also break the comparison.
        contents[name] = entry.is_regular_file() ? mojitan::testing::TempFolder::read(entry.path()) : "<folder>";
    }
    return contents;
}

// Builds the bytes of a request by hand, so that odd targets such as "/records/.." and wrong
// headers go out exactly as written. An empty key leaves the Authorization header out. Every line
// in extraHeaders must bring its own CR LF, since the text is put in unchanged before the blank
// line that ends the headers.
std::string request(const std::string& method, const std::string& target, const std::string& key,
                    const std::string& body, const std::string& extraHeaders = {}) {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!key.empty()) text += "Authorization: Bearer " + key + "\r\n";
    text += extraHeaders;
    // The length is the body's true size, so the cases of a wrong size are refused for the size
    // itself and not for a header that disagrees with the body. GET and DELETE send none.
    if (method == "PUT" || method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

// One request to be refused: its full bytes, the status expected, and a label that is printed when
// the status differs.
struct Refused {
    const char* what;
    std::string bytes;
    int status;
    const char* failureCode = nullptr;
};

TEST_F(ServerTest, RefusedRequestsChangeNothing) {
    // What is there before: one record and one log of class Q.
    ASSERT_EQ(putRecord(Q_PUPIL, 7, recordOfMigi())->status, 204);
    // With a record and a log already in place, an overwrite or an extra line shows up as changed
    // bytes, not only as a new file.
    ASSERT_EQ(postLine(Q_PUPIL, 7, lineOf(7, "右", 5, {1}), "before-the-tests-1")->status, 204);
    // Taken after the two accepted writes and before the first refused one; taken earlier, the
    // comparison at the end would fail on the setup itself.
    const auto before = contentsOf(root);

    const std::string record = recordOfMigi();
    // A valid line for PC 7, ending in CR LF; the cases spoil one thing at a time, such as cutting
    // those last two bytes or sending the line twice.
    const std::string line = lineOf(7, "右", 5, {});
    // Well formed and different from the id used in the setup, so a bad line is refused for its
    // content and not as a reused id.
    const std::string id = "Mojitan-Line-Id: refused-line-id-01\r\n";
    const std::string records7 = "/api/v1/classes/q/records/7";
    const std::string logs7 = "/api/v1/classes/q/logs/7";
    // A number written properly but out of range (0, 41) gets 422, one not written as a plain
    // number (07, -1, ..) gets 400. Records are 5 bytes, three of marks and two of kanji, so 4
    // bytes give 400 and 6 give 413. Marks run from the top bit: 0x80 is stroke 1, 0x08 stroke 5,
    // so 0x04 marks stroke 6 of 右, which has 5. That literal needs its explicit length 3, or it
    // would end at the first NUL. The 405 cases on records carry the teacher's key, so the method
    // alone is at fault.
    const std::vector<Refused> cases = {
        {"no key", request("PUT", records7, "", record), 403},
        {"a wrong key", request("PUT", records7, Q_PUPIL + "x", record), 403},
        {"another class's key", request("PUT", records7, R_PUPIL, record), 403},
        {"a key in the query", request("PUT", records7 + "?key=" + Q_PUPIL, "", record), 403},
        {"a pupil reading the table", request("GET", "/api/v1/classes/q/records", Q_PUPIL, ""), 403},
        {"a pupil reading a log", request("GET", logs7, Q_PUPIL, ""), 403},
        {"an unknown class", request("PUT", "/api/v1/classes/s/records/7", Q_PUPIL, record), 404},
        {"a class in upper case", request("PUT", "/api/v1/classes/Q/records/7", Q_PUPIL, record), 404},
        {"PC 0", request("PUT", "/api/v1/classes/q/records/0", Q_PUPIL, record), 422},
        {"PC 41", request("PUT", "/api/v1/classes/q/records/41", Q_PUPIL, record), 422},
        {"PC 07", request("PUT", "/api/v1/classes/q/records/07", Q_PUPIL, record), 400},
        {"PC -1", request("PUT", "/api/v1/classes/q/records/-1", Q_PUPIL, record), 400},
        {"PC ..", request("PUT", "/api/v1/classes/q/records/..", Q_PUPIL, record), 400},
        {"PC %2e%2e", request("PUT", "/api/v1/classes/q/records/%2e%2e", Q_PUPIL, record), 400},
        {"PC 7 and a NUL", request("PUT", "/api/v1/classes/q/records/7%00", Q_PUPIL, record), 400},
        {"PC ..\\7", request("PUT", "/api/v1/classes/q/records/..%5c7", Q_PUPIL, record), 400},
        {"a record path a level deeper", request("PUT", "/api/v1/classes/q/records/7/x", Q_PUPIL, record), 404},
        {"a record of 4 bytes", request("PUT", records7, Q_PUPIL, record.substr(0, 4)), 400},
        {"a record of 6 bytes", request("PUT", records7, Q_PUPIL, record + "x"), 413},
        {"a record without a length", "PUT " + records7 + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer " +
                                          Q_PUPIL + "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n" + record + "\r\n0\r\n\r\n",
         411},
        {"a kanji outside the curriculum", request("PUT", records7, Q_PUPIL, std::string(3, '\0') + toCp932("海")), 422},
        {"a record of a one-byte kanji", request("PUT", records7, Q_PUPIL, std::string(3, '\0') + "a "), 422},
        {"stroke 6 of 右 marked", request("PUT", records7, Q_PUPIL, std::string("\x04\0\0", 3) + toCp932("右")), 422},
        {"a log line of another PC", request("POST", logs7, Q_PUPIL, lineOf(8, "右", 5, {}), id), 422},
        {"a log line of a kanji outside", request("POST", logs7, Q_PUPIL, lineOf(7, "海", 9, {}), id), 422},
        {"a log line with a wrong stroke count", request("POST", logs7, Q_PUPIL, lineOf(7, "右", 6, {}), id), 422},
        {"a log line without CR LF", request("POST", logs7, Q_PUPIL, line.substr(0, line.size() - 2), id), 422},
        {"two log lines", request("POST", logs7, Q_PUPIL, line + line, id), 422},
        {"a log line in UTF-8", request("POST", logs7, Q_PUPIL, "2026-12-18 09:00:00,7,右,5,,0,web\r\n", id), 422},
        {"a log line quoted", request("POST", logs7, Q_PUPIL, "2026-12-18 09:00:00,7,\"" + toCp932("右") + "\",5,,0,web\r\n", id), 422},
        {"a log line with a bad host", request("POST", logs7, Q_PUPIL, "2026-12-18 09:00:00,7," + toCp932("右") + ",5,,0,a b\r\n", id), 422},
        {"the log header", request("POST", logs7, Q_PUPIL, resultLogHeader(), id), 422},
        {"a log line without an id", request("POST", logs7, Q_PUPIL, line), 400},
        {"a log line with a short id", request("POST", logs7, Q_PUPIL, line, "Mojitan-Line-Id: short\r\n"), 400},
        {"a log line with an id of ../", request("POST", logs7, Q_PUPIL, line, "Mojitan-Line-Id: ../../../../etc/passwd\r\n"), 400},
        {"a log line of 600 bytes", request("POST", logs7, Q_PUPIL, std::string(598, 'x') + "\r\n", id), 413},
        {"a body of 10 000 bytes", request("PUT", records7, Q_PUPIL, std::string(10'000, 'x')), 413},
        {"DELETE a record", request("DELETE", records7, Q_TEACHER, ""), 405},
        {"GET a record", request("GET", records7, Q_TEACHER, ""), 405},
        {"PUT the table", request("PUT", "/api/v1/classes/q/records", Q_TEACHER, record), 405},
        {"PUT a web file", request("PUT", "/pupil.html", "", "<html>"), 405},
        {"POST a curriculum file", request("POST", "/curriculum/x.txt", "", "x"), 405},
    };
    for (const Refused& refused : cases) {
        const std::string answer = rawExchange(port, refused.bytes);
        // EXPECT and not ASSERT, so one wrong status does not hide the cases after it.
        EXPECT_EQ(statusOf(answer), refused.status) << refused.what << "\n" << answer.substr(0, 300);
    }
    // Compared once after all cases: a difference tells that some request wrote to the share, not
    // which one.
    EXPECT_EQ(contentsOf(root), before);
}

TEST_F(ServerTest, PathTricksReachNoFileOutsideTheFolders) {
    // Files the tricks aim at: beside the web folder, the keys, /etc.
    temp.write("secret.txt", "secret");
    std::filesystem::create_symlink(temp.path() / "secret.txt", temp.path() / "web" / "linked.txt");
    // A link to the parent folder lets /up/secret.txt lead out of the web folder without any dots
    // in the target.
    std::filesystem::create_symlink(temp.path(), temp.path() / "web" / "up");
    // A hard link is a plain file under the web folder, with no link to resolve, so its path alone
    // does not give it away; 404 is expected all the same.
    std::filesystem::create_hard_link(temp.path() / "secret.txt", temp.path() / "web" / "hard.txt");
    temp.write("web/.hidden", "hidden");
    // Targets malformed in themselves expect 400: dot segments, backslashes (%5c), a NUL, overlong
    // UTF-8 forms of the dot (%c0%ae, %e0%80%ae), an empty name. Well-formed ones that must not be
    // served expect 404, like the links, device names and /etc/passwd, which with a doubled slash
    // in front becomes 400.
    const std::vector<std::pair<std::string, int>> cases = {
        {"/../secret.txt", 400},
        {"/%2e%2e/secret.txt", 400},
        {"/%2E%2E%2Fsecret.txt", 400},
        {"/..%5csecret.txt", 400},
        {"/%5c..%5csecret.txt", 400},
        {"/curriculum/../secret.txt", 400},
        {"/curriculum/%2e%2e/%2e%2e/secret.txt", 400},
        {"/curriculum/%c0%ae%c0%ae/secret.txt", 400},
        {"/%c0%ae%c0%ae/secret.txt", 400},
        {"/%e0%80%ae%e0%80%ae/secret.txt", 400},
        {"/pupil.html%00.png", 400},
        {"/CON", 404},
        {"/curriculum/NUL.txt", 404},
        {"/.hidden", 400},
        {"/linked.txt", 404},
        {"/up/secret.txt", 404},
        {"/hard.txt", 404},
        {"//etc/passwd", 400},
        {"/etc/passwd", 404},
        {"/curriculum/", 400},
        {"/curriculum/%ff.txt", 400},
        {"/curriculum/%f0%9f%98%80.txt", 400},  // no CP932 name
    };
    for (const auto& [target, status] : cases) {
        // Sent raw, since an HTTP client may tidy dot segments or escapes before they reach the
        // server.
        const std::string answer = rawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(statusOf(answer), status) << target << "\n" << answer.substr(0, 200);
        // Searches the whole answer, headers included. As most targets contain the word
        // themselves, an error text that repeated the path would fail here too.
        EXPECT_EQ(answer.find("secret"), std::string::npos) << target;
    }
}

} // namespace
} // namespace mojitan::server::testing
