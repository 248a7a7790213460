/*
 * Converts text between UTF-8 bytes and code points, and shifts kana between katakana and
 * hiragana. Decoding is strict: the first malformed sequence throws, so a caller never sees a
 * partial result. Encoding checks nothing and relies on its caller for valid code points. The kana
 * functions work on decoded text and leave other characters as they are.
 */
#include "tools/curriculum/sources/utf8_text.h"

#include <stdexcept>

namespace mojitan::curriculum {

std::u32string decodeUtf8(std::string_view utf8) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        int extra;
        char32_t c;
        if (lead < 0x80) { extra = 0; c = lead; }
        else if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; }
        else throw std::invalid_argument("malformed UTF-8: bad lead byte");
        // i + extra is the last byte this character needs, so the loop below cannot read past the
        // end.
        if (i + static_cast<std::size_t>(extra) >= utf8.size() && extra > 0)
            throw std::invalid_argument("malformed UTF-8: truncated character");
        for (int k = 1; k <= extra; ++k) {
            auto b = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) throw std::invalid_argument("malformed UTF-8: bad continuation byte");
            // Six bits per continuation byte: E3 81 82 gives 0x3, then 0xC1, then 0x3042.
            c = (c << 6) | (b & 0x3F);
        }
        // Indexed by extra, the least value that needs that length: C0 80 decodes to 0, below
        // 0x80, and is refused.
        static constexpr char32_t SMALLEST[] = {0, 0x80, 0x800, 0x10000};
        if (c < SMALLEST[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            throw std::invalid_argument("malformed UTF-8: overlong or invalid code point");
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string encodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) out += encodeUtf8(c);
    return out;
}

// U+30A2 becomes U+3042. The range stops at U+30F6, short of isKatakana's U+30FA, because the last
// four have no hiragana 0x60 below.
std::u32string katakanaToHiragana(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out)
        if (c >= U'\u30A1' && c <= U'\u30F6') c -= 0x60;
    return out;
}

std::u32string hiraganaToKatakana(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out)
        if (c >= U'\u3041' && c <= U'\u3096') c += 0x60;
    return out;
}

} // namespace mojitan::curriculum
