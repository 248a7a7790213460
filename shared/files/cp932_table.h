#pragma once
// CP932 by tables generated at build time from glibc's iconv "CP932" (cp932_table_generator):
// the browser's C library has no CP932 converter, and its SHIFT_JIS is another mapping. The
// web build converts through these; the Linux build tests them against glibc on every code.
// Same contract as cp932_conversion.h: all of the input, or false at the first sequence that
// has no form on the other side.

#include <string>
#include <string_view>

namespace mojitan {

bool tableUtf8ToCp932(std::string_view utf8, std::string& cp932);
bool tableCp932ToUtf8(std::string_view cp932, std::string& utf8);

} // namespace mojitan
