#pragma once
// The folder of the running program file: the installed programs find what they bring
// beside them there on Windows (the curriculum, the typeface).

#include <filesystem>

namespace mojitan {

// Empty when the system cannot say.
std::filesystem::path programFolder();

} // namespace mojitan
