#pragma once
// Formatted printing of the printout's lines: in a format, "##" is a numeric field (the value
// as a whole number right-aligned in two columns) and "!" a text field (the first character of
// the value, or one blank when it is empty); everything else is copied unchanged. Texts are
// CP932 and counted in bytes, as the printout's fixed columns are.

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace mojitan::teacher {

using FormatValue = std::variant<int, std::string>;

// Fills the fields of the format from the values in order. Throws std::invalid_argument when
// the values do not match the fields in number or kind (a fault of the caller's format).
std::string formatted(std::string_view cp932Format, std::initializer_list<FormatValue> values);
std::string formatted(std::string_view cp932Format, const FormatValue* values, std::size_t count);

} // namespace mojitan::teacher
