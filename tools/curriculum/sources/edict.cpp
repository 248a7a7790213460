/*
 * Turns EDICT text into entries. The file is read as raw bytes, converted to UTF-8 in one go and
 * cut into lines; each line is split at its first slash into a head with word and reading and a
 * body of slash-separated fields. Parsing works on views into the text and copies into strings
 * what an entry keeps, so the result outlives the text. Unusable lines are skipped silently,
 * whereas an unreadable file or a failed conversion throws.
 */
#include "tools/curriculum/sources/edict.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mojitan::curriculum {

namespace {

// Returns a view into the caller's buffer. Only ASCII blanks and a trailing carriage return are
// removed; a full-width space stays.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool allDigits(std::string_view s) {
    // An empty group "()" is thus no sense number; it goes down the tag branch, which adds nothing
    // for it.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Takes the leading "(codes)" and "{field}" groups off a gloss: "(n,adj-no) (1) right".
std::string_view takeLeadingCodes(std::string_view gloss, EdictEntry& entry, bool& numberedSense) {
    // Each round removes one group. "(n,adj-no) (1) right" first adds the tags n and adj-no, then
    // counts a sense, and then returns "right" because no bracket leads any more.
    for (;;) {
        gloss = trim(gloss);
        if (gloss.empty() || (gloss.front() != '(' && gloss.front() != '{')) return gloss;
        char close = gloss.front() == '(' ? ')' : '}';
        std::size_t end = gloss.find(close);
        // A group that is never closed is kept as gloss text.
        if (end == std::string_view::npos) return gloss;
        std::string_view inside = gloss.substr(1, end - 1);
        if (close == ')' && allDigits(inside)) {
            numberedSense = true;
            ++entry.senseCount;
        } else {
            std::size_t start = 0;
            // The last tag sets start to size + 1, which ends the loop. Reaching exactly size,
            // after a trailing comma, only produces an empty tag, which is dropped.
            while (start <= inside.size()) {
                std::size_t comma = inside.find(',', start);
                if (comma == std::string_view::npos) comma = inside.size();
                std::string_view tag = trim(inside.substr(start, comma - start));
                if (!tag.empty()) entry.tags.emplace_back(tag);
                start = comma + 1;
            }
        }
        gloss.remove_prefix(end + 1);
    }
}

} // namespace

std::optional<EdictEntry> parseEdictLine(std::string_view line) {
    line = trim(line);
    std::size_t firstSlash = line.find('/');
    if (firstSlash == std::string_view::npos) return std::nullopt;
    std::string_view head = trim(line.substr(0, firstSlash));
    std::string_view body = line.substr(firstSlash);

    EdictEntry entry;
    std::size_t open = head.find('[');
    if (open != std::string_view::npos) {
        std::size_t close = head.find(']', open);
        if (close == std::string_view::npos) return std::nullopt;
        entry.word = std::string(trim(head.substr(0, open)));
        entry.reading = std::string(trim(head.substr(open + 1, close - open - 1)));
    } else {
        entry.word = std::string(head);
        entry.reading = entry.word;
    }
    if (entry.word.empty() || entry.reading.empty()) return std::nullopt;
    // The file's first line describes the file itself, under the headword "　？？？".
    if (entry.word.find("？？？") != std::string::npos) return std::nullopt;

    bool numberedSense = false;
    // The body begins with the slash that ended the head, so the first field starts at 1.
    std::size_t start = 1;
    while (start < body.size()) {
        std::size_t slash = body.find('/', start);
        if (slash == std::string_view::npos) slash = body.size();
        std::string_view field = trim(body.substr(start, slash - start));
        start = slash + 1;
        if (field.empty()) continue;
        // Must be tested before the leading codes are taken off, or "P" would end up among the
        // tags and the word would not be marked common.
        if (field == "(P)") {
            entry.common = true;
            continue;
        }
        const std::size_t tagsBefore = entry.tags.size();
        std::string_view gloss = takeLeadingCodes(field, entry, numberedSense);
        // Until a gloss has been stored, new tags belong to the main sense; a field holding only
        // codes therefore still counts towards it. The position is remembered as an index because
        // adding tags can reallocate the vector.
        if (entry.glosses.empty())
            entry.firstSenseTags.insert(entry.firstSenseTags.end(), entry.tags.begin() + static_cast<long>(tagsBefore),
                                        entry.tags.end());
        if (!gloss.empty()) entry.glosses.emplace_back(gloss);
    }
    // The count is still 0 here when no "(1)" was met, and an unnumbered entry has one sense.
    if (!numberedSense) entry.senseCount = 1;
    if (entry.glosses.empty()) return std::nullopt;
    return entry;
}

std::string convertEncoding(std::string_view bytes, const char* from, const char* to) {
    // iconv_open takes the target encoding first, the reverse of this function's parameters.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    std::string out;
    // Only a first guess; the loop enlarges the buffer when it runs out.
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t produced = 0;
    while (inLeft > 0) {
        // Recomputed each round because growing the string may move its storage. Output already
        // produced is kept, and iconv itself has advanced the input position.
        char* dst = out.data() + produced;
        std::size_t outLeft = out.size() - produced;
        std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        produced = out.size() - outLeft;
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // On a bad or truncated sequence iconv stops at its beginning, so the consumed length
            // is the offset to report.
            std::size_t offset = bytes.size() - inLeft;
            iconv_close(cd);
            throw std::runtime_error(std::string("text is not valid ") + from + " at byte " + std::to_string(offset));
        }
    }
    iconv_close(cd);
    out.resize(produced);
    return out;
}

Edict readEdict(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    std::ostringstream raw;
    raw << in.rdbuf();
    std::string text;
    try {
        text = convertEncoding(raw.str(), "EUC-JP", "UTF-8");
    } catch (const std::runtime_error& e) {
        // The conversion knows only the byte offset, so the file name is added here.
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    return parseEdict(text);
}

Edict parseEdict(std::string_view text) {
    Edict dictionary;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (start == 0) {
            // The header line: "　？？？ /EDICT, …/Created: 2021-02-03/".
            if (std::size_t at = line.find("/Created: "); at != std::string_view::npos) {
                // Skips the 10 characters of "/Created: "; the date runs to the next slash, or to
                // the end of the line without one.
                std::string_view rest = line.substr(at + 10);
                dictionary.created = std::string(trim(rest.substr(0, rest.find('/'))));
            }
        }
        // The header line passes through here too and is rejected by its headword.
        if (auto entry = parseEdictLine(line)) dictionary.entries.push_back(std::move(*entry));
        start = end + 1;
    }
    return dictionary;
}

} // namespace mojitan::curriculum
