#pragma once
// The connections of the class server: cpp-httplib parses the requests and writes the answers;
// accepting a connection, TLS, the limits and the timeouts are ours, since the library's own
// connection loop has none of the limits a server on a school's network needs:
//
// - at most `connections` connections served or waiting in all and `connectionsPerClient` at
//   once from one address; more are answered 503 (plain HTTP) or closed (TLS) at once;
// - a request's head and body must arrive within `requestSeconds` of its first byte, so a
//   client that sends a byte a second holds its worker for that long and no longer (408);
// - an idle connection is kept `keepAliveSeconds`, and closed at once when others are waiting
//   for a worker;
// - every write must make progress within `requestSeconds`.
//
// Requests are served by a pool of `threads` workers, one connection each at a time.

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <httplib.h>

namespace mojitan::server {

struct ConnectionLimits {
    int threads = 128;
    int connections = 1024;
    int connectionsPerClient = 32;
    int requestSeconds = 10;
    int keepAliveSeconds = 5;
    int requestsPerConnection = 100;
};

// The server's certificate chain and key (PEM files), TLS 1.2 and newer.
class TlsContext {
public:
    // Throws std::runtime_error naming the file and OpenSSL's reason.
    TlsContext(const std::filesystem::path& certificateChain, const std::filesystem::path& key);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;
    SSL_CTX* get() const { return context_; }

private:
    SSL_CTX* context_ = nullptr;
};

class WorkerPool;

class ConnectionServer : public httplib::Server {
public:
    ConnectionServer(const ConnectionLimits& limits, std::shared_ptr<TlsContext> tls);
    ~ConnectionServer() override;

    // Binds (port 0: any free port) and returns the port, or -1; then run() serves until stop().
    int bind(const std::string& address, int port);
    bool run();

    // For a handler: the connection closes after this answer (a request refused before its
    // body was read leaves that body unread on the connection).
    static void closeAfterThisAnswer();
    // The address of the client whose request this thread serves (also before its head parsed).
    static const std::string& clientOfThisRequest();

    struct Counts {
        int served = 0;  // connections being served now
        int waiting = 0;
    };
    Counts counts() const;

private:
    bool process_and_close_socket(socket_t sock) override;
    bool admit(const std::string& client, std::string& why);
    void release(const std::string& client);

    ConnectionLimits limits_;
    std::shared_ptr<TlsContext> tls_;
    WorkerPool* pool_ = nullptr;  // owned by the library once made
    mutable std::mutex countsMutex_;
    std::map<std::string, int> perClient_;
    int served_ = 0;
};

} // namespace mojitan::server
