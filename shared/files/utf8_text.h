#pragma once
// UTF-8 text one scalar value at a time, for the readers that take text from outside (the
// settings file, CP932 by tables). Only well-formed UTF-8 counts: no overlong form, no
// surrogate, nothing past U+10FFFF, as glibc's decoder and Windows' take it.

#include <cstddef>
#include <string>
#include <string_view>

namespace mojitan {

// Appends scalar value c (up to U+10FFFF, no surrogate) to out.
inline void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The scalar value that starts at byte `at` of utf8 (at < utf8.size()) into c, `at` moved past
// it; false, with `at` and c left as they were, where no well-formed one starts there.
inline bool nextUtf8Scalar(std::string_view utf8, std::size_t& at, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char first = byte(at);
    std::size_t length;
    char32_t value, least;
    if (first < 0x80) {
        c = first;
        ++at;
        return true;
    } else if (first >= 0xC2 && first <= 0xDF) {
        length = 2, value = first & 0x1F, least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3, value = first & 0x0F, least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4, value = first & 0x07, least = 0x10000;
    } else {
        return false;
    }
    if (utf8.size() - at < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    c = value;
    at += length;
    return true;
}

// Whether the whole text is well-formed UTF-8.
inline bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c;
        if (!nextUtf8Scalar(text, at, c)) return false;
    }
    return true;
}

} // namespace mojitan
