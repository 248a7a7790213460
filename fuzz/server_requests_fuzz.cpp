// Fuzz target: what the class server takes from outside. The first byte chooses the reader,
// the rest is its input:
//   0  a request's path below the web or curriculum folder (safeNames): every name it lets
//      through stays in its folder (no separator, "..", ".", hidden name, control byte,
//      backslash or colon, valid UTF-8)
//   1  the settings file: settings within their ranges or a ServerSettingsError, nothing else
//   2  the keys file: keys of 32+ URL-safe characters or a ServerSettingsError
//   3  a log line for PC 7: taken only when it is exactly the line the programs write, of PC 7,
//      of a curriculum kanji with its stroke count
//   4  a record: taken only with 5 bytes, a curriculum kanji and no stroke past its count

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_workspace.h"
#include "server/class_keys.h"
#include "server/class_share.h"
#include "server/server_settings.h"
#include "server/static_files.h"
#include "shared/files/cp932.h"
#include "shared/records/result_record.h"

using namespace mojitan;
using namespace mojitan::server;

namespace {

const CurriculumIndex& curriculum() {
    static const CurriculumIndex index = [] {
        CurriculumIndex made;
        made.add(toCp932("右"), 5);
        made.add(toCp932("一"), 1);
        made.add(toCp932("森"), 12);
        return made;
    }();
    return index;
}

void checkNames(std::string_view path) {
    const auto names = safeNames(path);
    if (!names) return;
    for (const std::string& name : *names) {
        if (name.empty() || name[0] == '.' || name.find_first_of("/\\:") != std::string::npos) std::abort();
        for (unsigned char c : name)
            if (c < 0x20 || c == 0x7F) std::abort();
        cp932ToUtf8(toCp932(name));  // a CP932 name: throws (and so aborts) otherwise
    }
}

void checkSettings(std::string_view text) {
    fuzzing::writeInput("server.conf", text);
    try {
        const ServerSettings settings = readServerSettings(fuzzing::workspace() / "server.conf");
        if (settings.port < 0 || settings.port > 65535 || settings.threads < 1 || settings.connections < 1 ||
            settings.connectionsPerClient < 1 || settings.requestSeconds < 1 || settings.classes.size() > 26)
            std::abort();
        for (char letter : settings.classes)
            if (letter < 'a' || letter > 'z') std::abort();
        if (!settings.tls() && !settings.plainHttp && !isLoopbackAddress(settings.listenAddress)) std::abort();
    } catch (const ServerSettingsError&) {
    }
}

void checkKeys(std::string_view text) {
    fuzzing::writeInput("keys.conf", text);
    try {
        for (const auto& [letter, keys] : readClassKeys(fuzzing::workspace() / "keys.conf")) {
            if (letter < 'a' || letter > 'z') std::abort();
            for (const std::string* key : {&keys.pupil, &keys.teacher})
                if (!key->empty() && key->size() < 32) std::abort();
        }
    } catch (const ServerSettingsError&) {
    }
}

void checkLine(std::string_view bytes) {
    const CheckedLine checked = checkLogLine(curriculum(), 7, bytes);
    if (!checked.test) return;
    if (checked.test->line() != bytes || checked.test->pc != 7 || bytes.size() > LOG_LINE_LIMIT) std::abort();
    if (curriculum().strokeCount(checked.test->kanji) != checked.test->strokeCount) std::abort();
}

void checkRecordBytes(std::string_view bytes) {
    if (checkRecord(curriculum(), bytes)) return;
    if (bytes.size() != 5) std::abort();
    const std::optional<int> strokes = curriculum().strokeCount(bytes.substr(3, 2));
    if (!strokes) std::abort();
    const ResultRecord record = ResultRecord::fromBytes(bytes);
    for (int s = *strokes + 1; s <= RECORDED_STROKES; ++s)
        if (record.mistaken(s)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input = fuzzing::asText(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0: checkNames(input); break;
    case 1: checkSettings(input); break;
    case 2: checkKeys(input); break;
    case 3: checkLine(input); break;
    default: checkRecordBytes(input); break;
    }
    return 0;
}
