// Numeric and text fields of the printout's formats.
#include "teacher/print_format.h"

#include <stdexcept>

#include "shared/files/cp932.h"

namespace mojitan::teacher {

// Fills a format in one walk from left to right: each field takes the next value, and all other
// bytes are copied. Both overloads end in the pointer version below, which checks the kind of each
// value as it is used and the number of values at the end.
std::string formatted(std::string_view cp932Format, std::initializer_list<FormatValue> values) {
    return formatted(cp932Format, values.begin(), values.size());
}

std::string formatted(std::string_view format, const FormatValue* values, std::size_t count) {
    std::string out;
    std::size_t used = 0;
    // The only place that moves `used` on, so the check after the loop can tell whether values are
    // left over.
    const auto nextValue = [&]() -> const FormatValue& {
        if (used == count) throw std::invalid_argument("format has more fields than values");
        return values[used++];
    };
    for (std::size_t i = 0; i < format.size();) {
        const unsigned char byte = static_cast<unsigned char>(format[i]);
        if (isLeadByte(byte) && i + 1 < format.size()) {
            // A double-byte character: its trail byte is never a field mark.
            out.append(format.substr(i, 2));
            i += 2;
        } else if (byte == '#') {
            // A run of "#" is one field, as wide as the run is long.
            std::size_t width = 0;
            while (i + width < format.size() && format[i + width] == '#') ++width;
            const auto* number = std::get_if<int>(&nextValue());
            if (!number) throw std::invalid_argument("a text for a numeric field");
            std::string digits = std::to_string(*number);
            // Pads but never cuts: in "##" 7 becomes " 7" and 40 stays "40", while 123 takes three
            // columns and pushes the rest of the line right.
            if (digits.size() < width) out.append(width - digits.size(), ' ');
            out += digits;
            i += width;
        } else if (byte == '!') {
            // Takes one character, not one byte: two bytes if the text starts with a double-byte
            // character.
            const auto* text = std::get_if<std::string>(&nextValue());
            if (!text) throw std::invalid_argument("a number for a text field");
            if (text->empty())
                out += ' ';
            else
                out.append(*text, 0, isLeadByte(static_cast<unsigned char>((*text)[0])) && text->size() > 1 ? 2 : 1);
            ++i;
        } else {
            out += format[i];
            ++i;
        }
    }
    if (used != count) throw std::invalid_argument("format has fewer fields than values");
    return out;
}

} // namespace mojitan::teacher
