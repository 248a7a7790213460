#include "shared/files/cp932_conversion.h"

#include <windows.h>

namespace mojitan {

namespace {

constexpr UINT CP932 = 932;

// Single bytes that code page 932 leaves without a character but that Windows' table still
// maps (0x80, 0xA0, 0xFD–0xFF onto U+0080 and private-use points): not CP932 text, as for iconv.
bool unassignedSingleByte(unsigned char byte) { return byte == 0x80 || byte == 0xA0 || byte >= 0xFD; }

bool lead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool toWide(UINT codePage, std::string_view text, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return true;
    const int length =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                 wide.data(), length) == length;
}

} // namespace

bool convertUtf8ToCp932(std::string_view utf8, std::string& cp932) {
    cp932.clear();
    std::wstring wide;
    if (!toWide(CP_UTF8, utf8, wide)) return false;
    if (wide.empty()) return true;
    // No best fit: a character CP932 lacks must fail, never turn into a look-alike or '?'.
    BOOL usedDefault = FALSE;
    const int length = ::WideCharToMultiByte(CP932, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return false;
    cp932.resize(static_cast<std::size_t>(length));
    ::WideCharToMultiByte(CP932, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), cp932.data(), length,
                          nullptr, &usedDefault);
    return !usedDefault;
}

bool convertCp932ToUtf8(std::string_view cp932, std::string& utf8) {
    utf8.clear();
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const auto byte = static_cast<unsigned char>(cp932[i]);
        if (lead(byte)) {
            if (++i == cp932.size()) return false;  // a lead byte without its trail
        } else if (unassignedSingleByte(byte)) {
            return false;
        }
    }
    std::wstring wide;
    if (!toWide(CP932, cp932, wide)) return false;
    if (wide.empty()) return true;
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return false;
    utf8.resize(static_cast<std::size_t>(length));
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                          nullptr);
    return true;
}

} // namespace mojitan
