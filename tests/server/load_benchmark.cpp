// The class server under a school's load, on loopback (a benchmark, not a test):
//
//   build/bin/server_load_benchmark [--classes 40] [--pupils 40] [--seconds 60] [--save-every 3]
//                                   [--threads 128]   (the servers' threads setting)
//
// Starts build/bin/mojitan-server over a share of its own under build/load-benchmark (at most
// 20 classes per server process: a class is a drive letter, so a school of more classes runs
// more processes, each its own share root and port), then for the given time every pupil saves
// its record and appends a log line at random intervals averaging --save-every seconds, and
// every class's teacher reads the table once a second. Each pupil keeps one connection alive,
// as a browser does. It then stops, checks that every confirmed record and line is on disk
// whole, and prints the latencies (p50, p99, max), the errors and the servers' CPU and memory.
// Ends by itself; the servers are stopped by their PIDs.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <httplib.h>
#include <iterator>
#include <map>
#include <sstream>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "server/class_keys.h"
#include "shared/files/cp932.h"
#include "shared/records/result_log.h"

using namespace mojitan;
using namespace mojitan::server;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int CLASSES_PER_SERVER = 20;

// One running server process and what its clients need to reach it. Pupils keep pointers to these
// objects, so the vector holding them must not grow once the pupils are made.
struct Server {
    pid_t pid = -1;
    // Stays 0 until the server has reported its port; main takes 0 as a failed start.
    int port = 0;
    std::filesystem::path root;
    std::map<char, ClassKeys> keys;
};

