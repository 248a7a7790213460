#pragma once
// Small UTF-8 helpers for the generator's sources (KanjiVG, KANJIDIC2, EDICT are UTF-8 once
// decoded): code points, and the character classes the word choice needs.

#include <string>
#include <string_view>
#include <vector>

namespace mojitan::curriculum {

// Code points of a UTF-8 text; throws std::invalid_argument on malformed input.
std::u32string decodeUtf8(std::string_view utf8);
std::string encodeUtf8(std::u32string_view text);
std::string encodeUtf8(char32_t codePoint);

constexpr bool isHiragana(char32_t c) { return c >= U'\u3041' && c <= U'\u3096'; }
constexpr bool isKatakana(char32_t c) { return c >= U'\u30A1' && c <= U'\u30FA'; }
// CJK unified ideographs (the grade kanji all lie in the basic block).
constexpr bool isKanji(char32_t c) { return (c >= U'\u4E00' && c <= U'\u9FFF') || (c >= U'\u3400' && c <= U'\u4DBF'); }
constexpr bool isIterationMark(char32_t c) { return c == U'々'; }

std::u32string katakanaToHiragana(std::u32string_view text);
std::u32string hiraganaToKatakana(std::u32string_view text);

} // namespace mojitan::curriculum
