// Prints what this platform's CP932 conversion makes of every byte and every double-byte
// code, one line each: the code in hex, then the UTF-8 of its character in hex and the code
// its character converts back to, or "-" where the bytes are not CP932 text. The Linux build
// (glibc's iconv) and the Windows build (code page 932 of the system) print the same table
// when the two agree; tests/windows compares them.

#include <cstdio>
#include <stdexcept>
#include <string>

#include "shared/files/cp932.h"

namespace {

std::string hex(const std::string& bytes) {
    std::string text;
    char digits[3];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

void line(const std::string& code) {
    std::string utf8;
    try {
        utf8 = mojitan::cp932ToUtf8(code);
    } catch (const std::invalid_argument&) {
        std::printf("%s -\n", hex(code).c_str());
        return;
    }
    std::string back;
    try {
        back = hex(mojitan::toCp932(utf8));
    } catch (const std::invalid_argument&) {
        back = "-";
    }
    std::printf("%s %s %s\n", hex(code).c_str(), hex(utf8).c_str(), back.c_str());
}

} // namespace

int main() {
    for (int byte = 0; byte <= 0xFF; ++byte)
        if (!mojitan::isLeadByte(static_cast<unsigned char>(byte))) line(std::string(1, static_cast<char>(byte)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!mojitan::isLeadByte(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F) line(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
