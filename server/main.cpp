// mojitan-server: the class share for the pupils' and the teacher's browsers.
//
//   mojitan-server [--config FILE]                  serve (until SIGTERM or SIGINT)
//   mojitan-server [--config FILE] --links [LETTER] print the classes' links
//   mojitan-server [--config FILE] --generate-keys  make the keys of classes that have none
//   mojitan-server [--config FILE] --check          read everything, serve nothing
//
// The settings file is /etc/mojitan/server.conf unless --config or MOJITAN_SERVER_CONFIG
// names another. Status 0, 1 for a failure (the message says which), 2 for a command line it
// cannot take.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "server/class_keys.h"
#include "server/class_server.h"
#include "server/curriculum_index.h"
#include "server/request_log.h"
#include "server/server_settings.h"

using namespace mojitan::server;

namespace {

constexpr const char* USAGE =
    "usage: mojitan-server [--config FILE] [--links [LETTER] | --generate-keys | --check]\n";

// The command line once read. At most one of the three actions is set, since parse() refuses more;
// with none set the server serves. linksOf holds a lower-case letter, and only beside links.
struct CommandLine {
    std::string config;
    bool links = false, generateKeys = false, check = false;
    std::optional<char> linksOf;
};

// Reads the arguments from left to right; nullopt sends main() to the usage text and status 2. A
// later --config replaces an earlier one, and --config as the last word has no file after it, so
// it falls through to the refusing branch.
std::optional<CommandLine> parse(int argc, char** argv) {
    CommandLine line;
    if (const char* named = std::getenv("MOJITAN_SERVER_CONFIG"); named != nullptr && *named != '\0') line.config = named;
    else line.config = SYSTEM_SERVER_SETTINGS;
    int actions = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--config" && i + 1 < argc) {
            line.config = argv[++i];
        } else if (arg == "--links") {
            line.links = true;
            ++actions;
            // The letter is optional, so the next word is taken only when it is a single letter:
            // --links Q gives linksOf 'q' and steps over the word, while in --links --config FILE
            // the next word is longer and is left for the next round. The casts keep isalpha and
            // tolower defined for bytes above 0x7F.
            if (i + 1 < argc && std::strlen(argv[i + 1]) == 1 && std::isalpha(static_cast<unsigned char>(argv[i + 1][0])))
                line.linksOf = static_cast<char>(std::tolower(static_cast<unsigned char>(argv[++i][0])));
        } else if (arg == "--generate-keys") {
            line.generateKeys = true;
            ++actions;
        } else if (arg == "--check") {
            line.check = true;
            ++actions;
        } else {
            return std::nullopt;
        }
    }
    // Actions are counted, so the same one given twice is refused too.
    if (actions > 1) return std::nullopt;
    return line;
}

// The keys of the classes named in the settings, in letter order. Classes that stand only in the
// keys file are left out, and a served class lacking either key throws, so serving, checking and
// printing links stop before they work on half a set.
std::map<char, ClassKeys> keysOfEveryClass(const ServerSettings& settings) {
    std::map<char, ClassKeys> keys = readClassKeys(settings.keysFile);
    std::map<char, ClassKeys> served;
    for (char letter : settings.classes) {
        const auto found = keys.find(letter);
        if (found == keys.end() || found->second.pupil.empty() || found->second.teacher.empty())
            throw ServerSettingsError(settings.keysFile.string() + ": class " + std::string(1, letter) +
                                      " has no keys yet: run mojitan-server --generate-keys");
        served.insert(*found);
    }
    return served;
}

