/*
 * Turns the settings file into a ServerSettings, or throws at the first thing it cannot accept.
 * readServerSettings() takes the whole text, cuts it into lines, strips comments and blanks, and
 * hands each key and value to apply(), which checks the value and stores it over the struct's
 * default. A setting that is not named keeps that default. Rules that join several settings are
 * tested after the last line, because the lines may come in any order.
 */
#include "server/server_settings.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace mojitan::server {

namespace {

constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;

[[noreturn]] void refuse(const std::filesystem::path& file, int line, const std::string& why) {
    std::string where = file.string();
    if (line > 0) where += ":" + std::to_string(line);
    throw ServerSettingsError(where + ": " + why);
}

std::string_view trimmed(std::string_view text) {
    const char* blanks = " \t";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A # inside a word belongs to the value: "a#b # c" is cut at the second # and leaves "a#b ",
// whose last blank trimmed() takes off.
std::string_view withoutComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// Takes decimal digits only, so a sign, an inner blank or an empty value is refused. Both ends of
// the range are allowed: for port, 65535 passes and 65536 does not.
int number(const std::filesystem::path& file, int line, std::string_view key, std::string_view value, int low,
           int high) {
    long long result = 0;
    bool digits = !value.empty() && value.size() <= 9;  // nine digits at most: no overflow
    for (std::size_t i = 0; digits && i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9') digits = false;
        else result = result * 10 + (value[i] - '0');
    }
    if (!digits || result < low || result > high)
        refuse(file, line,
               std::string(key) + " must be a number " + std::to_string(low) + "-" + std::to_string(high));
    return static_cast<int>(result);
}

std::filesystem::path folder(const std::filesystem::path& file, int line, std::string_view key,
                             std::string_view value) {
    if (value.empty() || value[0] != '/') refuse(file, line, std::string(key) + " must be an absolute path");
    return std::filesystem::path(std::string(value));
}

void apply(ServerSettings& settings, const std::filesystem::path& file, int line, std::string_view key,
           std::string_view value) {
    if (key == "share_root") {
        settings.shareRoot = folder(file, line, key, value);
    } else if (key == "classes") {
        std::set<char> seen;
        std::istringstream letters{std::string(value)};
        std::string letter;
        while (letters >> letter) {
            // A token of more than one character becomes NUL here, so the range test below refuses
            // it along with digits and signs. Capitals are folded before the duplicate test: "Q r"
            // gives q and r, "Q q" is refused.
            char c = letter.size() == 1 ? letter[0] : '\0';
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c < 'a' || c > 'z') refuse(file, line, "classes must be drive letters a-z separated by blanks");
            if (!seen.insert(c).second) refuse(file, line, std::string("class ") + c + " is named twice");
            settings.classes.push_back(c);
        }
    } else if (key == "listen") {
        if (value.empty() || value.find_first_of(" /") != std::string_view::npos)
            refuse(file, line, "listen must be an address");
        settings.listenAddress = std::string(value);
    } else if (key == "port") {
        settings.port = number(file, line, key, value, 0, 65535);  // 0: any free port (tests)
    } else if (key == "tls_certificate") {
        settings.tlsCertificate = folder(file, line, key, value);
    } else if (key == "tls_key") {
        settings.tlsKey = folder(file, line, key, value);
    } else if (key == "plain_http") {
        if (value != "yes" && value != "no") refuse(file, line, "plain_http must be yes or no");
        settings.plainHttp = value == "yes";
    } else if (key == "public_url") {
        if (!(value.starts_with("http://") || value.starts_with("https://")) ||
            value.find_first_of(" #?") != std::string_view::npos)
            refuse(file, line, "public_url must be an http:// or https:// address without a path query");
        // main() adds "/pupil.html" to this base, so slashes at the end are dropped to keep a link
        // from having two in a row.
        std::string url(value);
        while (url.ends_with("/")) url.pop_back();
        settings.publicUrl = url;
    } else if (key == "web_folder") {
        settings.webFolder = folder(file, line, key, value);
    } else if (key == "curriculum") {
        settings.curriculumFolder = folder(file, line, key, value);
    } else if (key == "keys_file") {
        settings.keysFile = folder(file, line, key, value);
    } else if (key == "threads") {
        settings.threads = number(file, line, key, value, 1, 4096);
    } else if (key == "connections") {
        settings.connections = number(file, line, key, value, 1, 65536);
    } else if (key == "connections_per_client") {
        settings.connectionsPerClient = number(file, line, key, value, 1, 65536);
    } else if (key == "request_seconds") {
        settings.requestSeconds = number(file, line, key, value, 1, 600);
    } else if (key == "keep_alive_seconds") {
        settings.keepAliveSeconds = number(file, line, key, value, 0, 600);
    } else {
        refuse(file, line, "unknown setting \"" + std::string(key) + "\"");
    }
}

} // namespace

bool isLoopbackAddress(const std::string& address) {
    return address == "localhost" || address == "::1" || address.starts_with("127.");
}

// A wildcard address can be listened on but not visited, so the link names loopback instead. An
// IPv6 address gets brackets, as its colons would run into the port's: ::1 with port 8443 gives
// [::1]:8443.
std::string ServerSettings::baseUrl() const {
    if (!publicUrl.empty()) return publicUrl;
    std::string host = listenAddress;
    if (host == "0.0.0.0" || host == "::") host = "127.0.0.1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return std::string(tls() ? "https://" : "http://") + host + ":" + std::to_string(port);
}

ServerSettings readServerSettings(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) refuse(file, 0, "cannot be read");
    std::string text;
    text.resize(MAX_FILE_BYTES + 1);
    // One byte more than the limit is asked for, so a file that is too large shows itself without
    // being read whole: 65536 bytes pass, 65537 are refused. A shorter file leaves the stream in a
    // failed state, which is expected; gcount() tells how much came.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > MAX_FILE_BYTES) refuse(file, 0, "too large for a settings file");
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);

    ServerSettings settings;
    std::set<std::string, std::less<>> seen;
    int line = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view raw = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Takes CR LF as one line end, so the line numbers in messages stay right; a lone CR or LF
        // ends a line too. rest has already moved on, so the end character is looked up in text:
        // for "a=1\r\nb=2" raw starts at 0, end is 3, text[3] is the CR, and the LF is dropped
        // from rest.
        if (end != std::string_view::npos && text[static_cast<std::size_t>(raw.data() - text.data()) + end] == '\r' &&
            rest.starts_with("\n"))
            rest.remove_prefix(1);
        ++line;
        if (raw.find('\0') != std::string_view::npos) refuse(file, line, "a NUL byte: not a text line");
        const std::string_view content = trimmed(withoutComment(raw));
        if (content.empty()) continue;
        // The first = divides, so a value may hold more of them.
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos) refuse(file, line, "expected key = value");
        const std::string_view key = trimmed(content.substr(0, equals));
        const std::string_view value = trimmed(content.substr(equals + 1));
        if (!seen.emplace(key).second) refuse(file, line, "\"" + std::string(key) + "\" is set twice");
        apply(settings, file, line, key, value);
    }
    if (settings.tlsCertificate.empty() != settings.tlsKey.empty())
        refuse(file, 0, "tls_certificate and tls_key go together");
    if (!settings.tls() && !settings.plainHttp && !isLoopbackAddress(settings.listenAddress))
        refuse(file, 0,
               "listening on " + settings.listenAddress +
                   " needs tls_certificate and tls_key (or plain_http = yes for a network without passwords to keep)");
    return settings;
}

} // namespace mojitan::server
