#pragma once
// The class share of a page is the class server: drive letter L of the page's class (the
// link's "class=l") lies at <root>/l of the page's file system, and what the programs write
// there reaches the class only through the server's interface (docs/CLASS_SERVER.md), asked
// by the page (web/page.js: Module.mojitanClassServer):
//   - the drive is there while the server answers GET …/status with 204 (drive_mounts_web.cpp:
//     the server is the share mounted on the drive's folder); on the teacher's page while it
//     answers GET …/records, whose table becomes the drive's 40 record files (read again for
//     every pass of the teacher's table);
//   - a record file "<root>/l/mjtn/<pc>.dat" counts as written when its close (or flush) has
//     been answered 204 by PUT …/records/<pc> with its first 5 bytes (file_io_web.cpp);
//   - a log "<root>/l/mjtn/log/<pc>.csv" has its last written line appended by the server at
//     its flush: POST …/logs/<pc>, the same line id for the same line, so a line sent again
//     after a lost answer is appended once.
// A save the server does not confirm fails with the failure code it names (its
// Mojitan-Failure header), 72 when it cannot be reached: the program keeps the result and
// tries again (nothing is taken for saved that the class does not have).

#include <optional>
#include <string>
#include <string_view>

namespace mojitan {

// What a path of the page's file system is on the class server, if anything.
struct ClassFile {
    enum class Kind { RECORD, LOG } kind;
    int pc = 0;
};
std::optional<ClassFile> classFileAt(std::string_view path);

// Whether the drive folder (native path) is the class's, and the server answers for it now.
bool isClassDriveFolder(std::string_view folder);
bool classServerAnswers();

// 0 when the server confirmed, else the failure code of its answer (72 unreachable).
int putClassRecord(int pc, const std::string& fiveBytes);
int postClassLogLine(int pc, const std::string& line);

// An errno that failureForSystemError turns back into the failure code.
int systemErrorForFailureCode(int code);

} // namespace mojitan
