#pragma once
// A private CUPS scheduler for one test: its own configuration under a temporary folder,
// listening on a free loopback port, with one queue on a file: device and the Generic PDF
// driver, so a job's page lands as a PDF file the test can read. Clients reach it through
// CUPS_SERVER, which the constructor sets for this process.

#include <filesystem>
#include <optional>
#include <string>

#include "tests/window/x_session.h"

namespace mojitan::testing {

struct QueueSetup {
    bool isDefault = true;
    bool accepting = true;
    // The driver's printable area of A4 as its PPD writes it ("left bottom right top" in
    // points from the paper's lower-left corner); empty: the Generic PDF driver's own.
    std::string a4ImageableArea = {};
};

class PrintServer {
public:
    static constexpr const char* CUPSD = "/usr/sbin/cupsd";
    static constexpr const char* PDF_DRIVER = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
    static constexpr const char* QUEUE = "mojitan-test";

    // Why this machine cannot run the server (cupsd or the driver missing), or nothing.
    static std::optional<std::string> missingParts();

    // Starts the scheduler and waits until it answers; throws std::runtime_error otherwise.
    explicit PrintServer(QueueSetup setup = {});
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    const std::string& server() const { return server_; }  // "localhost:PORT"
    std::filesystem::path outputFile() const { return folder_ / "out" / "page.pdf"; }
    // Waits until the queue has finished every job and the output is there; false on timeout.
    bool waitForOutput(Seconds timeout) const;
    std::string errorLog() const;

private:
    std::filesystem::path folder_;
    std::string server_;
    std::optional<ChildProcess> cupsd_;
};

// Skips the test when this machine cannot run a private print server.
#define SKIP_WITHOUT_PRINT_SERVER()                                                          \
    do {                                                                                     \
        if (auto missing = ::mojitan::testing::PrintServer::missingParts())                  \
            GTEST_SKIP() << "no private print server: " << *missing;                         \
    } while (false)

// Makes this process's CUPS clients take the server from CUPS_SERVER again.
void useServerFromEnvironment();

// A loopback TCP port nothing listens on at this moment.
int freeLoopbackPort();

// Runs a command and returns its standard output.
std::string commandOutput(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

} // namespace mojitan::testing
