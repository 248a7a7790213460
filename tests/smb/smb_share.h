#pragma once
// The share as run_smb_tests.sh hands it to the tests: a drive root for the pupils (drive Q on
// the first mount), one for the teacher (drive Q on the second mount), and the server's own
// folder behind the share, to look at what really landed.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "shared/files/paths.h"

namespace mojitan::testing {

inline std::string smbEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) throw std::runtime_error(std::string(name) + " is not set; run run_smb_tests.sh");
    return value;
}

struct SmbShare {
    std::filesystem::path pupilRoot = smbEnvironment("MOJITAN_SMB_PUPIL_ROOT");
    std::filesystem::path teacherRoot = smbEnvironment("MOJITAN_SMB_TEACHER_ROOT");
    std::filesystem::path server = std::filesystem::path(smbEnvironment("MOJITAN_SMB_SERVER_FOLDER")) / "mjtn";

    void asPupil() const { setDriveRoot(pupilRoot); }
    void asTeacher() const { setDriveRoot(teacherRoot); }
    std::string onServer(const std::string& name) const {
        std::ifstream in(server / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    void putOnServer(const std::string& name, const std::string& bytes) const {
        std::ofstream(server / name, std::ios::binary | std::ios::trunc) << bytes;
    }
};

} // namespace mojitan::testing
