// The web build's CP932 (tables made at build time from glibc's iconv) against glibc's iconv
// itself, the Linux build's converter: every byte and every pair of bytes decoded, every
// Unicode scalar value encoded, and the malformed input both must refuse.

#include "shared/files/cp932_conversion.h"
#include "shared/files/cp932_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace mojitan {
namespace {

std::string utf8Of(std::uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::string hex(const std::string& bytes) {
    std::string text;
    char digits[4];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    return text;
}

// Both converters on one input: the same answer, and the same text when they convert.
template <class Glibc, class Table>
int differences(const std::string& input, Glibc glibc, Table table, int& shown) {
    std::string fromGlibc, fromTable;
    const bool glibcConverts = glibc(input, fromGlibc), tableConverts = table(input, fromTable);
    if (glibcConverts == tableConverts && (!glibcConverts || fromGlibc == fromTable)) return 0;
    if (shown++ < 20)
        ADD_FAILURE() << "input " << hex(input) << ": glibc " << (glibcConverts ? hex(fromGlibc) : "refuses")
                      << ", table " << (tableConverts ? hex(fromTable) : "refuses");
    return 1;
}

TEST(Cp932Tables, DecodeEveryByteAndEveryPairAsGlibcDoes) {
    int differing = 0, shown = 0;
    for (int first = 0; first < 256; ++first) {
        differing += differences(std::string(1, static_cast<char>(first)), convertCp932ToUtf8, tableCp932ToUtf8, shown);
        for (int second = 0; second < 256; ++second)
            differing += differences(std::string{static_cast<char>(first), static_cast<char>(second)},
                                     convertCp932ToUtf8, tableCp932ToUtf8, shown);
    }
    EXPECT_EQ(differing, 0);
}

TEST(Cp932Tables, EncodeEveryScalarValueAsGlibcDoes) {
    int differing = 0, shown = 0;
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        differing += differences(utf8Of(c), convertUtf8ToCp932, tableUtf8ToCp932, shown);
    }
    EXPECT_EQ(differing, 0);
}

TEST(Cp932Tables, RefuseWhatGlibcRefusesAndConvertTextInContext) {
    const std::string utf8Cases[] = {
        "\xC0\xAF",              // overlong '/'
        "\xE0\x80\xAF",          // overlong, three bytes
        "\xED\xA0\x80",          // a surrogate
        "\xF4\x90\x80\x80",      // past U+10FFFF
        "\xF8\x88\x80\x80\x80",  // five bytes
        "\xE5\x8F",              // cut short
        "\x80",                  // a continuation byte alone
        "右\xFF",                // good text, then a bad byte
        "1年生の漢字：右・雨～⇒○①ｱ",
        "\xEF\xB8\x8F右",       // a variation selector, which glibc passes over
    };
    const std::string cp932Cases[] = {
        "\x81",                  // a lead byte at the end
        "\x89\x45\x89",          // 右, then a lead byte alone
        "\x89\x45\x95\x5C\x8F\x5C",
        "A\xA0\xFD\xFE\xFF",
        "\x81\x7F",
    };
    int shown = 0;
    for (const std::string& text : utf8Cases) EXPECT_EQ(differences(text, convertUtf8ToCp932, tableUtf8ToCp932, shown), 0);
    for (const std::string& text : cp932Cases) EXPECT_EQ(differences(text, convertCp932ToUtf8, tableCp932ToUtf8, shown), 0);
}

} // namespace
} // namespace mojitan
