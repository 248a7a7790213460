/*
 * Takes a connection from the library's accept loop through a queue to a worker thread, which
 * keeps it until it is closed. The pool notes when the connection was queued, and
 * process_and_close_socket then refuses it or admits it, does the TLS handshake, and hands
 * requests to the library through a ConnectionStream that holds the deadlines. Sockets are
 * non-blocking, so waiting happens in poll with a time limit. The counts of served connections are
 * shared by the workers under countsMutex_, while facts about the current connection travel in
 * thread-local variables. A successful admit must be paired with one release, or the limits fill
 * up for good.
 */
#include "server/connection_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/request_log.h"

namespace mojitan::server {

using Clock = std::chrono::steady_clock;

namespace {

constexpr int LISTEN_BACKLOG = 1024;
constexpr auto IDLE_LOOK = std::chrono::milliseconds(100);

// Set by the worker just before it runs a job and read by process_and_close_socket on the same
// thread, since the job itself takes no arrival time.
thread_local Clock::time_point connectionQueuedAt;
// Lets a handler, which has no access to the connection loop, ask for the close. It is cleared
// before a request is processed and read after it, so a wish from one request can't reach the
// next.
thread_local bool closeRequested = false;
thread_local std::string servedClient;

std::string openSslError() {
    // Takes the oldest error off this thread's OpenSSL queue; later ones stay there until they are
    // taken or cleared.
    const unsigned long code = ERR_get_error();
    if (code == 0) return "no reason given";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::string addressOf(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto& six = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &six.sin6_addr, text, sizeof text);
        std::string shown = text;
        // On a socket that serves both families an IPv4 client appears as ::ffff: and its dotted
        // address. Cutting those seven characters gives the plain IPv4 form, so the client has one
        // name in the log and in the per-client count. Without a dot the text stays as it is.
        if (shown.starts_with("::ffff:") && shown.find('.') != std::string::npos) return shown.substr(7);
        return shown;
    }
    return text;
}

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

void endpointOf(int sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int result = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                            : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    // A peer that is already gone has no address any more. Such connections are all counted under
    // the one client name "?".
    if (result != 0) {
        ip = "?";
        port = -1;
        return;
    }
    ip = addressOf(address);
    port = portOf(address);
}

// Rounded up: a wait that ends before its deadline would be asked again at once.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    // With 1500 microseconds left this gives (1500 + 999) / 1000 = 2 ms, where plain division
    // would give 1 and wake too early. A deadline already passed gives 0, so poll still looks once
    // without waiting.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>((left + 999) / 1000, 60'000));
}

// Waits until the socket can be read (POLLIN) or written (POLLOUT), or the deadline passes.
bool waitFor(int sock, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd look{sock, events, 0};
        const int result = ::poll(&look, 1, millisecondsUntil(deadline));
        // Also true when poll reports an error or a hang-up: the read or write that follows then
        // fails and tells the caller.
        if (result > 0) return true;
        // After a signal the time left is worked out again from the fixed deadline, so repeated
        // signals don't lengthen the wait.
        if (result == 0 || errno != EINTR) return false;
    }
}

