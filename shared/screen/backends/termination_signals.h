#pragma once
// SIGTERM, SIGHUP and SIGINT (on Windows: Ctrl+C, Ctrl+Break, a console closed, a log-off
// or a shutdown) as a request to close the window. A logout, a shutdown or a
// Ctrl-C in the terminal then ends the program the way closing its window does: at the next
// step boundary, with its files closed and an unfinished kanji not recorded. The handler
// only notes the signal and makes a pipe readable, so a backend that blocks waiting for
// input or sleeping through a pause can wait on the pipe as well and wake at once.

namespace mojitan {

class TerminationSignals {
public:
    // Installs the handlers for the three signals (leaving one that was ignored at start
    // ignored); once per process, later calls do nothing.
    // Throws std::runtime_error when the pipe cannot be made.
    static void install();
    // Whether one of the signals has arrived since install().
    static bool raised();
    // Readable from the first signal on (-1 before install()); never read by the caller.
    // POSIX only.
    static int fd();
    // Windows only: an event handle set from the first request on (null before install()).
    static void* event();
    // Notes a request that came another way (a log-off's message to the window, Windows).
    static void raise();
};

} // namespace mojitan
