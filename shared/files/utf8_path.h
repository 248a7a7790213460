#pragma once
// Paths to and from UTF-8 text. Names inside the programs are UTF-8 once decoded from CP932;
// a path must never be made from them as plain narrow text, which Windows' runtime reads in
// the ANSI code page (or byte by byte) instead of as UTF-8. These two say which it is.

#include <filesystem>
#include <string>
#include <string_view>

namespace mojitan {

inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

} // namespace mojitan