// Prepares a share, settings and keys, starts a server over them and waits until it names its
// port. It returns with port 0 if that takes longer than about 10 s.
Server startServer(const std::filesystem::path& folder, int classes, int threads) {
    Server server;
    server.root = folder / "share";
    // Records and logs of an earlier run would be counted in the final check, so the folder starts
    // empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(server.root);
    std::string letters;
    std::vector<char> classLetters;
    for (int i = 0; i < classes; ++i) {
        // With at most 20 classes the letters run from a to t. Each server begins again at a,
        // which is no clash because each has its own share.
        const char letter = static_cast<char>('a' + i);
        classLetters.push_back(letter);
        letters += std::string(letters.empty() ? "" : " ") + letter;
        std::filesystem::create_directories(server.root / std::string(1, letter));
    }
    // Port 0 lets the system pick a free port, so several servers can run side by side; the real
    // number is read from the messages below.
    const auto config = folder / "server.conf";
    // Every client comes from 127.0.0.1 here: no cap per client.
    std::ofstream(config) << "share_root = " << server.root.string() << "\nclasses = " << letters
                          << "\nlisten = 127.0.0.1\nport = 0\ncurriculum = " << MOJITAN_BINARY_DIR << "/data\n"
                          << "keys_file = " << (folder / "keys.conf").string() << "\nweb_folder = " << folder.string()
                          << "/web\nconnections = 8192\nconnections_per_client = 8192\nthreads = " << threads << "\n";
    // The keys are written before the server starts, and its settings name the same file, so the
    // server and the clients here work with the same keys.
    addMissingKeys(folder / "keys.conf", classLetters);
    server.keys = readClassKeys(folder / "keys.conf");
    const auto messages = folder / "messages.txt";
    // No thread has been started yet at this point, so the child can still build strings before it
    // turns into the server.
    server.pid = ::fork();
    if (server.pid == 0) {
        // The child's stderr goes to the messages file, where the parent looks for the port. If
        // the exec fails, _exit ends the child without running the parent's exit handlers or
        // flushing its buffers a second time.
        const int out = ::open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 2);
        const std::string binary = std::string(MOJITAN_BINARY_DIR) + "/bin/mojitan-server";
        ::execl(binary.c_str(), binary.c_str(), "--config", config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The space after the digits matters: the file may be read while the line is still being
    // written, and a port cut short must not match.
    const std::regex started(R"(on http://127\.0\.0\.1:([0-9]+) )");
    // Up to 500 looks with 20 ms between them. The file is opened afresh each time, as it may not
    // exist yet or may have grown.
    for (int i = 0; i < 500 && server.port == 0; ++i) {
        std::ifstream in(messages);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::smatch match;
        if (std::regex_search(text, match, started)) server.port = std::stoi(match[1]);
        else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return server;
}

// CPU seconds (user + system) and peak resident memory of a process.
std::pair<double, long> usageOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last one.
    const std::size_t close = text.rfind(')');
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    // The list starts at the third field of the stat line, the state, so f[11] and f[12] are
    // fields 14 and 15: user and system time in clock ticks. With 100 ticks a second, 250 and 50
    // make 3 s.
    const double cpu = f.size() > 12 ? (std::stod(f[11]) + std::stod(f[12])) / ticks : 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // In kB, as the kernel gives it; stol skips the blanks before the number and stops at the
    // unit. It stays 0 if the line is not there.
    long peak = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
    return {cpu, peak};
}

// The times of one kind of request, gathered from many threads. The mutex guards the list; the
// error count is atomic because callers raise it without the lock.
struct Latencies {
    std::mutex mutex;
    std::vector<double> milliseconds;
    std::atomic<long> errors{0};
    void add(double ms) {
        std::lock_guard lock(mutex);
        milliseconds.push_back(ms);
    }
    // Sorts the list in place, so the order of arrival is gone afterwards; main calls it once the
    // threads are joined.
    std::string summary() {
        std::lock_guard lock(mutex);
        std::sort(milliseconds.begin(), milliseconds.end());
        if (milliseconds.empty()) return "none";
        // The index is rounded down: of 101 times p50 takes index 50 and p99 index 99, of 10 times
        // p99 takes index 8.
        const auto at = [&](double q) { return milliseconds[static_cast<std::size_t>(q * (milliseconds.size() - 1))]; };
        char text[200];
        std::snprintf(text, sizeof text, "%zu, p50 %.2f ms, p99 %.2f ms, max %.1f ms, errors %ld", milliseconds.size(),
                      at(0.5), at(0.99), milliseconds.back(), errors.load());
        return text;
    }
};

// One simulated pupil and the tally the final check compares with the disk. During the run a
// single worker thread uses it, so its fields need no lock.
struct Pupil {
    Server* server = nullptr;
    char letter = 0;
    int pc = 0;
    // The number of the last record answered with 204; -1 while there is none, and the check then
    // skips the record.
    int lastConfirmed = -1;
    int confirmedLines = 0;
    std::unique_ptr<httplib::Client> client;
    Clock::time_point due;
    int n = 0;
};

// A five-byte record: the marks of n in the upper five bits, two zero bytes and the kanji in
// CP932. For n = 3 the first byte is 0x18, strokes 4 and 5 marked. The marks repeat after 32
// numbers, so 33 gives the bytes of 1.
std::string recordNumber(int n) {
    return std::string(1, static_cast<char>((n % 32) << 3)) + std::string(2, '\0') + toCp932("右");
}

} // namespace

