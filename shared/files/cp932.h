#pragma once
// Texts of the programs are CP932 (Windows Shift-JIS) byte strings: lengths, positions and
// comparisons count bytes. Literals are written in UTF-8 in the source and converted here.

#include <string>
#include <string_view>
#include <vector>

namespace mojitan {

// Lead bytes of a double-byte character.
constexpr bool isLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// UTF-8 → CP932. Throws std::invalid_argument for text that CP932 cannot hold: a literal
// that does not convert must fail loudly, never turn into '?'.
std::string toCp932(std::string_view utf8);

// CP932 → UTF-8. Throws std::invalid_argument for bytes that are not valid CP932.
std::string cp932ToUtf8(std::string_view cp932);

// One character of a CP932 text, for display: its code point and its width in bytes
// (1 = half-width cell, 2 = full-width cell). Bytes that do not decode become U+FFFD with
// the width they occupy, so a damaged text still lays out cell by cell.
struct Cp932Char {
    char32_t codePoint;
    int bytes;
};
std::vector<Cp932Char> decodeCp932(std::string_view cp932);

// "右"_sj: a CP932 string from a UTF-8 literal (tests and tables of constants).
inline std::string operator""_sj(const char* utf8, std::size_t length) {
    return toCp932(std::string_view(utf8, length));
}

} // namespace mojitan
