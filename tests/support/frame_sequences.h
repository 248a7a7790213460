#pragma once
// Two recorded runs of one script, the first with quiet waits off (every wait polls as the
// programs' loops read), the second with them on. What the user sees must be the same: the
// same pictures in the same order, each timed sequence as long as before. Only a picture that
// shows input may come at another moment: earlier (the press is seen as it arrives instead of
// when a pause ends), or later by no more than a millisecond (which of two polls of a loop
// takes an event in can differ by a few steps); the time from one picture to the next that no
// input preceded is the same to the microsecond.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared/screen/backends/scripted_backend.h"

namespace mojitan::testing {

constexpr std::int64_t INPUT_SEEN_WITHIN_MICROS = 1000;

inline void expectSameFrames(const std::vector<PresentedFrame>& polled, const std::vector<PresentedFrame>& quiet,
                             const std::string& run) {
    SCOPED_TRACE(run);
    ASSERT_FALSE(polled.empty());
    EXPECT_EQ(quiet.size(), polled.size()) << "number of presented pictures";
    const std::size_t n = std::min(polled.size(), quiet.size());
    int earlier = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(quiet[i].pictureHash, polled[i].pictureHash)
            << "picture " << i << " at " << polled[i].micros / 1000.0 << " ms (polled) / " << quiet[i].micros / 1000.0
            << " ms (quiet)";
        if (i == 0) continue;
        const bool showsInput = polled[i].inputsBefore > 0 || quiet[i].inputsBefore > 0;
        if (showsInput) {
            EXPECT_LE(quiet[i].micros, polled[i].micros + INPUT_SEEN_WITHIN_MICROS)
                << "picture " << i << " shows input later than before";
            if (quiet[i].micros < polled[i].micros) ++earlier;
        } else {
            EXPECT_EQ(quiet[i].micros - quiet[i - 1].micros, polled[i].micros - polled[i - 1].micros)
                << "the time before picture " << i << ", which no input preceded";
        }
    }
    ::testing::Test::RecordProperty(run + "_pictures", static_cast<int>(n));
    ::testing::Test::RecordProperty(run + "_earlier", earlier);
}

} // namespace mojitan::testing
