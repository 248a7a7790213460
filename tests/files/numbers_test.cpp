/*
 * Drives two conversions from tables of cases: numberText, which turns a value into text, and
 * leadingNumber, which reads a value from the front of a text and ignores whatever follows it.
 */
#include "shared/files/numbers.h"

#include <gtest/gtest.h>

#include "tests/support/failure_matchers.h"

namespace mojitan {
namespace {

TEST(NumberText, ALeadingBlankStandsInForThePlusSign) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{5, " 5"}, {-5, "-5"}, {0, " 0"}, {40, " 40"}, {12.5, " 12.5"}, {-0.25, "-0.25"}, {255, " 255"}};
    for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(LeadingNumber, TakesTheNumberAtTheStartOfTheText) {
    struct Case {
        const char* text;
        float value;
    };
    // Text with no usable number gives 0, not a failure. "&H1F" is 1 * 16 + 15 = 31, and "&o8" is
    // 0 because 8 is no octal digit.
    const Case cases[] = {
        {" 12.5abc", 12.5f}, {"a1", 0}, {"", 0}, {"   ", 0}, {"-3", -3}, {"+7", 7}, {"1.2.3", 1.2f},
        {"12 34", 12}, {".5", 0.5f}, {".", 0}, {"-", 0}, {"*", 0}, {"z", 0}, {"Z", 0}, {"1e3", 1},
        {"  -0.5", -0.5f}, {"&H1F", 31}, {"&hff", 255}, {"&O17", 15}, {"&o8", 0}, {"&H", 0}, {"&X1", 0},
        {"201.5,", 201.5f}, {"300\r\n", 300},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingNumber, AValueBeyondSinglePrecisionFailsWithSix) {
    EXPECT_FAILURE(leadingNumber("1" + std::string(40, '0')), FailureCode::OVERFLOW);
    // A float ends near 3.4e38, so 4e38 fails while 3e38 passes with the same count of digits.
    EXPECT_FAILURE(leadingNumber("-4" + std::string(38, '0')), FailureCode::OVERFLOW);
    EXPECT_FAILURE(leadingNumber("&H" + std::string(34, 'F')), FailureCode::OVERFLOW);
    EXPECT_FLOAT_EQ(leadingNumber("3" + std::string(38, '0')), 3e38f);
}

} // namespace
} // namespace mojitan
