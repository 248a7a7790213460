// UTF-8 one scalar value at a time: what is well-formed, and what is not, at its edges.

#include <gtest/gtest.h>

#include <string>

#include "shared/files/utf8_text.h"

namespace mojitan {
namespace {

TEST(Utf8Text, EveryLengthAtItsEdgesGoesThereAndBack) {
    const struct {
        char32_t scalar;
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},           {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},      {0xD7FF, "\xED\x9F\xBF"},
        {0xE000, "\xEE\x80\x80"},     {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {U'字', "\xE5\xAD\x97"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.scalar));
        std::string out;
        appendUtf8(out, c.scalar);
        EXPECT_EQ(out, c.bytes);
        // Read back from the middle of a text: the scalar, `at` just past it.
        const std::string text = "a" + out + "b";
        std::size_t at = 1;
        char32_t read = 0;
        ASSERT_TRUE(nextUtf8Scalar(text, at, read));
        EXPECT_EQ(read, c.scalar);
        EXPECT_EQ(at, 1 + out.size());
        EXPECT_TRUE(isUtf8(text));
    }
}

TEST(Utf8Text, WhatIsNotWellFormedIsRefusedWhereItStarts) {
    const char* refused[] = {
        "\x80",             // a continuation byte alone
        "\xC0\x80",         // overlong forms of each length
        "\xC1\xBF",
        "\xE0\x9F\xBF",
        "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80",     // the surrogates
        "\xED\xBF\xBF",
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xF5\x80\x80\x80",
        "\xFF",
        "\xE5\xAD",         // cut off at the end of the text
        "\xF0\x90\x80",
        "\xE5\x41\x97",     // a character cut off by an ASCII byte
    };
    for (const char* bytes : refused) {
        const std::string text = std::string("ok") + bytes;
        SCOPED_TRACE(testing::PrintToString(text));
        std::size_t at = 2;
        char32_t read = U'?';
        EXPECT_FALSE(nextUtf8Scalar(text, at, read));
        EXPECT_EQ(at, 2u) << "left where it was";
        EXPECT_EQ(read, U'?');
        EXPECT_FALSE(isUtf8(text));
        EXPECT_TRUE(isUtf8(text.substr(0, 2)));
    }
    EXPECT_TRUE(isUtf8(""));
}

} // namespace
} // namespace mojitan