int main(int argc, char** argv) {
    int classes = 40, pupilsPerClass = 40, seconds = 60, serverThreads = 128;
    double saveEvery = 3;
    // Options are read in pairs of name and value. An unknown name is passed over with its value,
    // and a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--classes") classes = std::stoi(argv[i + 1]);
        else if (key == "--pupils") pupilsPerClass = std::stoi(argv[i + 1]);
        else if (key == "--seconds") seconds = std::stoi(argv[i + 1]);
        else if (key == "--save-every") saveEvery = std::stod(argv[i + 1]);
        else if (key == "--threads") serverThreads = std::stoi(argv[i + 1]);
    }
    ::signal(SIGPIPE, SIG_IGN);
    const std::filesystem::path base = std::filesystem::path(MOJITAN_BINARY_DIR) / "load-benchmark";
    std::vector<Server> servers;
    // 50 classes, for example, make three servers with 20, 20 and 10 classes.
    for (int first = 0; first < classes; first += CLASSES_PER_SERVER)
        servers.push_back(startServer(base / ("server-" + std::to_string(servers.size())),
                                      std::min(CLASSES_PER_SERVER, classes - first), serverThreads));
    for (const Server& server : servers)
        if (server.port == 0) {
            std::fprintf(stderr, "a server did not start (see %s)\n", base.c_str());
            return 1;
        }
    // CPU time spent on starting up is noted here and subtracted at the end, so the report covers
    // the load alone.
    std::vector<std::pair<double, long>> before;
    for (const Server& server : servers) before.push_back(usageOf(server.pid));

    std::vector<Pupil> pupils;
    std::mt19937 random(7);
    std::exponential_distribution<double> interval(1.0 / saveEvery);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(seconds);
    for (Server& server : servers)
        for (const auto& [letter, keys] : server.keys)
            for (int pc = 1; pc <= pupilsPerClass; ++pc) {
                Pupil pupil;
                pupil.server = &server;
                pupil.letter = letter;
                pupil.pc = pc;
                pupil.client = std::make_unique<httplib::Client>("127.0.0.1", server.port);
                pupil.client->set_keep_alive(true);
                pupil.client->set_tcp_nodelay(true);  // as browsers do
                pupil.client->set_read_timeout(30);
                // First saves are spread over one average interval, so that the pupils do not all
                // begin together: with 3 s, a draw of 500 puts the first save 1500 ms after the
                // start.
                pupil.due = start + std::chrono::milliseconds(static_cast<long>(1000 * saveEvery * (random() % 1000) / 1000.0));
                pupils.push_back(std::move(pupil));
            }

    Latencies saves, lines, tables;
    // The pupils shared among worker threads, each serving its pupils as they fall due.
    const unsigned workers = std::min<unsigned>(128, static_cast<unsigned>(pupils.size()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            // Each worker has a generator of its own, seeded with its number: nothing is shared
            // between threads, and the drawn intervals are the same in each run.
            std::mt19937 mine(w);
            std::exponential_distribution<double> next(1.0 / saveEvery);
            while (Clock::now() < end) {
                Clock::time_point soonest = end;
                // Worker w takes pupils w, w + workers, w + 2 * workers and so on, so no pupil
                // belongs to two workers.
                for (std::size_t i = w; i < pupils.size(); i += workers) {
                    Pupil& pupil = pupils[i];
                    if (pupil.due <= Clock::now()) {
                        const std::string auth = "Bearer " + pupil.server->keys.at(pupil.letter).pupil;
                        const std::string prefix = std::string("/api/v1/classes/") + pupil.letter;
                        // The number is used up even if the save fails, so no line id or line time
                        // derived from it comes twice for a pupil within a day's worth of numbers.
                        const int number = pupil.n++;
                        auto t0 = Clock::now();
                        auto saved = pupil.client->Put((prefix + "/records/" + std::to_string(pupil.pc)).c_str(),
                                                       {{"Authorization", auth}}, recordNumber(number), "application/octet-stream");
                        // The time is added before the answer is looked at, so failed requests
                        // count in the latencies too.
                        saves.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                        if (saved && saved->status == 204) pupil.lastConfirmed = number;
                        else ++saves.errors;
                        LoggedTest test;
                        test.date = {2027, 1, 5};
                        // The number read as seconds of the day, which keeps the pupil's lines
                        // apart: 3725 becomes 1:02:05.
                        test.time = {number / 3600 % 24, number / 60 % 60, number % 60};
                        test.pc = pupil.pc;
                        test.kanji = toCp932("右");
                        test.strokeCount = 5;
                        test.host = "web";
                        const std::string id = "load-" + std::string(1, pupil.letter) + std::to_string(pupil.pc) + "-" +
                                               std::to_string(number) + "-xxxxxxxx";
                        // The clock is set again, so the line's latency does not include the save
                        // before it.
                        t0 = Clock::now();
                        auto logged = pupil.client->Post((prefix + "/logs/" + std::to_string(pupil.pc)).c_str(),
                                                         {{"Authorization", auth}, {"Mojitan-Line-Id", id}}, test.line(), "text/csv");
                        lines.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                        if (logged && logged->status == 204) ++pupil.confirmedLines;
                        else ++lines.errors;
                        // The next time is counted from the planned one, not from now: after a
                        // slow answer the pupil catches up, and the load does not sink with the
                        // server's speed.
                        pupil.due += std::chrono::milliseconds(static_cast<long>(1000 * next(mine)));
                    }
                    soonest = std::min(soonest, pupil.due);
                }
                // If a pupil is already due again, this returns at once and the next pass serves
                // it. The sleep never goes beyond the end of the run.
                std::this_thread::sleep_until(std::min(soonest, end));
            }
        });
    }
    for (Server& server : servers)
        for (const auto& [letter, keys] : server.keys)
            threads.emplace_back([&, letter = letter, key = keys.teacher] {
                httplib::Client client("127.0.0.1", server.port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                client.set_read_timeout(30);
                const std::string path = std::string("/api/v1/classes/") + letter + "/records";
                // Reads are planned at whole seconds from the start, 60 of them in a 60 s run. A
                // reader that falls behind does not sleep until it has caught up.
                for (auto due = start; due < end; due += std::chrono::seconds(1)) {
                    std::this_thread::sleep_until(due);
                    const auto t0 = Clock::now();
                    auto table = client.Get(path.c_str(), {{"Authorization", "Bearer " + key}});
                    tables.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    // An answer with status 200 still counts as an error if its body is not
                    // exactly 240 bytes long.
                    if (!table || table->status != 200 || table->body.size() != 240) ++tables.errors;
                }
            });
    for (std::thread& thread : threads) thread.join();
    // Measured after the join, so it includes requests that were still under way when the time was
    // up.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    double cpu = 0;
    long memory = 0;
    // This has to come before the servers are stopped, because their entries in /proc go away with
    // them.
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const auto [after, peak] = usageOf(servers[i].pid);
        cpu += after - before[i].first;
        memory += peak;
    }
    // Every confirmed record and line on disk, whole.
    long lost = 0, torn = 0;
    for (const Pupil& pupil : pupils) {
        const auto folder = pupil.server->root / std::string(1, pupil.letter) / "mjtn";
        std::ifstream record(folder / (std::to_string(pupil.pc) + ".dat"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(record)), {});
        // The file must match the last confirmed record byte for byte, so a shortened one counts
        // as lost as well.
        if (pupil.lastConfirmed >= 0 && bytes != recordNumber(pupil.lastConfirmed)) ++lost;
        std::ifstream log(folder / "log" / (std::to_string(pupil.pc) + ".csv"), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(log)), {});
        const ParsedLog parsed = parseResultLog(text, pupil.pc);
        torn += parsed.cutOffLines + parsed.unreadableLines;
        // Only too few lines are a loss: 18 in the log against 20 confirmed adds 2. There may be
        // more than were confirmed, when a line went in but its answer did not arrive.
        if (static_cast<int>(parsed.tests.size()) < pupil.confirmedLines) lost += pupil.confirmedLines - static_cast<long>(parsed.tests.size());
    }
    for (Server& server : servers) {
        ::kill(server.pid, SIGTERM);
        ::waitpid(server.pid, nullptr, 0);
    }
    std::printf("%d classes x %d pupils, %zu server process(es), %.0f s, a save and a line every %.1f s per pupil\n",
                classes, pupilsPerClass, servers.size(), elapsed, saveEvery);
    std::printf("saves:  %s\nlines:  %s\ntables: %s\n", saves.summary().c_str(), lines.summary().c_str(),
                tables.summary().c_str());
    // 16 s of CPU in 60 s with 1600 pupils would print as 26.7 % of a core and 10 ms per pupil and
    // minute. The memory is the sum of the servers' separate peaks, turned from kB into MB.
    std::printf("lost %ld, torn %ld\nserver CPU %.1f s in %.0f s (%.1f %% of one core), %.2f ms of CPU per pupil and minute; peak memory %ld MB in all\n",
                lost, torn, cpu, elapsed, 100 * cpu / elapsed, 1000 * cpu / (elapsed / 60) / static_cast<double>(pupils.size()),
                memory / 1024);
    // The servers have been waited for, so none is still writing into the folder as it is removed.
    std::filesystem::remove_all(base);
    // Failed requests are only printed; the exit code is 1 just for lost or torn data.
    return lost == 0 && torn == 0 ? 0 : 1;
}
