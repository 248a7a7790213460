#pragma once
// The real build/bin/mojitan-server as a process of its own, over a settings file of the test:
// started, its port read from its start line, stopped or killed by its PID.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "server/class_keys.h"

namespace mojitan::server::testing {

class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& config, const std::filesystem::path& messages)
        : messages_(messages) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            const std::string binary = std::string(MOJITAN_BINARY_DIR) + "/bin/mojitan-server";
            ::execl(binary.c_str(), binary.c_str(), "--config", config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::regex started(R"(serving classes .* on https?://[^ ]*:([0-9]+) )");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until && port_ == 0) {
            std::ifstream in(messages);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            std::smatch match;
            if (std::regex_search(text, match, started)) port_ = std::stoi(match[1]);
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
            int status = 0;
            if (port_ == 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
        }
    }
    ~ServerProcess() { end(SIGTERM); }

    int port() const { return port_; }
    // Sends the signal to this server (by its PID) and waits for it; its status.
    int end(int signal) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    std::string messages() const {
        std::ifstream in(messages_);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

private:
    std::filesystem::path messages_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A settings file for the real server over `root` with class Q (and its keys made), the
// build's curriculum and no web folder; extra lines appended.
inline ClassKeys writeServerSettings(const std::filesystem::path& config, const std::filesystem::path& root,
                                     const std::string& extra = {}) {
    const std::filesystem::path keys = config.parent_path() / "keys.conf";
    std::ofstream(config) << "share_root = " << root.string() << "\nclasses = q\nlisten = 127.0.0.1\nport = 0\n"
                          << "curriculum = " << MOJITAN_BINARY_DIR << "/data\nweb_folder = " << config.parent_path().string()
                          << "/web\nkeys_file = " << keys.string() << "\n"
                          << extra;
    addMissingKeys(keys, {'q'});
    return readClassKeys(keys).at('q');
}

} // namespace mojitan::server::testing
