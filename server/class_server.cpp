/*
 * Answers the HTTP requests of the classes' pages: static files, the reading of results and
 * documents, and the writes of records and log lines. beforeBody sees a request first, while its
 * body is still unread, and settles everything that path, headers and key can decide. A write that
 * passes is the one case it leaves unhandled; the library then reads the body and calls withBody
 * through a route. Failures of the share are thrown as exceptions and become a status and a
 * failure code in answerFailure. The reason for a refusal travels in a thread-local text from the
 * place that refuses to logged, so a request must stay on one thread from beforeBody to its log
 * line.
 */
#include "server/class_server.h"

#include <charconv>

#include "server/request_log.h"
#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/paths.h"
#include "shared/records/result_record.h"

namespace mojitan::server {

using httplib::Request;
using httplib::Response;
using HandlerResponse = httplib::Server::HandlerResponse;

// The header's extern declaration gives this pointer external linkage; a const at namespace scope
// would otherwise be visible in this source alone.
const char* const WELCOME_PAGE =
    "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width\"><title>Mojitan</title></head><body>\n"
    "<h1>もじたん</h1>\n<p>先生からもらったリンク（QR コード）を開いてください。</p>\n"
    "<p lang=\"en\">Open the link (or QR code) your teacher gave you.</p>\n</body></html>\n";

namespace {

constexpr std::string_view API_PREFIX = "/api/v1/classes/";
// beforeBody applies the smaller limit of each address to the declared length before this bound
// matters.
constexpr std::size_t LARGEST_BODY = 4096;  // the library's own bound, past every body we take
constexpr std::size_t RESULT_RECORD_LENGTH_BYTES = RESULT_RECORD_LENGTH;

// Why the request being answered on this thread was refused, for its log line.
thread_local std::string refusal;

// An empty text sets no body: either the status has none (204) or the caller sets its own content
// afterwards. A failure code of 0 means no Mojitan-Failure header. Calling it again before the
// handler returns replaces the status, which the error paths rely on.
void answer(Response& response, int status, const std::string& text, int failureCode = 0) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    if (failureCode != 0) response.set_header("Mojitan-Failure", std::to_string(failureCode));
    if (!text.empty()) response.set_content(text + "\n", "text/plain; charset=utf-8");
}

// The same words go to the client and to the log line, so they must hold nothing the client may
// not see. An answer given through answer() alone leaves no reason behind.
void refuse(Response& response, int status, const std::string& why, int failureCode = 0) {
    refusal = why;
    answer(response, status, why, failureCode);
}

// A refused request whose body was not read closes its connection: the body would be taken
// for the next request.
void refuseBeforeBody(const Request& request, Response& response, int status, const std::string& why) {
    refuse(response, status, why);
    // A PUT or POST counts as having a body even when no header announces one. A plain GET has
    // neither header, so its connection stays open for the next request.
    if (request.method == "PUT" || request.method == "POST" || request.has_header("Content-Length") ||
        request.has_header("Transfer-Encoding"))
        ConnectionServer::closeAfterThisAnswer();
}

// A failure of the share as the page gets it: the status and the file layer's code.
void answerFailure(Response& response, const std::string& what, const std::exception& error) {
    // What an exception gets when it is no Failure of the file layer: the general file system code
    // and status 500.
    int code = codeNumber(FailureCode::FILE_SYSTEM_ERROR);
    int status = 500;
    if (const auto* failure = dynamic_cast<const Failure*>(&error)) {
        code = failure->number();
        switch (failure->code()) {
        case FailureCode::DRIVE_NOT_READY:
        case FailureCode::ACCESS_DENIED:
        case FailureCode::NOT_FOUND:
        case FailureCode::TOO_MANY_FILES:
            status = 503;
            break;
        case FailureCode::PARTIAL_RECORD:
            status = 507;
            break;
        default:
            break;
        }
    }
    // Comes after the switch so that a full disk wins over the status chosen from the code.
    // isDiskFull looks for the system's message in the text, so it also works for exceptions that
    // are not a Failure.
    if (isDiskFull(error)) status = 507;
    // The log gets the error's own text, which can name folders on the server; the page gets one
    // of three fixed sentences.
    refusal = what + ": " + error.what();
    answer(response, status,
           status == 507   ? "the class's share is full"
           : status == 503 ? "the class's share cannot be reached or written"
                           : "the class's share failed",
           code);
}

// The PC number of a path: 1–40; 0 for a number outside (422); -1 for what is no number (400).
int pcOf(std::string_view text) {
    // Leading zeros are refused so that a PC has one spelling: "7" gives 7, "07" gives -1. A lone
    // "0" passes and ends as 0, outside the range. At most three digits keep the value at 999 or
    // less, so it cannot overflow.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= PC_COUNT ? value : 0;
}

// The letter is kept as it was sent; the keys are held by lower-case letter, so an upper-case one
// finds no class. A path that apiPathOf accepts has at least one name in rest, so rest[0] may be
// read unchecked.
struct ApiPath {
    char letter = 0;
    std::vector<std::string> rest;  // the names after the class
};

std::optional<ApiPath> apiPathOf(std::string_view path) {
    if (!path.starts_with(API_PREFIX)) return std::nullopt;
    path.remove_prefix(API_PREFIX.size());
    ApiPath api;
    std::size_t start = 0;
    std::vector<std::string> names;
    // "q/records/7" gives the names q, records and 7, hence letter q and rest {records, 7}.
    // Because start may equal the size, a slash at the end adds an empty name: "q/status/" has a
    // rest of two names and matches no address.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        names.emplace_back(path.substr(start, end - start));
        start = end + 1;
        // Stops a path of many slashes early; no address here has more than three names from the
        // class letter on.
        if (names.size() > 4) return std::nullopt;
    }
    if (names.size() < 2 || names[0].size() != 1) return std::nullopt;
    api.letter = names[0][0];
    api.rest.assign(names.begin() + 1, names.end());
    return api;
}

