#pragma once
// What the tests of the class drive's failures share: a run up to the end of a first kanji on
// drive Q, the notice of a drive that cannot be reached, the lesson log's lines, the standard
// error of a run.

#include <functional>
#include <string>
#include <vector>

#include "pupil/drive_wait.h"
#include "tests/pupil/pupil_session.h"

namespace mojitan::pupil::testing {

// ManualTest on drive Q up to the end of the first kanji (一, one stroke).
inline PupilScript firstKanjiOnDriveQ() {
    PupilScript pupil;
    pupil.skipOpening().chooseManualTest().chooseDrive('Q').choosePc(7).chooseCategory(1);
    pupil.pickKanji(1).clickRead();
    return pupil;
}

// The notice of a class drive that cannot be reached: its maroon box over the writing area,
// clear of the tries table (left of x = 180) and of the kanji table (right of x = 590).
inline int noticePixels(const Surface& picture) { return countColour(picture, NOTICE_X1, NOTICE_Y1, NOTICE_X2, NOTICE_Y2, 4); }
inline bool showsNotice(const Surface& picture) {
    // The box less the frame and the text; the yellow headline in it.
    return noticePixels(picture) > 60'000 &&
           countColour(picture, NOTICE_X1 + 8, NOTICE_Y1 + 8, NOTICE_X2 - 8, NOTICE_Y1 + 90, 13) > 300;
}

// The lines of the PC's lesson log after its header.
inline std::vector<std::string> logLines(const ProgramFolder& folder, int pc) {
    const fs::path log = folder.path() / "drives/q/mjtn/log" / (std::to_string(pc) + ".csv");
    std::vector<std::string> lines;
    if (!fs::exists(log)) return lines;
    const std::string bytes = folder.read(log);
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

inline std::string stderrOf(const std::function<void()>& run) {
    ::testing::internal::CaptureStderr();
    run();
    return ::testing::internal::GetCapturedStderr();
}

inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

} // namespace mojitan::pupil::testing
