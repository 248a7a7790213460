#include "teacher/concurrent_reads.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <algorithm>
#include <thread>
#include <vector>

#include "shared/files/failure.h"
#include "shared/files/file_table.h"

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
    // then goes the whole way, with the teacher's recovery).
    std::unique_ptr<DriveFolder> folder;

    std::optional<ResultRecord> read(int pc) {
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

    void readAll() {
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

ConcurrentReads::ConcurrentReads(std::string driveLetter, int pcCount, std::source_location step)
    : shared_(std::make_shared<Shared>()) {
    shared_->driveLetter = std::move(driveLetter);
    shared_->step = step;
    shared_->pcCount = pcCount;
    shared_->outcomes.resize(static_cast<size_t>(pcCount) + 1);
    try {
        shared_->folder = std::make_unique<DriveFolder>(resultFolderPath(shared_->driveLetter, step), step);
    } catch (const Failure&) {
        // Missing, or the drive not ready: PC 1's read meets it, as it would without the
        // folder held, and recovers or fails there.
    }
    try {
        for (int i = 0; i < std::min(READ_THREADS, pcCount); ++i)
            threads_.emplace_back([shared = shared_] { shared->readAll(); });
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started read everything; with none at all
        // resultOf reads each PC itself.
    }
}

ConcurrentReads::~ConcurrentReads() {
    shared_->dropped = true;
    for (std::thread& thread : threads_) thread.join();
}

std::optional<ResultRecord> ConcurrentReads::resultOf(int pc) {
    Shared& shared = *shared_;
    if (threads_.empty()) return readRecordCreatingFolder(shared.driveLetter, pc, shared.step);
    Shared::Outcome outcome;
    {
        std::unique_lock lock(shared.guard);
        shared.changed.wait(lock, [&] { return shared.outcomes[static_cast<size_t>(pc)].done; });
        outcome = std::move(shared.outcomes[static_cast<size_t>(pc)]);
    }
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    return outcome.record;
}

} // namespace mojitan::teacher