// Gives an empty text when the header is missing, names another scheme or has nothing after
// "Bearer ". The prefix is compared exactly, upper and lower case included.
std::string bearerOf(const Request& request) {
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view BEARER = "Bearer ";
    if (header.size() <= BEARER.size() || header.compare(0, BEARER.size(), BEARER) != 0) return {};
    return header.substr(BEARER.size());
}

std::optional<std::size_t> declaredLength(const Request& request) {
    if (!request.has_header("Content-Length")) return std::nullopt;
    const std::string text = request.get_header_value("Content-Length");
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "5" gives 5, while "5x", "-1", an empty text or a number
    // too large for size_t give nothing.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

ClassServer::ClassServer(const ServerSettings& settings, std::map<char, ClassKeys> keys, CurriculumIndex curriculum)
    : settings_(settings), keys_(std::move(keys)), curriculum_(std::move(curriculum)), web_(settings.webFolder),
      curriculumFiles_(settings.curriculumFolder) {
    // Done before http_ exists, so no request can reach the file layer without its root.
    setDriveRoot(settings_.shareRoot);
    std::shared_ptr<TlsContext> tls;
    if (settings_.tls()) tls = std::make_shared<TlsContext>(settings_.tlsCertificate, settings_.tlsKey);
    ConnectionLimits limits;
    limits.threads = settings_.threads;
    limits.connections = settings_.connections;
    limits.connectionsPerClient = settings_.connectionsPerClient;
    limits.requestSeconds = settings_.requestSeconds;
    limits.keepAliveSeconds = settings_.keepAliveSeconds;
    http_ = std::make_unique<ConnectionServer>(limits, std::move(tls));
    http_->set_payload_max_length(LARGEST_BODY);
    // The handlers keep this pointer. That holds because a ClassServer can be neither copied nor
    // moved, and because http_ is the last member and so is destroyed before the members the
    // handlers use.
    http_->set_pre_routing_handler([this](const Request& q, Response& r) { return beforeBody(q, r); });
    // The two routes exist for the writes alone; all other requests were answered in beforeBody. A
    // new address that takes a body needs a route here as well as a branch there.
    http_->Put(R"(/api/v1/classes/[a-z]/records/[0-9]{1,3})", [this](const Request& q, Response& r) { withBody(q, r); });
    http_->Post(R"(/api/v1/classes/[a-z]/logs/[0-9]{1,3})", [this](const Request& q, Response& r) { withBody(q, r); });
    http_->set_logger([this](const Request& q, const Response& r) { logged(q, r); });
    http_->set_exception_handler([](const Request&, Response& r, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            answerFailure(r, "a request failed", e);
        } catch (...) {
            // Sets no reason, but logged still writes a line for it because the status is 500.
            answer(r, 500, "the server failed");
        }
    });
}

ClassServer::~ClassServer() = default;

int ClassServer::bind() { return http_->bind(settings_.listenAddress, settings_.port); }
bool ClassServer::run() { return http_->run(); }
void ClassServer::stop() { http_->stop(); }

