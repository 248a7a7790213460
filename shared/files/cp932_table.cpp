/*
 * Converts by lookup in the generated tables, one character at a time. Encoding searches a sorted
 * list of characters, while decoding indexes directly by byte or byte pair. On false, the output
 * keeps what was converted before the bad sequence.
 */
#include "shared/files/cp932_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "shared/files/utf8_text.h"

namespace mojitan {

namespace {

#include "cp932_table.inc"

constexpr std::uint16_t NOTHING = 0xFFFF;

} // namespace

bool tableUtf8ToCp932(std::string_view utf8, std::string& cp932) {
    cp932.clear();
    cp932.reserve(utf8.size());
    const std::uint32_t* begin = CP932_ENCODED_CHARACTERS;
    const std::uint32_t* end = CP932_ENCODED_CHARACTERS + CP932_ENCODINGS;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c;
        if (!nextUtf8Scalar(utf8, at, c)) return false;
        const std::uint32_t* found = std::lower_bound(begin, end, c);
        if (found == end || *found != c) return false;
        const std::uint16_t code = CP932_ENCODED_CODES[found - begin];
        // The character is accepted but adds no bytes, as with glibc.
        if (code == NOTHING) continue;
        // Codes below 0x100 are single bytes; 0x82A0 is written as 82, then A0.
        if (code >= 0x100) cp932 += static_cast<char>(code >> 8);
        cp932 += static_cast<char>(code & 0xFF);
    }
    return true;
}

bool tableCp932ToUtf8(std::string_view cp932, std::string& utf8) {
    utf8.clear();
    utf8.reserve(cp932.size() * 3 / 2);
    for (std::size_t at = 0; at < cp932.size();) {
        const unsigned char byte = static_cast<unsigned char>(cp932[at]);
        if (CP932_SINGLE[byte] >= 0) {
            appendUtf8(utf8, static_cast<char32_t>(CP932_SINGLE[byte]));
            ++at;
            continue;
        }
        if (!CP932_LEAD[byte] || at + 1 == cp932.size()) return false;
        const unsigned char trail = static_cast<unsigned char>(cp932[at + 1]);
        // Only bytes from 0x80 up get here, since the generator insists that lower ones stand
        // alone. Pair 82 A0 is entry 2 * 256 + 160 = 672.
        const std::uint16_t c = CP932_PAIRS[(byte - 0x80) * 256 + trail];
        // Zero marks a pair without a character; the generator refuses pairs that decode to
        // U+0000.
        if (c == 0) return false;
        appendUtf8(utf8, c);
        at += 2;
    }
    return true;
}

} // namespace mojitan
