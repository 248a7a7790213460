// Fuzz target: the lesson log reader. The first byte gives the PC (1–40), the rest is that
// PC's log as read from the share. Every test taken is this PC's, its wrong strokes ascend
// within its stroke count, and its line, written again, reads back as the same test; every
// line is accounted for (a test, cut off, unreadable, or the header or a blank line skipped);
// a line ends at LF, CR LF or a CR alone.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_workspace.h"
#include "shared/records/result_log.h"

using namespace mojitan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = fuzzing::asText(data, size);
    if (bytes.empty()) return 0;
    const int pc = 1 + static_cast<std::uint8_t>(bytes[0]) % 40;
    const std::string_view log = bytes.substr(1);
    const ParsedLog parsed = parseResultLog(log, pc);

    // Line ends: LF, CR LF, or a CR alone.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < log.size(); ++i)
        lines += log[i] == '\n' || (log[i] == '\r' && (i + 1 == log.size() || log[i + 1] != '\n'));
    const bool unended = !log.empty() && log.back() != '\n' && log.back() != '\r';
    if (parsed.cutOffLines != (unended ? 1 : 0)) std::abort();
    if (parsed.tests.size() + static_cast<std::size_t>(parsed.unreadableLines) > lines) std::abort();

    for (const LoggedTest& test : parsed.tests) {
        if (test.pc != pc || test.kanji.size() != 2 || test.strokeCount < 1 || test.strokeCount > 24) std::abort();
        if (test.unloggedBefore < 0 || test.unloggedBefore > MOST_UNLOGGED_BEFORE) std::abort();
        int previous = 0;
        for (int s : test.wrongStrokes) {
            if (s <= previous || s > test.strokeCount) std::abort();
            previous = s;
        }
        const std::string line = test.line();
        const auto again = LoggedTest::parse(std::string_view(line).substr(0, line.size() - 2));
        if (!again || again->line() != line) std::abort();
    }
    return 0;
}