// The order of the checks decides what a caller learns: the class must exist, then the key must
// fit, and only then are method, PC number and length looked at. Without a key, all addresses of a
// class answer the same 403.
HandlerResponse ClassServer::beforeBody(const Request& request, Response& response) {
    // Threads serve one request after another, so a reason left from an earlier one would be
    // logged for this one.
    refusal.clear();
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("X-Frame-Options", "DENY");
    const std::string& path = request.path;
    const bool read = request.method == "GET" || request.method == "HEAD";

    // Whatever begins with /api/ stays out of the file folders: an unknown address there gets the
    // API's 404 and is not looked up as a file.
    if (!path.starts_with("/api/")) {
        if (!read) {
            response.set_header("Allow", "GET, HEAD");
            refuseBeforeBody(request, response, 405, "only GET and HEAD for files");
            return HandlerResponse::Handled;
        }
        if (path == "/") {
            response.status = 200;
            // A browser may keep the page but must ask again before using it.
            response.set_header("Cache-Control", "no-cache");
            response.set_content(WELCOME_PAGE, "text/html; charset=utf-8");
            return HandlerResponse::Handled;
        }
        const bool curriculum = path.starts_with("/curriculum/");
        // Cuts off "/curriculum/" (12 characters) or just the first slash, so "/curriculum/a/b"
        // becomes "a/b" within the curriculum folder and "/a/b" stays "a/b" within the web folder.
        const std::optional<std::vector<std::string>> names = safeNames(std::string_view(path).substr(curriculum ? 12 : 1));
        if (!names) {
            refuse(response, 400, "a path the server does not take");
            return HandlerResponse::Handled;
        }
        // A missing file is answered without a reason, and 404 is not among the statuses logged
        // picks out, so it leaves no log line.
        if (!(curriculum ? curriculumFiles_ : web_).serve(*names, request, response)) answer(response, 404, "not found");
        return HandlerResponse::Handled;
    }

    const std::optional<ApiPath> api = apiPathOf(path);
    if (!api) {
        refuseBeforeBody(request, response, 404, "no such address");
        return HandlerResponse::Handled;
    }
    const auto keys = keys_.find(api->letter);
    if (keys == keys_.end()) {
        refuseBeforeBody(request, response, 404, "no such class");
        return HandlerResponse::Handled;
    }
    const Role role = roleOf(keys->second, bearerOf(request));
    if (role == Role::None) {
        refuseBeforeBody(request, response, 403, request.has_header("Authorization") ? "wrong key" : "no key");
        return HandlerResponse::Handled;
    }
    const std::vector<std::string>& rest = api->rest;
    const std::string& endpoint = rest[0];
    // Returns Handled so that a branch can end with it directly.
    const auto allow = [&](const char* methods) {
        response.set_header("Allow", methods);
        refuseBeforeBody(request, response, 405, std::string("this address takes ") + methods);
        return HandlerResponse::Handled;
    };
    // True means the refusal is already written and the caller must return at once.
    const auto teacherOnly = [&] {
        if (role == Role::Teacher) return false;
        refuseBeforeBody(request, response, 403, "a pupil's key cannot read the class's results");
        return true;
    };

    try {
        if (endpoint == "status" && rest.size() == 1) {
            if (request.method != "GET") return allow("GET");
            // Gives nothing back: a share that cannot be reached or written throws, and the catch
            // below answers. Either key may ask.
            share_.checkStatus(api->letter);
            answer(response, 204, "");
            return HandlerResponse::Handled;
        }
        if (endpoint == "records" && rest.size() == 1) {
            if (request.method != "GET") return allow("GET");
            if (teacherOnly()) return HandlerResponse::Handled;
            answer(response, 200, "");
            // Six bytes for each PC, a count and up to five bytes of its record, so PC 3 begins at
            // offset 12. If reading throws, answerFailure replaces the 200 set above.
            response.set_content(share_.recordsTable(api->letter), "application/octet-stream");
            return HandlerResponse::Handled;
        }
        if ((endpoint == "printout.pdf" || endpoint == "sheets.pdf" || endpoint == "report.pdf" ||
             endpoint == "report.csv") &&
            rest.size() == 1) {
            if (request.method != "GET") return allow("GET");
            if (teacherOnly()) return HandlerResponse::Handled;
            document(api->letter, endpoint, request, response);
            return HandlerResponse::Handled;
        }
        if ((endpoint == "records" || endpoint == "logs") && rest.size() == 2) {
            const bool record = endpoint == "records";
            // Reads as: for a record anything but PUT, for a log anything but GET and POST. HEAD
            // is therefore refused, as at the other API addresses.
            if (record ? request.method != "PUT" : request.method != "GET" && request.method != "POST")
                return allow(record ? "PUT" : "GET, POST");
            const int pc = pcOf(rest[1]);
            if (pc < 0) {
                refuseBeforeBody(request, response, 400, "not a PC number");
                return HandlerResponse::Handled;
            }
            if (pc == 0) {
                refuseBeforeBody(request, response, 422, "a PC number is 1 to 40");
                return HandlerResponse::Handled;
            }
            if (request.method == "GET") {
                if (teacherOnly()) return HandlerResponse::Handled;
                const std::optional<std::string> log = share_.readLog(api->letter, pc);
                if (!log) {
                    refusal.clear();
                    // The code NOT_FOUND tells this ordinary 404 from that of an unknown address,
                    // which carries no code. No reason is set, so nothing is logged.
                    answer(response, 404, "this PC has no log yet", codeNumber(FailureCode::NOT_FOUND));
                    return HandlerResponse::Handled;
                }
                answer(response, 200, "");
                response.set_content(*log, "text/csv; charset=Shift_JIS");
                return HandlerResponse::Handled;
            }
            // A write: its body is read only when its length is one the address takes.
            if (request.has_header("Transfer-Encoding") || !declaredLength(request)) {
                refuseBeforeBody(request, response, 411, "a write needs a Content-Length");
                return HandlerResponse::Handled;
            }
            const std::size_t length = *declaredLength(request);
            const std::size_t largest = record ? RESULT_RECORD_LENGTH_BYTES : LOG_LINE_LIMIT;
            // Bounds the length from above only; a record of 3 bytes passes here and is refused in
            // withBody. The numbers in the texts below are written out, so they must change
            // together with the limits.
            if (length > largest) {
                refuseBeforeBody(request, response, 413, record ? "a record is 5 bytes" : "a log line is at most 512 bytes");
                return HandlerResponse::Handled;
            }
            // The share keeps the id with the line, which lets it recognise a line that is sent
            // twice.
            if (!record && !isLineId(request.get_header_value("Mojitan-Line-Id"))) {
                refuseBeforeBody(request, response, 400, "a log line needs a Mojitan-Line-Id of 16-64 characters A-Z a-z 0-9 - _");
                return HandlerResponse::Handled;
            }
            return HandlerResponse::Unhandled;  // to withBody, once the body is read
        }
    } catch (const std::exception& error) {
        answerFailure(response, "class " + std::string(1, api->letter), error);
        return HandlerResponse::Handled;
    }
    // Reached with a good key but an unknown name, or a known name with too many or too few parts.
    refuseBeforeBody(request, response, 404, "no such address");
    return HandlerResponse::Handled;
}

