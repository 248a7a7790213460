#pragma once
// A gesture of a teacher at the mistake table, for the real-window tests of both builds: the
// button held on the table until the table is redrawn and quiet, released, a rest, then a
// plain click. Each click must be answered: the table read again shows what PC 7's record says
// now. While the button is held the table is only ever seen whole (the pass's half-drawn
// table never reaches the window). PC 7 marks stroke 1 and stroke 2 in turn; PC 40 has no
// record, so its column is the table's last part drawn.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/x_session.h"

namespace mojitan::testing {

struct TableGesture {
    XConnection& x;
    std::string display;
    Window window;
    std::filesystem::path pc7Record;  // <drive>/mjtn/7.dat as the test sees it
    std::string cp932Kanji;           // the table's kanji, two strokes or more
    Seconds patience;

    static constexpr unsigned long DARK_GREEN = 0x008000, YELLOW = 0xFFFF00, LIGHT_GREY = 0xC0C0C0;

    void writeRecord(int stroke) const {
        const char bytes[5] = {static_cast<char>(0x80 >> (stroke - 1)), 0, 0, cp932Kanji[0], cp932Kanji[1]};
        std::ofstream(pc7Record, std::ios::binary | std::ios::trunc).write(bytes, 5);
    }
    bool marked(int stroke) const { return x.waitForPixel(window, 13 + 18 * 7 + 8, 551 - 20 * stroke + 9, YELLOW, patience); }
    void xdotool(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(runCommand(argv, {"DISPLAY=" + display}, patience), 0) << "xdotool failed";
    }

    // The gesture `repetitions` times, the rest `restMs` long.
    void run(int repetitions, int restMs) const {
        xdotool({"mousemove", "--window", std::to_string(window), "400", "300"});
        for (int i = 0; i < repetitions; ++i) {
            SCOPED_TRACE("gesture " + std::to_string(i + 1));
            const int held = 1 + i % 2, clicked = 2 - i % 2;
            writeRecord(held);
            xdotool({"mousedown", "1"});
            ASSERT_TRUE(marked(held)) << "the held press read the table again";
            // Held for a while longer: every look shows the table whole.
            int halfDrawn = 0;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            while (std::chrono::steady_clock::now() < until)
                if (x.pixel(window, 13 + 18 * 40 + 8, 300) != LIGHT_GREY || x.pixel(window, 600, 20) != DARK_GREEN)
                    ++halfDrawn;
            EXPECT_EQ(halfDrawn, 0) << "looks at a half-drawn table while the button was held";
            xdotool({"mouseup", "1"});
            std::this_thread::sleep_for(std::chrono::milliseconds(restMs));
            writeRecord(clicked);
            xdotool({"mousedown", "1", "sleep", "0.1", "mouseup", "1"});
            EXPECT_TRUE(marked(clicked)) << "the click after the rest was not answered";
        }
    }
};

} // namespace mojitan::testing
