/*
 * Throws where the converter answers false, and splits CP932 text into display characters. The
 * splitter converts one character at a time and reads its code point back from the UTF-8, so a
 * damaged character spoils only its own cells, not the whole text.
 */
#include "shared/files/cp932.h"

#include <stdexcept>

#include "shared/files/cp932_conversion.h"

namespace mojitan {

namespace {

// Expects the converter's UTF-8: continuation bytes are masked, not checked. E3 81 82 gives 0x3000
// + 0x40 + 0x02 = U+3042.
char32_t firstCodePoint(std::string_view utf8) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    if (utf8.empty()) return 0xFFFD;
    unsigned char b0 = byte(0);
    if (b0 < 0x80) return b0;
    if ((b0 & 0xE0) == 0xC0 && utf8.size() >= 2) return ((b0 & 0x1F) << 6) | (byte(1) & 0x3F);
    if ((b0 & 0xF0) == 0xE0 && utf8.size() >= 3)
        return ((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    if ((b0 & 0xF8) == 0xF0 && utf8.size() >= 4)
        return ((b0 & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    return 0xFFFD;
}

} // namespace

std::string toCp932(std::string_view utf8) {
    std::string out;
    if (!convertUtf8ToCp932(utf8, out))
        throw std::invalid_argument("text has no CP932 form: " + std::string(utf8));
    return out;
}

std::string cp932ToUtf8(std::string_view cp932) {
    std::string out;
    if (!convertCp932ToUtf8(cp932, out))
        throw std::invalid_argument("bytes are not valid CP932");
    return out;
}

std::vector<Cp932Char> decodeCp932(std::string_view cp932) {
    std::vector<Cp932Char> chars;
    chars.reserve(cp932.size());
    std::string utf8;
    for (size_t i = 0; i < cp932.size();) {
        unsigned char byte = static_cast<unsigned char>(cp932[i]);
        // A lead byte that ends the text counts as one byte, so the position never passes the end.
        // With a trail that does not convert, both bytes are still consumed as one U+FFFD of width
        // 2.
        int width = (isLeadByte(byte) && i + 1 < cp932.size()) ? 2 : 1;
        char32_t codePoint = 0xFFFD;
        if (byte < 0x80) {
            codePoint = byte;  // CP932's single bytes below 0x80 are ASCII, 0x5C included
        } else if (convertCp932ToUtf8(cp932.substr(i, width), utf8)) {
            codePoint = firstCodePoint(utf8);
        }
        chars.push_back({codePoint, width});
        i += width;
    }
    return chars;
}

} // namespace mojitan