// Makes the PDF or CSV while the request is answered. Each branch sets the 200 before the document
// is made; nothing has been sent by then, so the catches at the end can still turn it into a
// refusal or a failure.
void ClassServer::document(char letter, const std::string& name, const Request& request, Response& response) {
    // The query's texts are UTF-8; the programs take CP932.
    const auto cp932Param = [&](const char* key) -> std::optional<std::string> {
        if (!request.has_param(key)) return std::nullopt;
        try {
            return toCp932(request.get_param_value(key));
        } catch (const std::exception&) {
            return std::string("\x7F");  // no CP932 text: refused below as no such choice
        }
    };
    try {
        if (name == "printout.pdf") {
            const std::optional<std::string> kanji = cp932Param("kanji");
            if (!kanji) return refuse(response, 400, "printout.pdf?kanji=<the kanji>");
            if (!curriculum_.strokeCount(*kanji)) return refuse(response, 422, "the kanji is not one of the curriculum");
            answer(response, 200, "");
            response.set_content(documents_.printout(letter, *kanji), "application/pdf");
            return;
        }
        if (name == "sheets.pdf") {
            const std::optional<std::string> category = cp932Param("category");
            if (!category) return refuse(response, 400, "sheets.pdf?category=<category>[&kanji=<one kanji>]");
            answer(response, 200, "");
            // The category is not checked here: an UnknownChoice from the call becomes a 422
            // below.
            response.set_content(documents_.sheets(*category, cp932Param("kanji").value_or("")), "application/pdf");
            return;
        }
        // The report's range as mojitan-report takes it: both days included; without dates
        // today, to alone that one day, from alone up to today.
        const auto date = [&](const char* key) -> std::optional<std::optional<LogDate>> {
            if (!request.has_param(key)) return std::optional<LogDate>{};
            const std::optional<LogDate> parsed = LogDate::parse(request.get_param_value(key));
            if (!parsed) return std::nullopt;
            return parsed;
        };
        const auto from = date("from"), to = date("to");
        if (!from || !to) return refuse(response, 400, "from and to are dates YYYY-MM-DD");
        report::DateRange range;
        // Must be set before range.from, which copies it when to was given alone.
        range.to = to->value_or(LogDate::today());
        range.from = from->value_or(to->has_value() ? range.to : LogDate::today());
        if (range.to < range.from) return refuse(response, 422, "from is after to");
        ClassDocuments::Report made = documents_.report(letter, range);
        answer(response, 200, "");
        // beforeBody passes four names and two have returned above, so what is not report.pdf is
        // report.csv.
        if (name == "report.pdf") response.set_content(made.pdf, "application/pdf");
        else response.set_content(made.csv, "text/csv; charset=Shift_JIS");
    } catch (const UnknownChoice& unknown) {
        refuse(response, 422, unknown.what());
    } catch (const std::exception& error) {
        answerFailure(response, "class " + std::string(1, letter) + " " + name, error);
    }
}