int serve(const ServerSettings& settings, bool checkOnly) {
    std::map<char, ClassKeys> keys = keysOfEveryClass(settings);
    // The index below is given no path, so the curriculum folder is entered first. The paths in
    // the settings are absolute and the settings file has been read by now, so the move changes
    // what none of them name.
    if (::chdir(settings.curriculumFolder.c_str()) != 0)
        throw std::runtime_error(settings.curriculumFolder.string() + ": the curriculum folder: " + std::strerror(errno));
    CurriculumIndex curriculum = CurriculumIndex::ofCurrentFolder();
    if (curriculum.size() == 0) throw std::runtime_error(settings.curriculumFolder.string() + ": a curriculum without kanji");

    // The signals that end the server are taken by one thread, before any other thread starts.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    // Threads inherit this mask. One that left SIGTERM unblocked could take its default action and
    // end the process without server.stop(). A blocked signal that comes before the stopper is
    // waiting stays pending until sigwait() takes it.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    ClassServer server(settings, std::move(keys), std::move(curriculum));
    // The check returns once the server is built and before bind(), so it takes no port.
    if (checkOnly) {
        std::cout << "the settings, keys, curriculum and certificate can be used\n";
        return 0;
    }
    // Port 0 in the settings lets the system choose, so the log line below shows this number and
    // not settings.port.
    const int port = server.bind();
    if (port < 0)
        throw std::runtime_error("cannot listen on " + settings.listenAddress + " port " + std::to_string(settings.port) +
                                 ": " + std::strerror(errno));
    std::string classes;
    for (char letter : settings.classes) classes += std::string(classes.empty() ? "" : " ") + letter;
    std::error_code ignored;
    for (char letter : settings.classes)
        if (!std::filesystem::is_directory(settings.shareRoot / std::string(1, letter), ignored))
            logLine("class " + std::string(1, letter) + ": its folder " + (settings.shareRoot / std::string(1, letter)).string() +
                    " is not there (its pages are told 503 until it is)");
    logLine("serving classes " + classes + " on " + (settings.tls() ? "https://" : "http://") + settings.listenAddress +
            ":" + std::to_string(port) + " from " + settings.shareRoot.string() + " (web " + settings.webFolder.string() +
            ", curriculum " + settings.curriculumFolder.string() + ")");

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&ending, &signal);
        logLine(std::string("stopping on ") + strsignal(signal));
        server.stop();
    });
    const bool served = server.run();
    // Destroying a std::thread that is still joinable ends the process, and this one refers to
    // ending and server on this stack, so it is joined before serve() returns.
    if (stopper.joinable()) {
        // run() also returns when listening fails; the stopper then ends with a signal of our own.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return served ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<CommandLine> line = parse(argc, argv);
    if (!line) {
        std::cerr << USAGE;
        return 2;
    }
    try {
        const ServerSettings settings = readServerSettings(line->config);
        // Making keys comes before any call of keysOfEveryClass(), which would throw for the very
        // classes that need them.
        if (line->generateKeys) {
            const std::vector<char> added = addMissingKeys(settings.keysFile, settings.classes);
            for (char letter : added) std::cout << "class " << letter << ": new keys in " << settings.keysFile.string() << "\n";
            return 0;
        }
        if (line->links) {
            const std::map<char, ClassKeys> keys = keysOfEveryClass(settings);
            const std::string base = settings.baseUrl();
            if (line->linksOf && !keys.contains(*line->linksOf)) {
                std::cerr << "mojitan-server: no class " << *line->linksOf << " in " << line->config << "\n";
                return 1;
            }
            for (const auto& [letter, classKeys] : keys) {
                if (line->linksOf && letter != *line->linksOf) continue;
                const std::string pupil = base + "/pupil.html#class=" + letter + "&key=" + classKeys.pupil;
                const std::string teacher = base + "/teacher.html#class=" + letter + "&key=" + classKeys.teacher;
                if (line->linksOf) {
                    std::cout << pupil << "\n" << teacher << "\n";
                } else {
                    // Keys are held under lower-case letters: for 'q' this is 113 - 97 + 65 = 81,
                    // 'Q'.
                    const char upper = static_cast<char>(letter - 'a' + 'A');
                    std::cout << "class " << upper << ", pupils:  " << pupil << "\n"
                              << "class " << upper << ", teacher: " << teacher << "\n";
                }
            }
            return 0;
        }
        return serve(settings, line->check);
    } catch (const std::exception& error) {
        std::cerr << "mojitan-server: " << error.what() << "\n";
        return 1;
    }
}
