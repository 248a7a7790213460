/*
 * Formats numbers for display and reads them from the start of a text. Reading gathers the
 * characters that can belong to a number, computes in double and narrows to float in
 * checkedSingle, where overflow is reported.
 */
#include "shared/files/numbers.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "shared/files/failure.h"

namespace mojitan {

std::string numberText(double value) {
    char digits[32];
    // Whole numbers as they are (the programs show PC numbers, stroke numbers, codes); other
    // values with the seven significant digits a single-precision real holds.
    if (std::fabs(value) < 1e7 && value == std::floor(value))
        std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
    else
        std::snprintf(digits, sizeof digits, "%.7g", std::fabs(value));
    // The digits were made from the absolute value, so the sign is added here; negative zero is
    // not below zero and gives " 0".
    return (value < 0 ? "-" : " ") + std::string(digits);
}

namespace {

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value >= 0 && value < base ? value : -1;
}

float checkedSingle(double value, std::source_location step) {
    // The finite check also catches the infinity that very long digit strings produce.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        fail(FailureCode::OVERFLOW, step, "number beyond single precision");
    return static_cast<float>(value);
}

} // namespace

float leadingNumber(std::string_view text, std::source_location step) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;

    if (i + 1 < text.size() && text[i] == '&') {
        char prefix = text[i + 1];
        int base = (prefix == 'H' || prefix == 'h') ? 16 : (prefix == 'O' || prefix == 'o') ? 8 : 0;
        if (base == 0) return 0;
        double value = 0;
        // Stops at the first digit outside the base: "&H1F" gives 1 × 16 + 15 = 31, "&O18" gives
        // 1.
        for (i += 2; i < text.size() && digitValue(text[i], base) >= 0; ++i)
            value = value * base + digitValue(text[i], base);
        return checkedSingle(value, step);
    }

    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // A second point or an exponent letter ends the number: "1.2.3" gives 1.2, "1E5" gives
            // 1.
            break;
        }
        number += c;
    }
    // A sign or point without digits, such as "-.", counts as no number.
    if (!digits) return 0;
    return checkedSingle(std::strtod(number.c_str(), nullptr), step);
}

} // namespace mojitan