void ClassServer::withBody(const Request& request, Response& response) {
    // Everything but the body was checked before it was read.
    const std::optional<ApiPath> api = apiPathOf(request.path);
    const int pc = api && api->rest.size() == 2 ? pcOf(api->rest[1]) : -1;
    const auto keys = api ? keys_.find(api->letter) : keys_.end();
    // pc is -1 when the path did not parse or has no second name, so past this check api, rest[0]
    // and keys can be used without further tests.
    if (pc < 1 || keys == keys_.end() || roleOf(keys->second, bearerOf(request)) == Role::None) {
        refuse(response, 400, "not an address for a write");
        return;
    }
    const bool record = api->rest[0] == "records";
    try {
        if (record) {
            if (request.body.size() != RESULT_RECORD_LENGTH_BYTES) {
                refuse(response, 400, "a record is 5 bytes");
                return;
            }
            // A text here means refusal: the kanji must be in the curriculum and no stroke past
            // its count may be marked. A kanji of 3 strokes with a mark on stroke 4 gets a 422.
            if (const std::optional<std::string> problem = checkRecord(curriculum_, request.body)) {
                refuse(response, 422, *problem);
                return;
            }
            share_.saveRecord(api->letter, pc, request.body);
            // saveRecord returns after flushing the file, so a 204 tells the page that the record
            // is on the disk.
            answer(response, 204, "");
            return;
        }
        const CheckedLine line = checkLogLine(curriculum_, pc, request.body);
        if (!line.test) {
            refuse(response, 422, line.problem);
            return;
        }
        // A line sent again under its id and found in the log is not appended twice and also gets
        // 204, so a page that missed the answer can simply repeat the request. The 409 is for an
        // id reused with different text.
        if (share_.appendLine(api->letter, pc, request.get_header_value("Mojitan-Line-Id"), *line.test) ==
            ClassShare::Appended::IdOfAnotherLine) {
            refuse(response, 409, "the line id was sent before with another line");
            return;
        }
        answer(response, 204, "");
    } catch (const std::exception& error) {
        answerFailure(response, "class " + std::string(1, api->letter) + " PC " + std::to_string(pc), error);
    }
}

void ClassServer::logged(const Request& request, const Response& response) {
    const int status = response.status;
    // Statuses the library can set by itself, without a reason from this code; they are logged all
    // the same. Other answers without a reason, such as a 200 or a missing file, are passed over.
    const bool refusedByLibrary = status == 400 || status == 405 || status == 411 || status == 413 || status == 414 ||
                                  status == 416 || status == 431 || status >= 500;
    if (refusal.empty() && !refusedByLibrary) return;
    std::string text = std::string(status >= 500 ? "failed " : "refused ") + std::to_string(status) + " " + request.method + " " + shownPath(request.path) +
                       " from " + ConnectionServer::clientOfThisRequest();
    if (!refusal.empty()) text += ": " + refusal;
    logLine(text);
    // A request the library turns down before beforeBody runs, such as one with too long an
    // address, would otherwise be logged with this reason.
    refusal.clear();
}

} // namespace mojitan::server
