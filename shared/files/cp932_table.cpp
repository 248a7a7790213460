#include "shared/files/cp932_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace mojitan {

namespace {

#include "cp932_table.inc"

constexpr std::uint16_t NOTHING = 0xFFFF;

void appendUtf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next scalar value of well-formed UTF-8 (no overlong form, surrogate or value past
// U+10FFFF, as glibc's decoder takes it), or false.
bool nextScalar(std::string_view utf8, std::size_t& at, std::uint32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char first = byte(at);
    int length;
    std::uint32_t least;
    if (first < 0x80) {
        c = first;
        ++at;
        return true;
    } else if (first >= 0xC2 && first <= 0xDF) {
        length = 2, c = first & 0x1F, least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3, c = first & 0x0F, least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4, c = first & 0x07, least = 0x10000;
    } else {
        return false;
    }
    if (utf8.size() - at < static_cast<std::size_t>(length)) return false;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return false;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    at += length;
    return true;
}

} // namespace

bool tableUtf8ToCp932(std::string_view utf8, std::string& cp932) {
    cp932.clear();
    cp932.reserve(utf8.size());
    const std::uint32_t* begin = CP932_ENCODED_CHARACTERS;
    const std::uint32_t* end = CP932_ENCODED_CHARACTERS + CP932_ENCODINGS;
    for (std::size_t at = 0; at < utf8.size();) {
        std::uint32_t c;
        if (!nextScalar(utf8, at, c)) return false;
        const std::uint32_t* found = std::lower_bound(begin, end, c);
        if (found == end || *found != c) return false;
        const std::uint16_t code = CP932_ENCODED_CODES[found - begin];
        if (code == NOTHING) continue;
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
            appendUtf8(static_cast<std::uint32_t>(CP932_SINGLE[byte]), utf8);
            ++at;
            continue;
        }
        if (!CP932_LEAD[byte] || at + 1 == cp932.size()) return false;
        const unsigned char trail = static_cast<unsigned char>(cp932[at + 1]);
        const std::uint16_t c = CP932_PAIRS[(byte - 0x80) * 256 + trail];
        if (c == 0) return false;
        appendUtf8(c, utf8);
        at += 2;
    }
    return true;
}

} // namespace mojitan
