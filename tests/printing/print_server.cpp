// The private CUPS scheduler of the printing tests.
#include "tests/printing/print_server.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace mojitan::testing {

namespace {

void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    // An open that failed leaves the stream in its failed state, so this one test also catches a
    // missing folder.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// A completed TCP connect is the whole test. No request is sent, so true means only that something
// listens on the port.
bool answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

// The program must be executable because it is started, the driver only readable because it is
// copied. With both absent, only cupsd is named.
std::optional<std::string> PrintServer::missingParts() {
    if (::access(CUPSD, X_OK) != 0) return std::string("cupsd is not installed (Debian package cups)");
    if (::access(PDF_DRIVER, R_OK) != 0) return std::string("the Generic PDF driver is missing (Debian package cups-filters)");
    return std::nullopt;
}

void useServerFromEnvironment() {
    // CUPS keeps the server it found first and its connection to it; forget both.
    cupsSetServer(nullptr);
}

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free port; getsockname then reads the number back into the
    // same structure.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    // The socket is closed by now, which leaves the number free for cupsd to bind.
    return ntohs(address.sin_port);
}

PrintServer::PrintServer(QueueSetup setup) {
    std::random_device random;
    // The process id and a random number keep the folders of parallel and successive servers
    // apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("mojitan-cups-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd", "out"})
        std::filesystem::create_directories(folder_ / sub);
    const int port = freeLoopbackPort();
    server_ = "localhost:" + std::to_string(port);
    const std::string root = folder_.string();

    // The Location block admits localhost only. Within that, the policy has no Deny line and asks
    // for no authentication, so every operation is accepted.
    writeFile(folder_ / "cupsd.conf",
              "Listen localhost:" + std::to_string(port) + "\n"
              "LogLevel info\nBrowsing Off\nDefaultAuthType None\nWebInterface No\n"
              "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    // FileDevice Yes is needed because the queue's device is a file: URI. Filters and data come
    // from the installed CUPS, while all that the scheduler writes goes under the folder.
    writeFile(folder_ / "cups-files.conf",
              "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nTempDir " + root + "/tmp\n"
              "CacheDir " + root + "/cache\nStateDir " + root + "/state\n"
              "AccessLog " + root + "/log/access_log\nErrorLog " + root + "/log/error_log\n"
              "PageLog " + root + "/log/page_log\nFileDevice Yes\n"
              "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n");
    // cupsd finds a queue's driver by name, as ppd/QUEUE.ppd under ServerRoot.
    std::filesystem::copy_file(PDF_DRIVER, folder_ / "ppd" / (std::string(QUEUE) + ".ppd"));
    if (!setup.a4ImageableArea.empty()) {
        const std::filesystem::path ppd = folder_ / "ppd" / (std::string(QUEUE) + ".ppd");
        std::ifstream in(ppd);
        std::stringstream text;
        text << in.rdbuf();
        // With "20 20 575 822" the line becomes *ImageableArea A4/A4: "20 20 575 822"; other paper
        // sizes keep theirs.
        const std::string changed = std::regex_replace(text.str(), std::regex(R"(\*ImageableArea A4/A4: "[^"]*")"),
                                                       "*ImageableArea A4/A4: \"" + setup.a4ImageableArea + "\"");
        // An area equal to the driver's own also leaves the text unchanged, and so throws too.
        if (changed == text.str()) throw std::runtime_error("the driver has no A4 imageable area to change");
        writeFile(ppd, changed);
    }
    // The tag itself marks the default: cupsd takes the queue under DefaultPrinter as the server's
    // default.
    const std::string tag = setup.isDefault ? "DefaultPrinter" : "Printer";
    writeFile(folder_ / "printers.conf",
              "<" + tag + " " + QUEUE + ">\nInfo Mojitan test printer\nDeviceURI file://" + outputFile().string() +
                  "\nState Idle\nAccepting " + (setup.accepting ? "Yes" : "No") + "\nShared No\n</" + tag + ">\n");
    // The filters run as the scheduler's unprivileged user.
    std::filesystem::permissions(folder_, std::filesystem::perms::all);
    // This comes after the last file is written, as it reaches only what already exists.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::all);

    // -f keeps cupsd in the foreground. Otherwise the started process would fork and exit, and the
    // loop below would take that for a failed start.
    cupsd_.emplace(std::vector<std::string>{CUPSD, "-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"},
                   std::vector<std::string>{}, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answers(port)) {
        // A scheduler that exits early ends the wait at once, not after 30 seconds.
        if (cupsd_->waitForExit(Seconds(0)) || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("cupsd did not start: " + errorLog());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::setenv("CUPS_SERVER", server_.c_str(), 1);
    // Only the server's default counts: no user or environment default of this machine.
    ::setenv("HOME", root.c_str(), 1);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    // This must follow the changes to the environment, or CUPS could keep a server it had found
    // earlier.
    useServerFromEnvironment();
}

PrintServer::~PrintServer() {
    // The scheduler stops first, so that it no longer writes into the folder being removed.
    cupsd_.reset();  // SIGTERM, then SIGKILL
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool PrintServer::waitForOutput(Seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string active = commandOutput({"lpstat", "-h", server_, "-o", QUEUE});
        std::error_code error;
        // Both conditions count: the job list is also empty before a job arrives or when lpstat
        // fails, and a file may exist half written. For a missing file file_size returns the
        // largest value, which is above 0, so the error is tested as well.
        if (active.empty() && std::filesystem::file_size(outputFile(), error) > 0 && !error) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string PrintServer::errorLog() const {
    std::ifstream in(folder_ / "log" / "error_log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The command goes through the shell: {"pdfinfo", "a.pdf"} becomes 'pdfinfo' 'a.pdf' 2>/dev/null.
// Arguments must hold no single quote; extraEnv entries stand unquoted in front, as NAME=value.
std::string commandOutput(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    std::string command;
    for (const std::string& entry : extraEnv) command += entry + " ";
    for (const std::string& arg : argv) command += "'" + arg + "' ";
    command += "2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    ::pclose(pipe);
    // The exit status is dropped, so a command that fails silently looks like one with nothing to
    // say.
    return out;
}

} // namespace mojitan::testing
