#include "shared/files/device_names.h"

#include <array>
#include <string>

namespace mojitan {

bool isDeviceName(std::string_view utf8Name) {
    // The device is named by what comes before the first dot, trailing blanks ignored.
    std::string_view stem = utf8Name.substr(0, utf8Name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    std::string upper(stem);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    static constexpr std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view name : plain)
        if (upper == name) return true;
    // COM1–COM9 and LPT1–LPT9; the superscript digits ¹²³ name ports as well.
    for (std::string_view port : {std::string_view("COM"), std::string_view("LPT")}) {
        if (upper.size() < 4 || upper.compare(0, 3, port) != 0) continue;
        const std::string_view digit = std::string_view(upper).substr(3);
        if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return true;
        if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3") return true;
    }
    return false;
}

} // namespace mojitan
