#pragma once
// A fresh temporary folder that is the current folder and the drive root for one test, so
// relative program paths and drive letters land inside it.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "shared/files/cp932.h"
#include "shared/files/file_table.h"
#include "shared/files/paths.h"
#include "shared/files/utf8_path.h"

namespace mojitan::testing {

// This process's number, so that tests running at once make folders of their own.
int processNumber();

// A folder's contents under another name: a link where the system makes one for a test
// (Linux), else a copy (Windows, where links need rights a test does not have).
void linkOrCopyFolder(const std::filesystem::path& from, const std::filesystem::path& to);

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("mojitan-test-" + std::to_string(processNumber()) + "-" +
                                                          std::to_string(random()));
        std::filesystem::create_directories(path_ / "drives");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        setDriveRoot(path_ / "drives");
    }
    ~TempFolder() {
        closeAllFiles();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // A drive letter whose folder exists.
    std::filesystem::path addDrive(char letter) const {
        auto drive = path_ / "drives" / std::string(1, static_cast<char>(letter | 0x20));
        std::filesystem::create_directories(drive);
        return drive;
    }

    // Writes raw bytes to a UTF-8 relative path (folders made as needed).
    std::filesystem::path write(const char* utf8Relative, std::string_view bytes) const {
        return write(pathFromUtf8(utf8Relative), bytes);
    }
    std::filesystem::path write(const std::string& utf8Relative, std::string_view bytes) const {
        return write(pathFromUtf8(utf8Relative), bytes);
    }
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const {
        auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_, previous_;
};

} // namespace mojitan::testing
