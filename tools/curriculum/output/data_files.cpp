/*
 * Turns lists and stroke data into the bytes of the data files, and writes files by way of a
 * temporary. Text entries are checked as UTF-8 and then converted to CP932, while stroke lines
 * must already be plain ASCII. The byte builders touch no files; their result can go to the writer
 * that takes bytes, which relies on the general one for the temporary name, the clean-up and the
 * rename.
 */
#include "tools/curriculum/output/data_files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <unistd.h>

#include "shared/files/cp932.h"

namespace mojitan::curriculum {

namespace {

constexpr std::string_view LINE_END = "\r\n";

std::string itemText(const std::string& utf8) {
    if (utf8.empty()) throw std::invalid_argument("an empty entry would end the list");
    if (utf8.front() == ' ' || utf8.back() == ' ')
        throw std::invalid_argument("entry \"" + utf8 + "\" has blanks that the reader drops");
    // Bytes of multi-byte UTF-8 characters are 0x80 or above, so this bytewise test cannot mistake
    // part of a kanji for a separator.
    for (char c : utf8) {
        auto b = static_cast<unsigned char>(c);
        if (c == ',' || c == ':' || c == '"' || b < 0x20 || b == 0x7F)
            throw std::invalid_argument("entry \"" + utf8 + "\" holds a character of the item syntax");
    }
    return toCp932(utf8);  // throws std::invalid_argument for text CP932 cannot hold
}

} // namespace

std::string listFileBytes(const std::vector<std::string>& utf8Entries) {
    std::string bytes;
    for (const std::string& entry : utf8Entries) {
        bytes += itemText(entry);
        bytes += LINE_END;
    }
    // The blank line ends the list, which is why itemText refuses empty entries. An empty list
    // consists of this line alone.
    bytes += LINE_END;
    return bytes;
}

std::string kanjiDataFileBytes(const std::vector<std::string>& strokeLines, const std::string& utf8Word,
                               const std::string& utf8Reading) {
    std::string bytes;
    for (const std::string& line : strokeLines) {
        for (char c : line) {
            auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b >= 0x7F) throw std::invalid_argument("a stroke line holds a byte that is not plain ASCII");
        }
        bytes += line;
        bytes += LINE_END;
    }
    // Separates the stroke lines, of which there may be none, from the word and the reading.
    bytes += 'z';
    bytes += LINE_END;
    bytes += itemText(utf8Word);
    bytes += LINE_END;
    bytes += itemText(utf8Reading);
    bytes += LINE_END;
    return bytes;
}

void writeFileAtomically(const std::filesystem::path& file,
                         const std::function<void(const std::filesystem::path& temporary)>& writeTemporary) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = file;
    // The process id and the counter keep simultaneous writers apart. The temporary lies beside
    // the target, so the rename stays within one directory.
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    try {
        writeTemporary(temporary);
    } catch (...) {
        // Uses the error code form so that a failed removal cannot replace the exception being
        // passed on.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    std::error_code error;
    // On POSIX systems this replaces an existing file in one step, so a reader opening that name
    // finds the old content or the new.
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary);
        throw std::runtime_error("cannot rename " + temporary.string() + " to " + file.string() + ": " +
                                 error.message());
    }
}

void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    writeFileAtomically(file, [&](const std::filesystem::path& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot create " + temporary.string() + ": " + std::strerror(errno));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a write error such as a full disk may first appear here.
        // The stream is therefore tested afterwards, before the rename can happen.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    });
}

} // namespace mojitan::curriculum
