// The per-process folder of a fuzz target (fuzz_workspace.h).

#include "fuzz/fuzz_workspace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "shared/files/paths.h"

namespace mojitan::fuzzing {

namespace {

// Never destroyed, so that the clean-up at exit still knows it.
const std::filesystem::path* makeWorkspace() {
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / ("mojitan-fuzz-" + std::to_string(::getpid()));
    // A process id can come round again, so a folder left under the same name is emptied before
    // use.
    std::filesystem::remove_all(folder);
    // writeInput creates files but no folders, so the folder for drive Q's files has to exist
    // beforehand.
    std::filesystem::create_directories(folder / "drives" / "q" / "mjtn");
    std::filesystem::current_path(folder);
    setDriveRoot(folder / "drives");
    auto* kept = new std::filesystem::path(folder);
    // The handler leaves the folder before deleting it. It uses the error_code overloads because
    // an exception leaving an exit handler would end the process in std::terminate.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(workspace(), ignored);
    });
    return kept;
}

} // namespace

const std::filesystem::path& workspace() {
    static const std::filesystem::path* folder = makeWorkspace();
    return *folder;
}

void writeInput(const std::filesystem::path& relative, std::string_view bytes) {
    const std::filesystem::path file = workspace() / relative;
    int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) throw std::runtime_error("cannot write " + file.string());
    size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from where it stopped. Empty
    // input skips the loop and leaves the file empty, as O_TRUNC has already cut it.
    while (done < bytes.size()) {
        ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    ::close(descriptor);
}

} // namespace mojitan::fuzzing
