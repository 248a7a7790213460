/*
 * Serves the files below one folder over HTTP, with gzip and revalidation by ETag. safeNames()
 * splits a path into checked names, and StaticFolder::serve() opens such names one folder at a
 * time from a descriptor taken at construction. The body is then the file itself, a .gz file
 * beside it, or a copy compressed in memory and kept for later requests under compressedMutex_.
 * Open files and kept copies pass to the response by shared_ptr, since the body is read after
 * serve() has returned.
 */
#include "server/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <regex>
#include <stdexcept>

#include "shared/files/cp932.h"
#include "shared/files/device_names.h"
#include "shared/files/failure.h"
#include "shared/files/paths.h"

namespace mojitan::server {

namespace {

constexpr std::size_t COMPRESS_AT_MOST = 32 * 1024 * 1024;     // larger files go out as they are
constexpr std::size_t COMPRESSED_KEPT = 128 * 1024 * 1024;     // all compressed copies together
constexpr std::size_t PIECE = 64 * 1024;

// The lead byte gives the number of bytes that follow and the first bits of the code. E3 81 82 has
// extra 2 and starts at 3, then 3 << 6 | 1 = 0xC1 and 0xC1 << 6 | 2 = 0x3042. An empty text
// passes.
bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra;
        unsigned code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms (C0 AE for "."), surrogates and values past Unicode are not UTF-8.
        static constexpr unsigned SMALLEST[] = {0, 0x80, 0x800, 0x10000};
        if (code < SMALLEST[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Whether a name can be one step of a path. A leading dot is refused, which takes in "." and ".."
// as well as hidden files; backslash and colon have a meaning in Windows paths. The length is
// counted in bytes.
bool safeName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > 255 || !validUtf8(name)) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
    try {
        // The curriculum's names are CP932 names: what CP932 cannot write is no file of it.
        checkNameStaysInFolder(toCp932(name));
    } catch (const std::exception&) {
        return false;
    }
    return !isDeviceName(name);
}

// A name with a lower-case hex part before its ending, such as app.1a2b3c4d.js, is taken to change
// whenever its content does, so serve() lets browsers keep it for a year. The size test comes
// first and spares the regex long names.
bool contentNamed(const std::string& name) {
    static const std::regex HASHED(R"(^[^/]{1,200}\.[0-9a-f]{8,64}\.[a-z0-9]{1,12}$)");
    return name.size() < 280 && std::regex_match(name, HASHED);
}

bool compressible(std::string_view type) {
    return type.starts_with("text/") || type.starts_with("application/javascript") ||
           type.starts_with("application/json") || type.starts_with("application/manifest+json") ||
           type == "application/wasm" || type == "application/octet-stream" || type == "image/svg+xml" ||
           type == "image/bmp";
}

// Looks at gzip's own part of the header, up to the next comma: "gzip;q=0, br" gives "gzip;q=0"
// and no, "gzip;q=0.5" gives yes. Without the header the answer is no.
bool acceptsGzip(const httplib::Request& request) {
    const std::string accepted = request.get_header_value("Accept-Encoding");
    const std::size_t at = accepted.find("gzip");
    if (at == std::string::npos) return false;
    const std::size_t end = accepted.find(',', at);
    const std::string part = accepted.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return part.find("q=0") == std::string::npos || part.find("q=0.") != std::string::npos;
}

std::string gzipped(int fd, std::size_t size) {
    z_stream z{};
    // 15 is the largest window; the added 16 makes zlib write a gzip header and trailer instead of
    // its own.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
    std::string out;
    std::vector<char> in(PIECE);
    std::vector<char> piece(PIECE);
    off_t offset = 0;
    int flush = Z_NO_FLUSH;
    do {
        const ssize_t got = ::pread(fd, in.data(), in.size(), offset);
        if (got < 0) {
            deflateEnd(&z);
            throw std::runtime_error("read");
        }
        offset += got;
        // Finishes with the piece that reaches the size seen at opening, or at an early end if the
        // file has shrunk since. An empty file finishes in the first round.
        flush = (got == 0 || static_cast<std::size_t>(offset) >= size) ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(got);
        do {
            z.next_out = reinterpret_cast<Bytef*>(piece.data());
            z.avail_out = static_cast<uInt>(piece.size());
            deflate(&z, flush);
            out.append(piece.data(), piece.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

struct OpenedFile {
    int fd = -1;
    struct stat status {};
    ~OpenedFile() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

// Splits at each slash and refuses the whole path if one name fails. Empty names fail, so an empty
// path and a leading, trailing or double slash give nullopt: "css/a.css" gives two names, "css/"
// is refused.
std::optional<std::vector<std::string>> safeNames(std::string_view path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string name(path.substr(start, end - start));
        if (!safeName(name)) return std::nullopt;
        names.push_back(std::move(name));
        start = end + 1;
    }
    if (names.empty() || names.size() > 16) return std::nullopt;
    return names;
}

std::string contentTypeOf(std::string_view name) {
    static const std::pair<const char*, const char*> TYPES[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".bmp", "image/bmp"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff2", "font/woff2"},
        // The curriculum's text files are CP932, as every text file of the system.
        {".txt", "text/plain; charset=Shift_JIS"},
        {".csv", "text/csv; charset=Shift_JIS"},
        {".pdf", "application/pdf"},
    };
    for (const auto& [ending, type] : TYPES)
        if (name.ends_with(ending)) return type;
    return "application/octet-stream";
}

// A folder that cannot be opened leaves a negative descriptor and does not throw; openBelow() then
// finds nothing and serve() returns false.
StaticFolder::StaticFolder(const std::filesystem::path& folder)
    : folder_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

StaticFolder::~StaticFolder() {
    if (folder_ >= 0) ::close(folder_);
}

namespace {

// The names walked from the folder without following a link; only a regular file at the end.
bool openBelow(int folder, const std::vector<std::string>& names, const std::string& lastSuffix, OpenedFile& file) {
    if (folder < 0) return false;
    // A duplicate is walked, so the loop can close each folder it leaves without closing the one
    // StaticFolder owns.
    int at = ::dup(folder);
    for (std::size_t i = 0; at >= 0 && i + 1 < names.size(); ++i) {
        const int next = ::openat(at, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        at = next;
    }
    if (at < 0) return false;
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. fstat() then refuses
    // it, as it does folders and devices, and also files with a second hard link.
    file.fd = ::openat(at, (names.back() + lastSuffix).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(at);
    if (file.fd < 0) return false;
    if (::fstat(file.fd, &file.status) != 0 || !S_ISREG(file.status.st_mode) || file.status.st_nlink > 1) {
        ::close(file.fd);
        file.fd = -1;
        return false;
    }
    return true;
}

// Size, modification time in nanoseconds and inode, in hex, so a file that is edited or replaced
// gets another tag. The variant keeps the plain and the gzip body of one file apart.
std::string etagOf(const struct stat& status, const char* variant) {
    char text[96];
    std::snprintf(text, sizeof text, "\"%llx-%llx-%llx%s\"", static_cast<unsigned long long>(status.st_size),
                  static_cast<unsigned long long>(status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec),
                  static_cast<unsigned long long>(status.st_ino), variant);
    return text;
}

bool matches(const httplib::Request& request, const std::string& etag) {
    const std::string given = request.get_header_value("If-None-Match");
    return !given.empty() && (given == "*" || given.find(etag) != std::string::npos);
}

} // namespace

// Returns false with the response untouched when the file cannot be opened, and true once the
// response is filled, 304 included. names must not be empty, since its last one is read.
bool StaticFolder::serve(const std::vector<std::string>& names, const httplib::Request& request,
                         httplib::Response& response) {
    auto plain = std::make_shared<OpenedFile>();
    if (!openBelow(folder_, names, "", *plain)) return false;
    const std::string& name = names.back();
    const std::string type = contentTypeOf(name);
    response.set_header("Cache-Control", contentNamed(name) ? "public, max-age=31536000, immutable" : "no-cache");
    const bool gzip = acceptsGzip(request) && compressible(type);
    if (compressible(type)) response.set_header("Vary", "Accept-Encoding");
    std::shared_ptr<OpenedFile> body = plain;
    std::shared_ptr<const std::string> inMemory;
    std::string etag = etagOf(plain->status, "");
    if (gzip) {
        auto beside = std::make_shared<OpenedFile>();
        // A .gz older than the plain file is passed over, as it may hold earlier content.
        if (openBelow(folder_, names, ".gz", *beside) && beside->status.st_mtim.tv_sec >= plain->status.st_mtim.tv_sec) {
            body = beside;
            etag = etagOf(plain->status, "-gz");
        } else if (static_cast<std::size_t>(plain->status.st_size) <= COMPRESS_AT_MOST) {
            etag = etagOf(plain->status, "-z");
            // Held while compressing, so requests that meet on a new file compress it once and the
            // others wait.
            std::lock_guard lock(compressedMutex_);
            auto found = compressed_.find(etag);
            if (found == compressed_.end()) {
                auto made = std::make_shared<const std::string>(gzipped(plain->fd, static_cast<std::size_t>(plain->status.st_size)));
                // The copies are dropped all together when the next one would pass the limit,
                // which also clears those of files changed since. A response still sending a
                // dropped copy holds its own shared_ptr to it.
                if (compressedBytes_ + made->size() > COMPRESSED_KEPT) {
                    compressed_.clear();
                    compressedBytes_ = 0;
                }
                compressedBytes_ += made->size();
                found = compressed_.emplace(etag, std::move(made)).first;
            }
            inMemory = found->second;
        } else {
            etag = etagOf(plain->status, "");
        }
        if (body != plain || inMemory) response.set_header("Content-Encoding", "gzip");
    }
    response.set_header("ETag", etag);
    if (matches(request, etag)) {
        response.status = 304;
        return true;
    }
    response.status = 200;
    if (inMemory) {
        response.set_content_provider(
            inMemory->size(), type, [inMemory](size_t offset, size_t length, httplib::DataSink& sink) {
                return sink.write(inMemory->data() + offset, std::min(length, PIECE));
            });
        return true;
    }
    const auto size = static_cast<std::size_t>(body->status.st_size);
    // Called with growing offsets, and sends at most 64 KiB a call. The captured body keeps the
    // descriptor open until the response is done; a file that has become shorter than announced
    // gives 0 and breaks off the answer.
    response.set_content_provider(size, type, [body](size_t offset, size_t length, httplib::DataSink& sink) {
        std::vector<char> piece(std::min(length, PIECE));
        const ssize_t got = ::pread(body->fd, piece.data(), piece.size(), static_cast<off_t>(offset));
        if (got <= 0) return false;
        return sink.write(piece.data(), static_cast<size_t>(got));
    });
    return true;
}

} // namespace mojitan::server
