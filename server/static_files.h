#pragma once
// The files the server hands out without a key: the web build (pupil.html, teacher.html, the
// .js, .wasm and .data files, sw.js, the manifest and icons) and the curriculum folder under
// /curriculum/. A path is taken name by name below its folder, as the safe open takes a path
// on a drive: every name valid UTF-8 that CP932 can write (the curriculum's names are CP932
// names), none empty, ".", "..", hidden, a device's name or holding a separator or a control
// byte, and no link followed at any of them; only regular files are served.
//
// Answers carry an ETag (size, time and file), Cache-Control (no-cache, so revalidated with
// the ETag, for every file but content-named ones: name.<8+ hex digits>.ext, a year), the
// file's type, and gzip when the client takes it: the ".gz" file beside it when there is
// one, else compressed here once and kept.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <httplib.h>

namespace mojitan::server {

// The names of a request's path below its folder, or nothing when a name breaks the rules.
std::optional<std::vector<std::string>> safeNames(std::string_view path);

class StaticFolder {
public:
    // A missing folder serves nothing (404), so a server without the web build still serves
    // the share.
    explicit StaticFolder(const std::filesystem::path& folder);
    ~StaticFolder();

    // Answers a GET or HEAD for the names (safeNames); false when there is no such file.
    bool serve(const std::vector<std::string>& names, const httplib::Request& request, httplib::Response& response);

private:
    int folder_ = -1;
    std::mutex compressedMutex_;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> compressed_;  // by ETag
    std::size_t compressedBytes_ = 0;
};

// The content type of a file name.
std::string contentTypeOf(std::string_view name);

} // namespace mojitan::server
