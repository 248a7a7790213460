#include "shared/lists/item_reader.h"

#include "shared/files/failure.h"
#include "shared/files/file_table.h"

namespace mojitan {

namespace {

constexpr char BLANK = ' ';
constexpr char QUOTE = '"';
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CTRL_Z = 0x1A;
constexpr std::size_t MAX_LINE_BYTES = 32767;

// Walks one item on a copy of the file position, so a failure leaves the file as it was. The
// file is read on only as far as the walk gets.
class ItemScanner {
public:
    ItemScanner(TextFile& file, std::source_location step)
        : file_(file), position_(file.position), lineStart_(file.lineStart), step_(step) {}

    // The end of the file; a Ctrl-Z that is the file's last byte counts as its end.
    bool atEnd() const {
        return !file_.has(position_, step_) || (file_.at(position_) == CTRL_Z && !file_.has(position_ + 1, step_));
    }
    char peek() const { return file_.at(position_); }
    void advance() {
        ++position_;
        if (position_ - lineStart_ > MAX_LINE_BYTES) fail(FailureCode::LINE_TOO_LONG, step_, "line longer than 32767 bytes");
    }
    // Past a CR and the LF directly after it.
    void takeLineEnd() {
        ++position_;
        if (file_.has(position_, step_) && file_.at(position_) == LF) ++position_;
        lineStart_ = position_;
    }
    // Past the Ctrl-Z at the very end, if that is what is left.
    void takeEnd() {
        if (file_.has(position_, step_)) ++position_;
    }
    void skipBlanks() {
        while (!atEnd() && peek() == BLANK) advance();
    }
    void storeInto(TextFile& file) const {
        file.position = position_;
        file.lineStart = lineStart_;
    }

private:
    TextFile& file_;
    std::size_t position_, lineStart_;
    std::source_location step_;
};

} // namespace

std::string readItem(int number, std::source_location step) {
    TextFile& file = openTextFileFor(number, step);
    file.forgetBeforeLine();
    ItemScanner scan(file, step);
    if (scan.atEnd()) fail(FailureCode::READ_PAST_END, step, "read past the end of the file");

    std::string item;
    scan.skipBlanks();
    bool quoted = !scan.atEnd() && scan.peek() == QUOTE;
    if (quoted) scan.advance();

    for (;;) {
        if (scan.atEnd()) {
            scan.takeEnd();
            break;
        }
        char c = scan.peek();
        if (c == CR) {
            scan.takeLineEnd();
            break;
        }
        if (!quoted && (c == ',' || c == ':')) {
            scan.advance();
            break;
        }
        if (quoted && c == QUOTE) {
            // The closing quote: blanks after it are skipped and the next character, whatever
            // it is, ends the item and is consumed with it.
            scan.advance();
            scan.skipBlanks();
            if (scan.atEnd()) scan.takeEnd();
            else if (scan.peek() == CR) scan.takeLineEnd();
            else scan.advance();
            break;
        }
        item += c;
        scan.advance();
    }

    if (!quoted) {
        size_t end = item.find_last_not_of(BLANK);
        item.erase(end == std::string::npos ? 0 : end + 1);
    }
    scan.storeInto(file);
    return item;
}

} // namespace mojitan
