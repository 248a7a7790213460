// The real server killed (SIGKILL) while a class saves: every save it confirmed is on disk,
// no record or line is torn, and the saves the pages send again after the restart go in once.

#include <atomic>
#include <map>
#include <random>

#include "server_fixture.h"
#include "server_process.h"
#include "shared/records/result_log.h"

namespace mojitan::server::testing {
namespace {

using mojitan::testing::TempFolder;

constexpr int PCS = 8;

// Record n of a PC: 右 with the strokes of n (5 bits) marked.
std::string recordNumber(int n) { return recordOfMigi(static_cast<unsigned char>((n % 32) << 3)); }

struct Pupil {
    int lastConfirmed = -1;        // record number
    int lastSent = -1;
    std::vector<std::string> confirmedLines;
    std::map<std::string, std::string> unconfirmed;  // id → line, sent but not answered
};

// The lines each pupil sent without an answer, sent again `times` times with their ids.
void resendUnconfirmed(std::vector<Pupil>& pupils, int port, const std::string& key, int times = 1) {
    std::vector<std::thread> threads;
    for (int pc = 1; pc <= PCS; ++pc) {
        threads.emplace_back([&, pc] {
            Pupil& pupil = pupils[static_cast<std::size_t>(pc)];
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(15);
            for (const auto& [id, line] : pupil.unconfirmed) {
                for (int again = 0; again < times; ++again) {
                    auto answer = client.Post(("/api/v1/classes/q/logs/" + std::to_string(pc)).c_str(),
                                              {{"Authorization", "Bearer " + key}, {"Mojitan-Line-Id", id}}, line, "text/csv");
                    EXPECT_TRUE(answer && answer->status == 204) << "PC " << pc;
                }
                pupil.confirmedLines.push_back(line);
            }
            pupil.unconfirmed.clear();
        });
    }
    for (std::thread& thread : threads) thread.join();
}

TEST(ServerDurabilityTest, KilledAtAnyMomentItLosesNothingItConfirmed) {
    TempFolder temp;
    const std::filesystem::path root = temp.path() / "share";
    std::filesystem::create_directories(root / "q");
    const std::filesystem::path config = temp.path() / "server.conf";
    const ClassKeys keys = writeServerSettings(config, root);
    std::vector<Pupil> pupils(PCS + 1);
    std::mt19937 random(42);

    for (int round = 0; round < 2; ++round) {
        ServerProcess server(config, temp.path() / ("messages-" + std::to_string(round) + ".txt"));
        ASSERT_GT(server.port(), 0) << server.messages();
        // Lines unanswered before the kill are sent again first, with their ids (side by side:
        // a lock the killed server left in the middle of an append is taken over after 5 s).
        resendUnconfirmed(pupils, server.port(), keys.pupil);

        std::atomic<bool> stop = false;
        std::vector<std::thread> threads;
        for (int pc = 1; pc <= PCS; ++pc) {
            threads.emplace_back([&, pc] {
                Pupil& pupil = pupils[static_cast<std::size_t>(pc)];
                httplib::Client client("127.0.0.1", server.port());
                client.set_read_timeout(5);
                const std::string auth = "Bearer " + keys.pupil;
                for (int n = 0; !stop; ++n) {
                    const int number = pupil.lastSent + 1;
                    pupil.lastSent = number;
                    auto saved = client.Put(("/api/v1/classes/q/records/" + std::to_string(pc)).c_str(),
                                            {{"Authorization", auth}}, recordNumber(number), "application/octet-stream");
                    if (!saved) break;  // killed
                    if (saved->status == 204) pupil.lastConfirmed = number;
                    const std::string id = "r" + std::to_string(round) + "-pc" + std::to_string(pc) + "-" + std::to_string(n) + "-xxxxxxxx";
                    // Each line its own: a second apart in the pupil's clock.
                    LoggedTest test = mojitan::testing::loggedTest(LogDate{2026, 12, 18}, 0, pc, "右", 5, {});
                    test.time = {round, n / 60 % 60, n % 60};
                    test.host = "web";
                    const std::string line = test.line();
                    pupil.unconfirmed[id] = line;
                    auto logged = client.Post(("/api/v1/classes/q/logs/" + std::to_string(pc)).c_str(),
                                              {{"Authorization", auth}, {"Mojitan-Line-Id", id}}, line, "text/csv");
                    if (!logged) break;
                    if (logged->status == 204) {
                        pupil.unconfirmed.erase(id);
                        pupil.confirmedLines.push_back(line);
                    }
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 400));
        const int status = server.end(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status));
        stop = true;
        for (std::thread& thread : threads) thread.join();

        for (int pc = 1; pc <= PCS; ++pc) {
            const Pupil& pupil = pupils[static_cast<std::size_t>(pc)];
            if (pupil.lastConfirmed < 0) continue;
            // The last confirmed record, or the one sent after it whose answer the kill took.
            const std::string onDisk = TempFolder::read(root / "q" / "mjtn" / (std::to_string(pc) + ".dat"));
            EXPECT_TRUE(onDisk == recordNumber(pupil.lastConfirmed) || onDisk == recordNumber(pupil.lastSent))
                << "PC " << pc << " round " << round;
            // Every confirmed line once, in order; nothing torn.
            const std::string log = TempFolder::read(root / "q" / "mjtn" / "log" / (std::to_string(pc) + ".csv"));
            const ParsedLog parsed = parseResultLog(log, pc);
            EXPECT_EQ(parsed.cutOffLines, 0);
            EXPECT_EQ(parsed.unreadableLines, 0);
            std::size_t at = 0;
            for (const std::string& line : pupil.confirmedLines) {
                const std::size_t found = log.find(line, at);
                ASSERT_NE(found, std::string::npos) << "PC " << pc << " lost a confirmed line";
                at = found + line.size();
            }
        }
    }
    // After the last round's retries (made by a last start), each line is in the log once.
    ServerProcess server(config, temp.path() / "messages-last.txt");
    ASSERT_GT(server.port(), 0);
    resendUnconfirmed(pupils, server.port(), keys.pupil, 2);
    for (int pc = 1; pc <= PCS; ++pc) {
        const Pupil& pupil = pupils[static_cast<std::size_t>(pc)];
        const std::string log = TempFolder::read(root / "q" / "mjtn" / "log" / (std::to_string(pc) + ".csv"));
        const ParsedLog parsed = parseResultLog(log, pc);
        EXPECT_EQ(parsed.tests.size(), pupil.confirmedLines.size()) << "PC " << pc;
    }
}

} // namespace
} // namespace mojitan::server::testing
