#include "shared/files/cp932.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace mojitan {
namespace {

TEST(Cp932, ConvertsTheCharactersWindowsMeansByShiftJis) {
    struct Case {
        const char* utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"右", "\x89\x45"},
        {"表", "\x95\x5C"},  // trail byte is a backslash
        {"十", "\x8F\x5C"},
        {"～", "\x81\x60"},  // full-width tilde, not the wave dash of plain Shift-JIS
        {"⇒", "\x81\xCB"},
        {"○", "\x81\x9B"},
        {"①", "\x87\x40"},
        {"ｱ", "\xB1"},
        {"A:", "A:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(toCp932(c.utf8), c.bytes);
        EXPECT_EQ(cp932ToUtf8(c.bytes), c.utf8);
    }
}

TEST(Cp932, TextWithoutACp932FormFailsInsteadOfTurningIntoQuestionMarks) {
    EXPECT_THROW(toCp932("𠮷"), std::invalid_argument);
    EXPECT_THROW(toCp932("a😀b"), std::invalid_argument);
    EXPECT_THROW(cp932ToUtf8("\x81"), std::invalid_argument);  // a lead byte without its trail byte
}

TEST(Cp932, LeadBytesAreTheTwoRangesOfDoubleByteCharacters) {
    for (int byte = 0; byte < 256; ++byte) {
        bool expected = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        EXPECT_EQ(isLeadByte(static_cast<unsigned char>(byte)), expected) << byte;
    }
}

TEST(Cp932, DecodingForDisplayGivesCodePointsAndCellWidths) {
    auto chars = decodeCp932("A表ｱ 十"_sj);
    ASSERT_EQ(chars.size(), 5u);
    const Cp932Char expected[] = {{U'A', 1}, {U'表', 2}, {U'ｱ', 1}, {U' ', 1}, {U'十', 2}};
    for (size_t i = 0; i < chars.size(); ++i) {
        EXPECT_EQ(chars[i].codePoint, expected[i].codePoint) << i;
        EXPECT_EQ(chars[i].bytes, expected[i].bytes) << i;
    }
    // A damaged text still lays out: an unknown pair and a lone lead byte become U+FFFD.
    auto damaged = decodeCp932(std::string("\x85\x40" "\x81", 3));
    ASSERT_EQ(damaged.size(), 2u);
    EXPECT_EQ(damaged[0].codePoint, U'\uFFFD');
    EXPECT_EQ(damaged[0].bytes, 2);
    EXPECT_EQ(damaged[1].codePoint, U'\uFFFD');
    EXPECT_EQ(damaged[1].bytes, 1);
}

} // namespace
} // namespace mojitan