// Writes all of a short answer of our own, or gives up at the deadline.
void writeAll(int sock, SSL* ssl, const std::string& bytes, Clock::time_point deadline) {
    std::size_t done = 0;
    // The deadline covers the whole answer, not one piece of it. Giving up needs no report,
    // because the callers close the connection next either way.
    while (done < bytes.size()) {
        ssize_t n;
        if (ssl != nullptr) {
            n = SSL_write(ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
            if (n <= 0) {
                const int error = SSL_get_error(ssl, static_cast<int>(n));
                // TLS may have to read before it can go on writing, so the wait follows what
                // OpenSSL asks for and not the direction of the call.
                if ((error == SSL_ERROR_WANT_WRITE && waitFor(sock, POLLOUT, deadline)) ||
                    (error == SSL_ERROR_WANT_READ && waitFor(sock, POLLIN, deadline)))
                    continue;
                return;
            }
        } else {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // would by default end the whole server.
            n = ::send(sock, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (!waitFor(sock, POLLOUT, deadline)) return;
                continue;
            }
            if (n <= 0) return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string plainAnswer(int status, const char* reason, const std::string& body) {
    // The length is counted in bytes, as HTTP wants it: "busy: try again\n" gives 16. These
    // answers are written past the library, so the head must be complete here.
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// One connection as the library reads and writes it: every read waits at most until the
// request's deadline, every write at most requestSeconds for progress.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int sock, SSL* ssl, std::chrono::seconds writeTimeout)
        : sock_(sock), ssl_(ssl), writeTimeout_(writeTimeout) {}

    // Must be called before each request is processed: the deadline and the counters belong to one
    // request, and the 408 decision reads them afterwards.
    void beginRequest(Clock::time_point deadline) {
        deadline_ = deadline;
        timedOut_ = false;
        wrote_ = 0;
        read_ = 0;
    }
    bool timedOut() const { return timedOut_; }
    std::size_t wrote() const { return wrote_; }
    std::size_t readBytes() const { return read_; }

    // Whether a byte is buffered (TLS) or arrives before the deadline.
    bool waitForBytes(Clock::time_point until) const {
        // Bytes OpenSSL has already decrypted are no longer in the socket, so poll would not see
        // them and a request that is already here would seem missing.
        if (ssl_ != nullptr && SSL_pending(ssl_) > 0) return true;
        return waitFor(sock_, POLLIN, until);
    }

    bool is_readable() const override { return waitForBytes(deadline_); }
    bool is_writable() const override { return waitFor(sock_, POLLOUT, Clock::now() + writeTimeout_); }

    ssize_t read(char* ptr, size_t size) override {
        for (;;) {
            ssize_t n;
            if (ssl_ != nullptr) {
                // SSL_read takes an int, so the size is capped at 2^30 to keep a larger size_t
                // from turning negative. A shorter read is fine, as the caller gets the count.
                n = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
                if (n > 0) return count(n);
                const int error = SSL_get_error(ssl_, static_cast<int>(n));
                if (error == SSL_ERROR_WANT_READ) {
                    // Further waits use the same deadline_, so bytes that trickle in don't buy the
                    // request more time.
                    if (!waitOrTimeOut(POLLIN)) return -1;
                    continue;
                }
                if (error == SSL_ERROR_WANT_WRITE) {
                    if (!waitOrTimeOut(POLLOUT)) return -1;
                    continue;
                }
                // 0 means the client ended TLS properly; a connection that breaks off or fails
                // otherwise gives -1.
                return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
            }
            n = ::recv(sock_, ptr, size, 0);
            if (n > 0) return count(n);
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return -1;
            if (!waitOrTimeOut(POLLIN)) return -1;
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        // The time starts anew with each call, and a call returns as soon as some bytes are taken.
        // A long answer may therefore last longer than writeTimeout_ in all, as long as it keeps
        // moving.
        const Clock::time_point until = Clock::now() + writeTimeout_;
        for (;;) {
            ssize_t n;
            if (ssl_ != nullptr) {
                n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
                if (n > 0) {
                    wrote_ += static_cast<std::size_t>(n);
                    return n;
                }
                const int error = SSL_get_error(ssl_, static_cast<int>(n));
                if ((error == SSL_ERROR_WANT_WRITE && waitFor(sock_, POLLOUT, until)) ||
                    (error == SSL_ERROR_WANT_READ && waitFor(sock_, POLLIN, until)))
                    continue;
                return -1;
            }
            n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
            if (n > 0) {
                wrote_ += static_cast<std::size_t>(n);
                return n;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN && waitFor(sock_, POLLOUT, until)) continue;
            return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { endpointOf(sock_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { endpointOf(sock_, false, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    ssize_t count(ssize_t n) {
        // Over TLS this counts decrypted bytes, so the handshake doesn't count as the start of a
        // request.
        read_ += static_cast<std::size_t>(n);
        return n;
    }
    bool waitOrTimeOut(short events) {
        if (waitFor(sock_, events, deadline_)) return true;
        // Kept apart from the -1 that read returns, which looks the same for a broken connection;
        // the 408 is meant for slow requests alone.
        timedOut_ = true;
        return false;
    }

    int sock_;
    SSL* ssl_;
    std::chrono::seconds writeTimeout_;
    // Already passed when the stream is made, so a read before beginRequest would not wait. The
    // wait for a first byte brings its own time.
    Clock::time_point deadline_ = Clock::now();
    bool timedOut_ = false;
    std::size_t wrote_ = 0, read_ = 0;
};

} // namespace

// The workers: connections in the order they came, each waiting one's arrival time kept so
// that a connection that waited past its request time is not served any more.
class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(int threads) {
        // Started in the body, when all members are initialised: a thread started earlier could
        // look at stopping_ before it had its value.
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    }
    // shutdown() must have run before this, because destroying a std::thread that was not joined
    // ends the program.
    ~WorkerPool() override = default;

    void enqueue(std::function<void()> job) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({std::move(job), Clock::now()});
        }
        ready_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Wakes all the workers, since each has to see stopping_ for itself; the joins would
        // otherwise wait forever.
        ready_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    int waiting() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(jobs_.size());
    }

private:
    struct Job {
        std::function<void()> run;
        Clock::time_point queuedAt;
    };

    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                // Tested instead of stopping_, so that connections still queued at shutdown are
                // run, and their sockets closed, before the workers end.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The job runs outside the lock, so one connection doesn't hold up the queue for the
            // other workers.
            connectionQueuedAt = job.queuedAt;
            job.run();
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

TlsContext::TlsContext(const std::filesystem::path& certificateChain, const std::filesystem::path& key) {
    context_ = SSL_CTX_new(TLS_server_method());
    if (context_ == nullptr) throw std::runtime_error("TLS: " + openSslError());
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    SSL_CTX_set_options(context_, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // Partial writes let SSL_write return after a part of the data, which the write loops count as
    // progress. The second mode allows a retry after a wait to pass its data from another buffer
    // address.
    SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(context_, certificateChain.c_str()) != 1) {
        const std::string why = openSslError();
        // A constructor that throws never has its destructor run, so the context has to be freed
        // here.
        SSL_CTX_free(context_);
        throw std::runtime_error(certificateChain.string() + ": not a usable certificate chain (" + why + ")");
    }
    // The certificate must be loaded first: the check compares the key with the certificate the
    // context already holds.
    if (SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context_) != 1) {
        const std::string why = openSslError();
        SSL_CTX_free(context_);
        throw std::runtime_error(key.string() + ": not the key of the certificate (" + why + ")");
    }
}

TlsContext::~TlsContext() { SSL_CTX_free(context_); }

ConnectionServer::ConnectionServer(const ConnectionLimits& limits, std::shared_ptr<TlsContext> tls)
    : limits_(limits), tls_(std::move(tls)) {
    // The library calls this when it starts to serve. Until then pool_ is null and the number
    // waiting counts as 0.
    new_task_queue = [this] {
        auto* pool = new WorkerPool(limits_.threads);
        std::lock_guard lock(countsMutex_);
        pool_ = pool;
        return pool;
    };
    // The library is told the same values, but the waits in process_and_close_socket come from
    // limits_ directly.
    set_keep_alive_timeout(limits_.keepAliveSeconds);
    set_keep_alive_max_count(static_cast<size_t>(limits_.requestsPerConnection));
    set_read_timeout(limits_.requestSeconds);
    set_write_timeout(limits_.requestSeconds);
}

ConnectionServer::~ConnectionServer() = default;

int ConnectionServer::bind(const std::string& address, int port) {
    const int bound = port == 0 ? bind_to_any_port(address) : (bind_to_port(address, port) ? port : -1);
    // The library listens with a backlog of 5, far too few for a class that starts at once:
    // connections past it would wait for the client's retry, a second or more.
    if (bound > 0) ::listen(svr_sock_, LISTEN_BACKLOG);
    return bound;
}

bool ConnectionServer::run() { return listen_after_bind(); }

void ConnectionServer::closeAfterThisAnswer() { closeRequested = true; }

const std::string& ConnectionServer::clientOfThisRequest() { return servedClient; }

ConnectionServer::Counts ConnectionServer::counts() const {
    std::lock_guard lock(countsMutex_);
    return {served_, pool_ != nullptr ? pool_->waiting() : 0};
}

bool ConnectionServer::admit(const std::string& client, std::string& why) {
    // countsMutex_ is taken before the pool's own mutex, here and in counts(). Code that took them
    // the other way round could deadlock.
    std::lock_guard lock(countsMutex_);
    const int waiting = pool_ != nullptr ? pool_->waiting() : 0;
    // This connection has left the queue and is not yet in served_, so it isn't counted itself.
    // With a limit of 1024, 1000 served and 24 waiting refuse it, while 23 waiting let it in.
    if (served_ + waiting >= limits_.connections) {
        why = "the server has " + std::to_string(limits_.connections) + " connections (connections)";
        return false;
    }
    int& mine = perClient_[client];
    if (mine >= limits_.connectionsPerClient) {
        why = "this client has " + std::to_string(mine) + " connections (connections_per_client)";
        return false;
    }
    ++mine;
    ++served_;
    return true;
}

void ConnectionServer::release(const std::string& client) {
    std::lock_guard lock(countsMutex_);
    --served_;
    auto found = perClient_.find(client);
    // An entry goes with its client's last connection, so the map doesn't grow with each address
    // that ever connected.
    if (found != perClient_.end() && --found->second <= 0) perClient_.erase(found);
}

// Runs on a worker thread for the whole life of the connection and owns the socket: each way out
// closes it, and each one after admission also releases the client's place.
bool ConnectionServer::process_and_close_socket(socket_t sock) {
    std::string client;
    int clientPort = -1;
    endpointOf(sock, true, client, clientPort);
    servedClient = client;
    const auto requestTime = std::chrono::seconds(limits_.requestSeconds);
    // One deadline for the handshake and the first byte together: with 10 s, a handshake of 4 s
    // leaves 6 s for the request to begin.
    const Clock::time_point answerBy = Clock::now() + requestTime;
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    const auto closeSocket = [&](SSL* ssl) {
        if (ssl != nullptr) {
            // SSL_shutdown sends the closing notice without waiting for the client's. SSL_free
            // leaves the descriptor open, because SSL_set_fd does not hand it over, so it is
            // closed separately.
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    };

    std::string why;
    // Checked before admit, so that a connection given up here never takes a place that would have
    // to be released.
    if (Clock::now() - connectionQueuedAt > requestTime) {
        why = "it waited " + std::to_string(limits_.requestSeconds) + " s for a worker (threads)";
    } else if (admit(client, why)) {
        why.clear();
    }
    if (!why.empty()) {
        logLine("refused a connection from " + client + ": " + why);
        // A TLS client could not read a plain answer before the handshake, so it just sees the
        // connection close.
        if (!tls_) writeAll(sock, nullptr, plainAnswer(503, "Service Unavailable", "busy: try again\n"), answerBy);
        closeSocket(nullptr);
        return false;
    }

    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(tls_->get());
        if (ssl == nullptr || SSL_set_fd(ssl, sock) != 1) {
            logLine("TLS: " + openSslError());
            closeSocket(ssl);
            release(client);
            return false;
        }
        for (;;) {
            const int result = SSL_accept(ssl);
            if (result == 1) break;
            const int error = SSL_get_error(ssl, result);
            if ((error == SSL_ERROR_WANT_READ && waitFor(sock, POLLIN, answerBy)) ||
                (error == SSL_ERROR_WANT_WRITE && waitFor(sock, POLLOUT, answerBy)))
                continue;
            // A client that does not trust the certificate ends here; so does a port scan.
            if (error == SSL_ERROR_SSL) logLine("TLS handshake with " + client + " failed: " + openSslError());
            // SSL_get_error also looks at this thread's error queue, so leftovers could spoil the
            // next connection the worker serves. No SSL_shutdown here, as OpenSSL forbids it after
            // a failed handshake.
            ERR_clear_error();
            SSL_free(ssl);
            ::close(sock);
            release(client);
            return false;
        }
    }

    ConnectionStream stream(sock, ssl, requestTime);
    bool result = true;
    for (int served = 0; served < limits_.requestsPerConnection; ++served) {
        // The next request's first byte: at once for the first, within the keep-alive time after
        // (looked for in short waits, so that the connection makes room when others wait).
        if (served == 0) {
            if (!stream.waitForBytes(answerBy)) break;
        } else {
            const Clock::time_point idleUntil = Clock::now() + std::chrono::seconds(limits_.keepAliveSeconds);
            bool arrived = false;
            while (!arrived && Clock::now() < idleUntil) {
                arrived = stream.waitForBytes(std::min(idleUntil, Clock::now() + IDLE_LOOK));
                // Looked at after each 100 ms wait, so an idle client gives up its worker soon
                // after another connection queues or the server stops, even with keep-alive time
                // left.
                if (!arrived && (counts().waiting > 0 || !is_running())) break;
            }
            if (!arrived) break;
        }
        stream.beginRequest(Clock::now() + requestTime);
        closeRequested = false;
        // Decided before the request is processed, so that the answer itself can tell the client
        // that the connection closes.
        const bool last = served + 1 == limits_.requestsPerConnection || counts().waiting > 0;
        bool connectionClosed = false;
        result = process_request(stream, last, connectionClosed, nullptr);
        // If part of an answer has gone out, a 408 behind it would corrupt it; if no byte came,
        // there is no request to answer.
        if (stream.timedOut() && stream.wrote() == 0 && stream.readBytes() > 0) {
            logLine("refused 408 from " + client + ": the request did not arrive within " +
                    std::to_string(limits_.requestSeconds) + " s");
            // The request's own deadline has passed by now, so this answer gets one second of its
            // own.
            writeAll(sock, ssl, plainAnswer(408, "Request Timeout", "the request came too slowly\n"),
                     Clock::now() + std::chrono::seconds(1));
            break;
        }
        if (!result || connectionClosed || closeRequested || last) break;
    }
    closeRequested = false;
    closeSocket(ssl);
    release(client);
    return result;
}

} // namespace mojitan::server
