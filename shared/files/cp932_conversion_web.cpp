#include "shared/files/cp932_conversion.h"

#include "shared/files/cp932_table.h"

namespace mojitan {

// The browser's iconv has no CP932: the tables made from glibc's stand in for it.
bool convertUtf8ToCp932(std::string_view utf8, std::string& cp932) { return tableUtf8ToCp932(utf8, cp932); }

bool convertCp932ToUtf8(std::string_view cp932, std::string& utf8) { return tableCp932ToUtf8(cp932, utf8); }

} // namespace mojitan
