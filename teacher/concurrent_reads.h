#pragma once
// The 40 record reads of one pass, side by side. On the class share each read is a few round
// trips to the server, one file after another that is most of a refresh; with the reads
// going out together a pass costs a few round trips' time. The table is still drawn in PC
// order: the pass takes PC 1's result, then PC 2's, each as soon as it is in.
//
//     ConcurrentReads reads(state.driveLetter, step);      // starts the reads
//     for (int pc = 1; pc <= PC_COUNT; ++pc) record = reads.resultOf(pc);   // in order

#include <memory>
#include <optional>
#include <source_location>
#include <string>

#include "shared/records/result_record.h"

namespace mojitan::teacher {

// Threads that read at once: enough for the round trips of 40 files to overlap, few enough
// that a pass does not crowd the server of a whole room of PCs.
constexpr int READ_THREADS = 8;

class ConcurrentReads {
public:
    // Reads PCs 1 to pcCount of the drive, each as readPcRecord does (a missing mjtn is
    // created and the read tried once more).
    ConcurrentReads(std::string driveLetter, int pcCount, std::source_location step);
    // Reads not yet started are dropped; the ones under way are waited for.
    ~ConcurrentReads();
    ConcurrentReads(const ConcurrentReads&) = delete;
    ConcurrentReads& operator=(const ConcurrentReads&) = delete;

    // The record of a PC (nothing: no result), once its read is in; a failure of that read
    // (Failure, out of memory) is thrown here, as the read itself would have thrown it. The
    // reads run on threads apart from the window: a termination signal while this waits
    // (a server that does not answer) throws WindowClosed within a few hundredths of a second.
    std::optional<ResultRecord> resultOf(int pc);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    bool threaded_ = false;
    bool abandoned_ = false;
};

// Reads one PC's record the teacher's way: a missing mjtn is created (another PC may just have
// made it) and the read tried once more; anything else that fails is the failure.
std::optional<ResultRecord> readRecordCreatingFolder(const std::string& driveLetter, int pc,
                                                     std::source_location step);

} // namespace mojitan::teacher
