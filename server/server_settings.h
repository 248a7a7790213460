#pragma once
// The class server's settings: /etc/mojitan/server.conf, or the file --config names.
//
//   share_root      = /srv/mojitan     class Q's records are <share_root>/q/mjtn/<pc>.dat
//   classes         = q r              the drive letters served, each one class
//   listen          = 127.0.0.1        the address listened on (0.0.0.0 or :: for every one)
//   port            = 8443
//   tls_certificate = /etc/ssl/…/school.pem   the certificate chain (PEM); with tls_key: HTTPS
//   tls_key         = /etc/ssl/private/school.key
//   plain_http      = no               yes: plain HTTP on an address other than loopback
//   public_url      = https://mojitan.school.example:8443   the base of the printed links
//   web_folder      = /usr/share/mojitan-server/web
//   curriculum      = /usr/share/mojitan
//   keys_file       = /etc/mojitan/server-keys.conf
//   threads, connections, connections_per_client, request_seconds, keep_alive_seconds
//
// Lines are `key = value`, a # at the start of a line or after a blank begins a comment.
// Anything the reader does not understand (an unknown key, a key twice, a value out of range)
// throws ServerSettingsError naming the file and the line: a server set up wrongly says so
// when it starts instead of serving something else.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace mojitan::server {

inline constexpr const char* SYSTEM_SERVER_SETTINGS = "/etc/mojitan/server.conf";

struct ServerSettings {
    std::filesystem::path shareRoot = "/srv/mojitan";
    std::vector<char> classes;  // lower-case letters, in the order given
    std::string listenAddress = "127.0.0.1";
    int port = 8080;
    std::filesystem::path tlsCertificate, tlsKey;
    bool plainHttp = false;
    std::string publicUrl;  // empty: made from the scheme, the address and the port
    std::filesystem::path webFolder = "/usr/share/mojitan-server/web";
    std::filesystem::path curriculumFolder = "/usr/share/mojitan";
    std::filesystem::path keysFile = "/etc/mojitan/server-keys.conf";
    int threads = 128;               // requests served at once
    int connections = 1024;          // connections served or waiting, in all
    int connectionsPerClient = 32;   // served at once for one client address
    int requestSeconds = 10;         // a request's head and body must arrive within this
    int keepAliveSeconds = 5;        // an idle connection is kept this long

    bool tls() const { return !tlsCertificate.empty(); }
    // The base of the links: public_url, else the scheme, the address and the port.
    std::string baseUrl() const;
};

class ServerSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the file; a missing file is an error (the server has nothing to serve without one).
// Checks what only makes sense together: TLS needs both files; plain HTTP off loopback needs
// plain_http = yes.
ServerSettings readServerSettings(const std::filesystem::path& file);

// Whether an address is this machine's loopback (127.0.0.0/8, ::1, localhost).
bool isLoopbackAddress(const std::string& address);

} // namespace mojitan::server
