/*
 * Tests build on ServerTest, whose SetUp writes the files, starts a ClassServer on a port the
 * system picks and runs it on a thread of its own. The request helpers make a fresh client for
 * that port on each call, so no connection is carried from one request to the next. start() sets
 * the server, the port and the thread in that order, and stop() ends them. The free functions make
 * the bytes that tests send and then look for in the share, or speak to the port without an HTTP
 * client.
 */
#pragma once
// A class server on a free loopback port for one test, over a temporary share (class Q and
// class R, their folders made), a web folder and a curriculum folder of a few files, and a
// curriculum of 右 (5 strokes), 一 (1) and 森 (12). Requests go over real HTTP.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "server/class_server.h"
#include "shared/files/cp932.h"
#include "tests/support/logged_test.h"
#include "tests/support/temp_folder.h"

namespace mojitan::server::testing {

// The four keys all differ, so the key alone decides both the class and the role a request is made
// with.
inline const std::string Q_PUPIL = "qpupil-0123456789abcdefghijklmnopqrstuvwxyzAB";
inline const std::string Q_TEACHER = "qteacher-0123456789abcdefghijklmnopqrstuvwxyz";
inline const std::string R_PUPIL = "rpupil-0123456789abcdefghijklmnopqrstuvwxyzAB";
inline const std::string R_TEACHER = "rteacher-0123456789abcdefghijklmnopqrstuvwxyz";

// The literals are UTF-8 and go in as CP932, as in recordOfMigi, so a record's kanji and its
// curriculum entry are the same bytes.
inline CurriculumIndex smallCurriculum() {
    CurriculumIndex curriculum;
    curriculum.add(toCp932("右"), 5);
    curriculum.add(toCp932("一"), 1);
    curriculum.add(toCp932("森"), 12);
    return curriculum;
}

// A record of 右 with the given first mask byte.
inline std::string recordOfMigi(unsigned char firstMask = 0x80) {
    // Five bytes: three of mask and the two CP932 bytes of 右. The default 0x80 sets only the top
    // bit of the first mask byte.
    return std::string(1, static_cast<char>(firstMask)) + std::string(2, '\0') + toCp932("右");
}

inline std::string lineOf(int pc, const std::string& utf8Kanji, int strokes, std::vector<int> wrong, int hour = 9) {
    // The date is fixed and only the hour can be moved, so a test can build the same line again
    // and compare it with the log.
    LoggedTest test = mojitan::testing::loggedTest(LogDate{2026, 12, 18}, hour, pc, utf8Kanji, strokes, std::move(wrong));
    test.host = "web";
    return test.line();
}

// Raw bytes to the server and its whole answer (the connection closed by either side).
inline std::string rawExchange(int port, const std::string& bytes, int waitMilliseconds = 5000) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // No connection gives an empty answer, which statusOf turns into 0.
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return {};
    }
    (void)::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    // Polling in steps of 100 ms lets the deadline be checked while the server is silent. What has
    // arrived by then is returned, even if the connection is still open.
    while (std::chrono::steady_clock::now() < until) {
        pollfd look{sock, POLLIN, 0};
        if (::poll(&look, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(sock);
    return answer;
}

inline int statusOf(const std::string& answer) {
    // "HTTP/1.1 " takes 9 characters, so the code sits at 9 to 11 and 12 is the shortest length
    // that holds it: "HTTP/1.1 404 Not Found" gives 404.
    if (answer.size() < 12 || !answer.starts_with("HTTP/1.1 ")) return 0;
    return std::stoi(answer.substr(9, 3));
}

class ServerTest : public ::testing::Test {
protected:
    mojitan::testing::TempFolder temp;
    // Built from temp, which therefore has to be declared before it.
    std::filesystem::path root = temp.path() / "drives";
    std::unique_ptr<ClassServer> server;
    std::thread serving;
    int port = 0;

    // A derived fixture can change these before it calls start(), as the TLS tests do with the
    // certificate and key.
    ServerSettings settingsForTest() const {
        ServerSettings settings;
        settings.shareRoot = root;
        settings.classes = {'q', 'r'};
        settings.listenAddress = "127.0.0.1";
        settings.port = 0;
        settings.webFolder = temp.path() / "web";
        settings.curriculumFolder = temp.path() / "curriculum";
        settings.threads = 16;
        settings.connectionsPerClient = 12;
        settings.requestSeconds = 2;
        settings.keepAliveSeconds = 1;
        return settings;
    }

    void SetUp() override {
        temp.addDrive('q');
        temp.addDrive('r');
        temp.write("web/pupil.html", "<!DOCTYPE html><title>pupil</title>");
        // The length 8 is needed because the literal begins with a NUL and would otherwise give an
        // empty string. The 3000 equal bytes compress well, which the gzip test relies on.
        temp.write("web/mojitan.wasm", std::string("\0asm\1\0\0\0", 8) + std::string(3000, 'w'));
        temp.write("web/mojitan.js", "console.log('" + std::string(3000, 'x') + "');\n");
        temp.write("web/app.0123abcd.js", "var a = 1;\n");
        temp.write(std::string("curriculum/") + "漢字データ/右.txt", toCp932("右のデータ\r\n"));
        start(settingsForTest());
    }

    void start(const ServerSettings& settings) {
        std::map<char, ClassKeys> keys{{'q', {Q_PUPIL, Q_TEACHER}}, {'r', {R_PUPIL, R_TEACHER}}};
        server = std::make_unique<ClassServer>(settings, keys, smallCurriculum());
        // Binding happens before the thread starts, so the port is known before a request is made.
        // If the assertion fails, no thread runs, and stop() allows for that with joinable().
        port = server->bind();
        ASSERT_GT(port, 0);
        serving = std::thread([this] { server->run(); });
    }

    // The server is told to stop before the join, which waits for run() to return, and is
    // destroyed only after it, since the thread uses it. A second call does nothing.
    void stop() {
        if (!server) return;
        server->stop();
        if (serving.joinable()) serving.join();
        server.reset();
    }

    void TearDown() override { stop(); }

    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(5);
        c.set_read_timeout(10);
        return c;
    }

    static httplib::Headers bearer(const std::string& key) {
        // An empty key sends no Authorization header at all, not a "Bearer" with nothing after it.
        return key.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", "Bearer " + key}};
    }

    std::filesystem::path recordFile(char letter, int pc) const {
        return root / std::string(1, letter) / "mjtn" / (std::to_string(pc) + ".dat");
    }
    std::filesystem::path logFile(char letter, int pc) const {
        return root / std::string(1, letter) / "mjtn" / "log" / (std::to_string(pc) + ".csv");
    }

    httplib::Result putRecord(const std::string& key, int pcOrAny, const std::string& body, char letter = 'q') {
        return client().Put(("/api/v1/classes/" + std::string(1, letter) + "/records/" + std::to_string(pcOrAny)).c_str(),
                            bearer(key), body, "application/octet-stream");
    }
    httplib::Result postLine(const std::string& key, int pc, const std::string& line, const std::string& id,
                             char letter = 'q') {
        httplib::Headers headers = bearer(key);
        // An empty id leaves the header out. Sending the same id again stands for a page's retry
        // of the same line.
        if (!id.empty()) headers.emplace("Mojitan-Line-Id", id);
        return client().Post(("/api/v1/classes/" + std::string(1, letter) + "/logs/" + std::to_string(pc)).c_str(),
                             headers, line, "text/csv");
    }
};

} // namespace mojitan::server::testing
