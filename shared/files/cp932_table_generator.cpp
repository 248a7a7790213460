// Writes the CP932 tables of the web build (cp932_table.cpp includes them) from glibc's iconv
// "CP932", the converter of the Linux build, so that a page converts every code as Linux
// does. Runs on the build machine at build time:
//
//     cp932_table_generator OUTPUT.inc
//
// Decoding: every single byte, and every pair of bytes whose first byte is no character of
// its own. Encoding: every Unicode scalar value (a few, which glibc
// passes over without output, get the code 0xFFFF: nothing). Stops with a message (and no output) when
// glibc gives something the tables cannot hold: a code that decodes to more than one
// character or to one beyond the Basic Multilingual Plane, an encoding longer than two bytes.

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shared/files/utf8_text.h"

namespace {

[[noreturn]] void stop(const std::string& why) {
    std::fprintf(stderr, "cp932_table_generator: %s\n", why.c_str());
    std::exit(1);
}

// All of input through the converter, or false.
bool convert(iconv_t converter, const std::string& input, std::string& output) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char buffer[64];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) return false;
    if (iconv(converter, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) return false;
    output.assign(buffer, static_cast<size_t>(out - buffer));
    return true;
}

std::string utf8Of(std::uint32_t c) {
    std::string s;
    mojitan::appendUtf8(s, static_cast<char32_t>(c));
    return s;
}

// The one character a UTF-32 (native order) result holds, or stops.
std::uint32_t onlyCharacter(const std::string& utf32, const char* what, unsigned code) {
    if (utf32.size() != 4) stop(std::string(what) + " " + std::to_string(code) + " decodes to more than one character");
    std::uint32_t c;
    std::memcpy(&c, utf32.data(), 4);
    if (c > 0xFFFF) stop(std::string(what) + " " + std::to_string(code) + " decodes beyond the BMP");
    return c;
}

// Between the numbers of an array: rows of `row` numbers.
const char* sep(std::size_t index, std::size_t row) { return index == 0 ? "\n" : index % row ? "," : ",\n"; }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) stop("usage: cp932_table_generator OUTPUT.inc");
    iconv_t decoder = iconv_open("UTF-32LE", "CP932");
    iconv_t encoder = iconv_open("CP932", "UTF-8");
    if (decoder == reinterpret_cast<iconv_t>(-1) || encoder == reinterpret_cast<iconv_t>(-1))
        stop("glibc's iconv has no CP932");

    std::vector<std::int32_t> single(256, -1);
    for (unsigned b = 0; b < 256; ++b) {
        std::string out;
        if (convert(decoder, std::string(1, static_cast<char>(b)), out)) single[b] = static_cast<std::int32_t>(onlyCharacter(out, "byte", b));
    }
    // Pairs led by a byte that is no character of its own; index (lead - 0x80) * 256 + trail.
    std::vector<std::uint16_t> pairs(128 * 256, 0);
    std::vector<bool> lead(256, false);
    for (unsigned l = 0x80; l < 256; ++l) {
        if (single[l] >= 0) continue;
        for (unsigned t = 0; t < 256; ++t) {
            std::string in{static_cast<char>(l), static_cast<char>(t)}, out;
            if (!convert(decoder, in, out)) continue;
            const std::uint32_t c = onlyCharacter(out, "pair", l * 256 + t);
            if (c == 0) stop("a pair decodes to U+0000");
            pairs[(l - 0x80) * 256 + t] = static_cast<std::uint16_t>(c);
            lead[l] = true;
        }
    }
    for (unsigned l = 0; l < 0x80; ++l)
        if (single[l] < 0) stop("a byte below 0x80 is no character");
    // Every scalar value that encodes, with its code (one byte: below 0x100), in ascending order.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> encodings;
    constexpr std::uint16_t CP932_NOTHING = 0xFFFF;  // no CP932 code is this
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string out;
        if (!convert(encoder, utf8Of(c), out)) continue;
        // glibc passes over a few characters without writing anything (variation selectors).
        if (out.empty()) {
            encodings.emplace_back(c, CP932_NOTHING);
            continue;
        }
        if (out.size() > 2) stop("U+" + std::to_string(c) + " encodes to " + std::to_string(out.size()) + " bytes");
        const auto code = out.size() == 1 ? static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]))
                                          : static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                                       static_cast<unsigned char>(out[1]));
        if (out.size() == 2 && code < 0x100) stop("a two-byte code below 0x100");
        encodings.emplace_back(c, code);
    }

    const std::string file = argv[1], temporary = file + ".new";
    std::FILE* output = std::fopen(temporary.c_str(), "w");
    if (!output) stop("cannot write " + temporary);
    std::fprintf(output, "// Made by cp932_table_generator from glibc's iconv \"CP932\"; not edited by hand.\n");
    std::fprintf(output, "constexpr std::int32_t CP932_SINGLE[256] = {");
    for (unsigned b = 0; b < 256; ++b) std::fprintf(output, "%s%d", sep(b, 16), single[b]);
    std::fprintf(output, "};\nconstexpr bool CP932_LEAD[256] = {");
    for (unsigned b = 0; b < 256; ++b) std::fprintf(output, "%s%d", sep(b, 32), lead[b] ? 1 : 0);
    std::fprintf(output, "};\nconstexpr std::uint16_t CP932_PAIRS[128 * 256] = {");
    for (unsigned i = 0; i < pairs.size(); ++i) std::fprintf(output, "%s%u", sep(i, 16), pairs[i]);
    std::fprintf(output, "};\nconstexpr std::size_t CP932_ENCODINGS = %zu;\n", encodings.size());
    std::fprintf(output, "constexpr std::uint32_t CP932_ENCODED_CHARACTERS[CP932_ENCODINGS] = {");
    for (std::size_t i = 0; i < encodings.size(); ++i) std::fprintf(output, "%s%u", sep(i, 16), encodings[i].first);
    std::fprintf(output, "};\nconstexpr std::uint16_t CP932_ENCODED_CODES[CP932_ENCODINGS] = {");
    for (std::size_t i = 0; i < encodings.size(); ++i) std::fprintf(output, "%s%u", sep(i, 16), encodings[i].second);
    std::fprintf(output, "};\n");
    if (std::fclose(output) != 0 || std::rename(temporary.c_str(), file.c_str()) != 0) stop("cannot write " + file);
    return 0;
}
