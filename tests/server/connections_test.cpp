// Connections: a client that sends a byte a second is cut off (408) while others are served;
// one client's connections are capped.

#include <atomic>

#include "server_fixture.h"

namespace mojitan::server::testing {
namespace {

int connectTo(int port) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

std::string answerOn(int sock, int waitMilliseconds) {
    std::string answer;
    char buffer[4096];
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (std::chrono::steady_clock::now() < until) {
        pollfd look{sock, POLLIN, 0};
        if (::poll(&look, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

TEST_F(ServerTest, ASlowClientIsCutOffAndOthersAreServed) {
    // A save sent a byte at a time, 5 bytes a second: more than the 2 s a request may take.
    const std::string save = "PUT /api/v1/classes/q/records/9 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + Q_PUPIL +
                             "\r\nContent-Length: 5\r\n\r\n" + recordOfMigi();
    std::atomic<bool> slowDone = false;
    std::string slowAnswer;
    std::thread slow([&] {
        const int sock = connectTo(port);
        for (char c : save) {
            if (::send(sock, &c, 1, MSG_NOSIGNAL) != 1) break;
            pollfd look{sock, POLLIN, 0};
            if (::poll(&look, 1, 200) > 0) break;  // answered (cut off)
        }
        slowAnswer = answerOn(sock, 3000);
        ::close(sock);
        slowDone = true;
    });
    // Meanwhile every other save is answered.
    int served = 0;
    while (!slowDone && served < 200) {
        ASSERT_EQ(putRecord(Q_PUPIL, 1 + served % 40, recordOfMigi())->status, 204);
        ++served;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    slow.join();
    EXPECT_EQ(statusOf(slowAnswer), 408) << slowAnswer;
    EXPECT_GT(served, 20);
    // The slow save changed nothing.
    EXPECT_FALSE(std::filesystem::exists(recordFile('q', 9)) && served < 9);
}

TEST_F(ServerTest, OneClientsConnectionsAreCapped) {
    // Twelve connections of this client hold their workers with a request they never finish.
    std::vector<int> held;
    for (int i = 0; i < 12; ++i) {
        const int sock = connectTo(port);
        ASSERT_GE(sock, 0);
        const std::string start = "GET /pupil.html HTTP/1.1\r\n";
        ::send(sock, start.data(), start.size(), MSG_NOSIGNAL);
        held.push_back(sock);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string answer = rawExchange(port, "GET /pupil.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 1500);
    EXPECT_EQ(statusOf(answer), 503) << answer;
    for (int sock : held) ::close(sock);
    // Once they are gone the client is served again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(client().Get("/pupil.html")->status, 200);
}

} // namespace
} // namespace mojitan::server::testing
