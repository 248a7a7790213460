// Fuzz target: the result record reader. The first byte gives the length (0–3) of a PC number
// text taken from the next bytes, the rest is the content of that PC's file on drive Q. A PC
// number other than "1" to "40" fails with 55 and touches no file; a valid one returns the
// first five bytes of the file, or no result for a shorter file, and leaves the file as it was.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_workspace.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/records/result_record.h"

using namespace mojitan;

namespace {

bool isPcNumber(const std::string& text) {
    for (int pc = 1; pc <= 40; ++pc)
        if (text == std::to_string(pc)) return true;
    return false;
}

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = fuzzing::asText(data, size);
    if (bytes.empty()) return 0;
    const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(bytes[0]) % 4, bytes.size() - 1);
    const std::string pc(bytes.substr(1, length));
    const std::string content(bytes.substr(1 + length));
    const std::filesystem::path folder = fuzzing::workspace() / "drives" / "q" / "mjtn";

    if (!isPcNumber(pc)) {
        try {
            readResultRecord("Q", pc);
            std::abort();  // a PC number outside 1–40 was taken
        } catch (const Failure& failure) {
            if (failure.code() != FailureCode::BAD_FILE_NAME) std::abort();
        }
        closeAllFiles();
        return 0;
    }

    const std::filesystem::path file = folder / (pc + ".dat");
    fuzzing::writeInput(std::filesystem::path("drives/q/mjtn") / (pc + ".dat"), content);
    auto record = readResultRecord("Q", pc);
    if (content.size() < RESULT_RECORD_LENGTH) {
        if (record) std::abort();
    } else if (!record || record->bytes() != content.substr(0, RESULT_RECORD_LENGTH)) {
        std::abort();
    }
    if (contentOf(file) != content) std::abort();  // reading never changes the file
    std::filesystem::remove(file);
    return 0;
}
