#include "teacher/concurrent_reads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <algorithm>
#include <deque>
#include <functional>
#include <pthread.h>
#include <thread>
#include <vector>

#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/screen/backends/termination_signals.h"
#include "shared/screen/screen.h"

namespace mojitan::teacher {

struct ConcurrentReads::Shared {
    struct Outcome {
        bool done = false;
        std::optional<ResultRecord> record;
        std::exception_ptr failure;
    };

    std::string driveLetter;
    std::source_location step;
    int pcCount = 0;
    std::atomic<int> nextPc{1};
    std::atomic<bool> dropped{false};
    std::mutex guard;
    std::condition_variable changed;
    std::vector<Outcome> outcomes;  // by PC number, index 0 unused
    // mjtn, held open for the whole pass; nothing when it could not be opened (each read
    // then goes the whole way, with the teacher's recovery). Opened by the first read, on a
    // reading thread where there are any: a server that hangs holds that thread, not the
    // window.
    std::unique_ptr<DriveFolder> folder;
    std::once_flag folderOpened;

    void openFolder() {
        std::call_once(folderOpened, [this] {
            try {
                folder = std::make_unique<DriveFolder>(resultFolderPath(driveLetter, step), step);
            } catch (const Failure&) {
                // Missing, or the drive not ready: PC 1's read meets it, as it would without
                // the folder held, and recovers or fails there.
            }
        });
    }

    std::optional<ResultRecord> read(int pc) {
        openFolder();
        if (folder) {
            try {
                return readResultRecord(*folder, std::to_string(pc), step);
            } catch (const Failure& failure) {
                // mjtn went away during the pass: the way of a single read, with its recovery.
                if (failure.code() != FailureCode::NOT_FOUND) throw;
            }
        }
        return readRecordCreatingFolder(driveLetter, pc, step);
    }

    int running = 0;  // readAll calls under way, under guard

    void readAll() {
        {
            std::lock_guard lock(guard);
            ++running;
        }
        readEach();
        {
            std::lock_guard lock(guard);
            --running;
        }
        changed.notify_all();
    }

    void readEach() {
        for (int pc = nextPc++; pc <= pcCount && !dropped; pc = nextPc++) {
            Outcome outcome;
            try {
                outcome.record = read(pc);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            outcome.done = true;
            {
                std::lock_guard lock(guard);
                outcomes[static_cast<size_t>(pc)] = std::move(outcome);
            }
            changed.notify_all();
        }
    }
};

std::optional<ResultRecord> readRecordCreatingFolder(const std::string& driveLetter, int pc, std::source_location step) {
    const std::string pcNumber = std::to_string(pc);
    try {
        return readResultRecord(driveLetter, pcNumber, step);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::NOT_FOUND) throw;
    }
    try {
        createFolder(resultFolderPath(driveLetter, step), step);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::ALREADY_EXISTS) throw;
    }
    return readResultRecord(driveLetter, pcNumber, step);
}

namespace {

// The reading threads, started once and kept for the program's run: starting eight threads
// for every pass would cost more than a whole pass on a local disk. A child process made by
// fork has none of them, so it starts its own.
class ReadThreads {
public:
    static ReadThreads* get() {
        static const bool registered = [] { return pthread_atfork(nullptr, nullptr, forgetInChild) == 0; }();
        (void)registered;
        ReadThreads*& threads = current();
        // Never destroyed: its threads wait for work until the process ends.
        if (threads == nullptr) threads = new ReadThreads();
        return threads->started_ > 0 ? threads : nullptr;
    }

    void run(std::function<void()> task) {
        {
            std::lock_guard lock(guard_);
            tasks_.push_back(std::move(task));
        }
        ready_.notify_one();
    }
    int size() const { return started_; }

private:
    static ReadThreads*& current() {
        static ReadThreads* threads = nullptr;
        return threads;
    }
    // In a child made by fork the threads are gone: the next pass starts new ones. The old
    // object stays where it can be found, its threads' state being the parent's.
    static void forgetInChild() {
        parentsThreads() = current();
        current() = nullptr;
    }
    static ReadThreads*& parentsThreads() {
        static ReadThreads* threads = nullptr;
        return threads;
    }

    ReadThreads() {
        for (int i = 0; i < READ_THREADS; ++i) {
            try {
                std::thread([this] { work(); }).detach();
                ++started_;
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones started will do
            }
        }
    }

    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(guard_);
                ready_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex guard_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    int started_ = 0;
};

} // namespace

ConcurrentReads::ConcurrentReads(std::string driveLetter, int pcCount, std::source_location step)
    : shared_(std::make_shared<Shared>()) {
    shared_->driveLetter = std::move(driveLetter);
    shared_->step = step;
    shared_->pcCount = pcCount;
    shared_->outcomes.resize(static_cast<size_t>(pcCount) + 1);
    ReadThreads* threads = ReadThreads::get();
    if (threads == nullptr) return;  // none at all: resultOf reads each PC itself
    threaded_ = true;
    for (int i = 0; i < std::min(threads->size(), pcCount); ++i) threads->run([shared = shared_] { shared->readAll(); });
}

ConcurrentReads::~ConcurrentReads() {
    // Reads not yet started are dropped; a reading thread that takes this pass up later finds
    // nothing left to read.
    shared_->dropped = true;
    // Given up for a termination signal: a read that waits on a hung server is left to the
    // end of the process (the threads hold what they read into).
    if (abandoned_) return;
    std::unique_lock lock(shared_->guard);
    shared_->changed.wait(lock, [&] { return shared_->running == 0; });
}

std::optional<ResultRecord> ConcurrentReads::resultOf(int pc) {
    Shared& shared = *shared_;
    if (!threaded_) return shared.read(pc);
    // The window never waits in a read itself: the reading threads do, and the pass waits for
    // them a moment at a time, so that a termination signal ends it even while a server does
    // not answer (nothing has been written; the program ends as its window closed).
    Shared::Outcome outcome;
    {
        std::unique_lock lock(shared.guard);
        while (!shared.changed.wait_for(lock, std::chrono::milliseconds(20),
                                        [&] { return shared.outcomes[static_cast<size_t>(pc)].done; })) {
            if (TerminationSignals::raised()) {
                abandoned_ = true;
                throw WindowClosed{};
            }
        }
        outcome = std::move(shared.outcomes[static_cast<size_t>(pc)]);
    }
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    return outcome.record;
}

} // namespace mojitan::teacher
