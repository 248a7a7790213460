// How often a 5-byte read meets a 5-byte in-place write half done, and whether such a torn
// read lasts: a writer process rewrites record 1 of a file as fast as it can (one descriptor,
// one pwrite per record, records from a fixed set of 4096 random ones) while a reader process
// reads it back through another path (on a share: the other mount) the same way.
//
//   torn_read_drill WRITER_FILE READER_FILE SECONDS
//
// Prints the reads, the torn ones (not in the set), how many of those the very next read
// repeated (two reads in a row agreeing on a record no one wrote: what the record reader
// would wrongly accept) and the reads per second.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

constexpr int RECORDS = 4096;

std::uint64_t splitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t recordOf(int k) { return splitMix(static_cast<std::uint64_t>(k)) & 0xFFFFFFFFFFull; }

void toBytes(std::uint64_t record, unsigned char* bytes) {
    for (int i = 0; i < 5; ++i) bytes[i] = static_cast<unsigned char>(record >> (8 * (4 - i)));
}

std::uint64_t fromBytes(const unsigned char* bytes) {
    std::uint64_t record = 0;
    for (int i = 0; i < 5; ++i) record = (record << 8) | bytes[i];
    return record;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: torn_read_drill WRITER_FILE READER_FILE SECONDS\n");
        return 2;
    }
    const double seconds = std::atof(argv[3]);
    unsigned char first[5];
    toBytes(recordOf(0), first);
    int setup = ::open(argv[1], O_RDWR | O_CREAT, 0666);
    if (setup < 0 || ::pwrite(setup, first, 5, 0) != 5) {
        std::perror(argv[1]);
        return 2;
    }
    ::close(setup);

    pid_t writer = ::fork();
    if (writer == 0) {
        int fd = ::open(argv[1], O_RDWR);
        unsigned char bytes[5];
        for (long long k = 1;; ++k) {
            toBytes(recordOf(static_cast<int>(k % RECORDS)), bytes);
            if (::pwrite(fd, bytes, 5, 0) != 5) ::_exit(3);
        }
    }

    std::unordered_set<std::uint64_t> written;
    for (int k = 0; k < RECORDS; ++k) written.insert(recordOf(k));
    int fd = ::open(argv[2], O_RDWR);
    if (fd < 0) {
        std::perror(argv[2]);
        ::kill(writer, SIGKILL);
        return 2;
    }
    long long reads = 0, torn = 0, tornRepeated = 0, shortReads = 0;
    std::uint64_t previous = 0;
    bool previousTorn = false;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        for (int i = 0; i < 256; ++i) {
            unsigned char bytes[5];
            ++reads;
            if (::pread(fd, bytes, 5, 0) != 5) {
                ++shortReads;
                previousTorn = false;
                continue;
            }
            std::uint64_t record = fromBytes(bytes);
            bool isTorn = !written.contains(record);
            if (isTorn) ++torn;
            if (isTorn && previousTorn && record == previous) ++tornRepeated;
            previous = record;
            previousTorn = isTorn;
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    std::printf("reads=%lld torn=%lld torn_repeated_by_next_read=%lld short_reads=%lld reads_per_second=%.0f\n", reads,
                torn, tornRepeated, shortReads, static_cast<double>(reads) / elapsed);
    return 0;
}
