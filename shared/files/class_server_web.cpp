#include "shared/files/class_server_web.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "shared/files/failure.h"
#include "shared/settings/settings.h"

namespace mojitan {

namespace {

// The page's side: each answers 0 when the server confirmed, else a failure code.
EM_JS(int, pageClassLetter, (), {
    const server = Module.mojitanClassServer;
    return server && server.letter ? server.letter.charCodeAt(0) : 0;
});
EM_ASYNC_JS(int, pageClassStatus, (), { return await Module.mojitanClassServer.status(); });
EM_JS(int, pageIsTeachers, (), { return Module.mojitanClassServer && Module.mojitanClassServer.teacher ? 1 : 0; });
// The teacher's table: 40 × (a length byte, 5 bytes) into `table`.
EM_ASYNC_JS(int, pageFetchRecords, (unsigned char* table), {
    return await Module.mojitanClassServer.fetchRecords(HEAPU8.subarray(table, table + 240));
});
EM_ASYNC_JS(int, pagePutRecord, (int pc, const char* bytes, int length), {
    return await Module.mojitanClassServer.putRecord(pc, HEAPU8.slice(bytes, bytes + length));
});
EM_ASYNC_JS(int, pagePostLogLine, (int pc, const char* bytes, int length), {
    return await Module.mojitanClassServer.postLogLine(pc, HEAPU8.slice(bytes, bytes + length));
});

// A drive folder answered for within this long is not asked again: a save opens it several
// times within a moment, and each ask is a round trip.
constexpr auto STATUS_KEPT = std::chrono::seconds(2);

std::string classDriveFolder() {
    const int letter = pageClassLetter();
    if (letter < 'a' || letter > 'z') return {};
    return (systemSettings().driveRoot / std::string(1, static_cast<char>(letter))).string();
}

bool allDigits(std::string_view text) {
    if (text.empty() || text.size() > 2) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::optional<ClassFile> classFileAt(std::string_view path) {
    const std::string drive = classDriveFolder();
    if (drive.empty() || path.substr(0, drive.size()) != drive) return std::nullopt;
    std::string_view rest = path.substr(drive.size());
    if (rest.substr(0, 6) != "/mjtn/") return std::nullopt;
    rest.remove_prefix(6);
    ClassFile file{ClassFile::Kind::RECORD};
    std::string_view number;
    if (rest.size() > 4 && rest.substr(rest.size() - 4) == ".dat" && rest.find('/') == std::string_view::npos) {
        number = rest.substr(0, rest.size() - 4);
    } else if (rest.substr(0, 4) == "log/" && rest.size() > 8 && rest.substr(rest.size() - 4) == ".csv") {
        file.kind = ClassFile::Kind::LOG;
        number = rest.substr(4, rest.size() - 8);
    } else {
        return std::nullopt;
    }
    if (!allDigits(number) || number[0] == '0') return std::nullopt;
    file.pc = std::stoi(std::string(number));
    if (file.pc < 1 || file.pc > 40) return std::nullopt;
    return file;
}

bool isClassDriveFolder(std::string_view folder) {
    const std::string drive = classDriveFolder();
    return !drive.empty() && (folder == drive || folder == drive + "/");
}

namespace {

// The teacher's page: the class's 40 record files as the server has them now, in the page's
// drive folder, where the teacher program reads them as it reads a share. A pass opens the 40
// files within a moment: one answer of the server serves it (GET …/records, the whole table).
constexpr auto TABLE_KEPT = std::chrono::milliseconds(500);

bool refreshClassRecords() {
    unsigned char table[240] = {};
    if (pageFetchRecords(table) != 0) return false;
    const std::filesystem::path folder = std::filesystem::path(classDriveFolder()) / "mjtn";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (int pc = 1; pc <= 40; ++pc) {
        const unsigned char* entry = table + (pc - 1) * 6;
        const std::filesystem::path file = folder / (std::to_string(pc) + ".dat");
        if (entry[0] == 0) {
            std::filesystem::remove(file, ignored);  // none on the share: no result
            continue;
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(entry + 1), std::min<int>(entry[0], 5));
    }
    return true;
}

} // namespace

bool classServerAnswers() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point answered{}, tableRead{};
    static bool everAnswered = false, everRead = false;
    if (pageIsTeachers()) {
        if (everRead && Clock::now() - tableRead < TABLE_KEPT) return true;
        if (!refreshClassRecords()) return false;
        everRead = true;
        tableRead = Clock::now();
        return true;
    }
    if (everAnswered && Clock::now() - answered < STATUS_KEPT) return true;
    if (pageClassStatus() != 0) return false;
    everAnswered = true;
    answered = Clock::now();
    return true;
}

int putClassRecord(int pc, const std::string& fiveBytes) {
    return pagePutRecord(pc, fiveBytes.data(), static_cast<int>(fiveBytes.size()));
}

int postClassLogLine(int pc, const std::string& line) {
    return pagePostLogLine(pc, line.data(), static_cast<int>(line.size()));
}

int systemErrorForFailureCode(int code) {
    switch (static_cast<FailureCode>(code)) {
    case FailureCode::DRIVE_NOT_READY: return EHOSTUNREACH;
    case FailureCode::ACCESS_DENIED: return EACCES;
    case FailureCode::NOT_FOUND: return ENOENT;
    case FailureCode::BAD_FILE_NAME: return ENAMETOOLONG;
    case FailureCode::OUT_OF_MEMORY: return ENOMEM;
    case FailureCode::ALREADY_EXISTS: return EEXIST;
    case FailureCode::TOO_MANY_FILES: return EMFILE;
    default: return EFBIG;  // 27: the file system could not do it (a full disk among others)
    }
}

} // namespace mojitan
