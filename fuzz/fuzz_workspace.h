#pragma once
// The folder a fuzz target works in: one per process, on tmpfs when there is one, made the
// current folder and the drive root (drive Q is its folder "drives/q"), removed at exit. The
// readers under test take files, so each input is first written to the file they read.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace mojitan::fuzzing {

// The workspace, made on first use.
const std::filesystem::path& workspace();

// Writes the bytes to a path relative to the workspace (UTF-8), replacing what was there.
void writeInput(const std::filesystem::path& relative, std::string_view bytes);

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace mojitan::fuzzing
