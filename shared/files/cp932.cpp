/*
 * Converts text between UTF-8 and CP932 through iconv. The two whole-text functions throw when a
 * byte sequence does not convert, while decodeCp932 goes character by character and carries on
 * past a bad one. They share the converters, and each conversion starts by resetting its handle.
 */
#include "shared/files/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace mojitan {

namespace {

// One converter per direction, opened on first use; the programs are single-threaded but
// tests may not be, hence thread_local.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        // Throwing here means the destructor does not run, so iconv_close never gets the invalid
        // handle.
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of input; returns false at the first byte sequence that does not convert.
    bool convert(std::string_view input, std::string& output) {
        // Without this reset, state left by a conversion that stopped at a bad byte could leak
        // into this one.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        output.assign(input.size() * 2 + 8, '\0');
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* out = output.data();
        size_t outLeft = output.size();
        while (inLeft > 0) {
            if (iconv(handle_, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
            // Only a full buffer is worth another round; an invalid or cut-off sequence ends the
            // conversion. Half-width katakana grow from one byte to three: ten of them need 30
            // bytes, the first buffer has 28, so nine fit and the buffer doubles to 56.
            if (errno != E2BIG) return false;
            size_t used = output.size() - outLeft;
            output.resize(output.size() * 2);
            // The resize may have moved the buffer, so the write pointer is rebuilt from the bytes
            // used; iconv has already advanced the input.
            out = output.data() + used;
            outLeft = output.size() - used;
        }
        if (iconv(handle_, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) return false;
        output.resize(output.size() - outLeft);
        return true;
    }

private:
    iconv_t handle_;
};

Converter& toCp932Converter() {
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

Converter& fromCp932Converter() {
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

// Joins the payload bits of the first character only: E3 81 82 gives 0x3042. Continuation bytes
// are not checked, since the input comes from iconv.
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
    if (!toCp932Converter().convert(utf8, out))
        throw std::invalid_argument("text has no CP932 form: " + std::string(utf8));
    return out;
}

std::string cp932ToUtf8(std::string_view cp932) {
    std::string out;
    if (!fromCp932Converter().convert(cp932, out))
        throw std::invalid_argument("bytes are not valid CP932");
    return out;
}

std::vector<Cp932Char> decodeCp932(std::string_view cp932) {
    std::vector<Cp932Char> chars;
    chars.reserve(cp932.size());
    std::string utf8;
    for (size_t i = 0; i < cp932.size();) {
        unsigned char byte = static_cast<unsigned char>(cp932[i]);
        // A lead byte at the very end has no partner, so it counts as one byte and becomes U+FFFD.
        int width = (isLeadByte(byte) && i + 1 < cp932.size()) ? 2 : 1;
        char32_t codePoint = 0xFFFD;
        if (byte < 0x80) {
            codePoint = byte;  // CP932's single bytes below 0x80 are ASCII, 0x5C included
        } else if (fromCp932Converter().convert(cp932.substr(i, width), utf8)) {
            codePoint = firstCodePoint(utf8);
        }
        chars.push_back({codePoint, width});
        i += width;
    }
    return chars;
}

} // namespace mojitan
