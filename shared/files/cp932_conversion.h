#pragma once
// The system's CP932 converter: glibc's iconv "CP932" on Linux, code page 932 of Windows'
// own conversion there. Both convert all of the input or answer false at the first
// sequence that has no form on the other side (never a replacement character).

#include <string>
#include <string_view>

namespace mojitan {

bool convertUtf8ToCp932(std::string_view utf8, std::string& cp932);
bool convertCp932ToUtf8(std::string_view cp932, std::string& utf8);

} // namespace mojitan
