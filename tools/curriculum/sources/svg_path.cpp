/*
 * Converts SVG path data into polylines whose neighbouring points lie close together. The parser
 * loop asks the scanner for a command letter and its numbers, works out absolute coordinates and
 * passes them to the flattener, which appends sampled points to the current subpath. The parser
 * keeps the current point, the subpath start and the last control points; the flattener continues
 * from its own last point, so a moveTo has to come before every other drawing call. Malformed data
 * throws std::invalid_argument with the offset.
 */
#include "tools/curriculum/sources/svg_path.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace mojitan::curriculum {

namespace {

// A cursor over the path text that only moves forward. The text is viewed, not copied, so it must
// outlive the scanner.
class PathScanner {
public:
    explicit PathScanner(std::string_view text) : text_(text) {}

    void skipSeparators() {
        while (pos_ < text_.size() && (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ','))
            ++pos_;
    }
    bool atEnd() {
        skipSeparators();
        return pos_ >= text_.size();
    }
    std::size_t position() const { return pos_; }

    // A command letter, or 0 when the next thing is not a letter (a number: implicit repeat).
    char peekCommand() {
        skipSeparators();
        if (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) return text_[pos_];
        return 0;
    }
    // Call only after peekCommand returned a letter: that call has already skipped the separators,
    // so pos_ stands on the letter itself.
    void takeCommand() { ++pos_; }

    bool numberFollows() {
        skipSeparators();
        if (pos_ >= text_.size()) return false;
        char c = text_[pos_];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }

    // The number grammar of path data: sign? (digits ("." digits?)? | "." digits) exponent?
    // Parsed by hand because "0.5.5" is two numbers and "1-2" is two numbers.
    double number() {
        skipSeparators();
        std::size_t start = pos_;
        std::size_t p = pos_;
        if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) ++p;
        std::size_t digitsBefore = 0, digitsAfter = 0;
        while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) ++p, ++digitsBefore;
        if (p < text_.size() && text_[p] == '.') {
            // A point without digits after it is accepted when digits precede it ("1."); a lone
            // "." fails the check below.
            ++p;
            while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) ++p, ++digitsAfter;
        }
        if (digitsBefore + digitsAfter == 0) error(start, "a number");
        if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
            std::size_t q = p + 1;
            if (q < text_.size() && (text_[q] == '-' || text_[q] == '+')) ++q;
            std::size_t expDigits = 0;
            while (q < text_.size() && std::isdigit(static_cast<unsigned char>(text_[q]))) ++q, ++expDigits;
            if (expDigits > 0) p = q;  // otherwise the "e" is not ours (and will be reported)
        }
        pos_ = p;
        // strtod needs a terminated string, which a view does not promise, so just the matched
        // characters are copied.
        return std::strtod(std::string(text_.substr(start, p - start)).c_str(), nullptr);
    }

    [[noreturn]] void error(std::size_t at, const char* expected) const {
        throw std::invalid_argument("path data: expected " + std::string(expected) + " at offset " +
                                    std::to_string(at) + " of \"" + std::string(text_) + "\"");
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Builds the subpaths point by point. current_ holds the open one, and its last point is where the
// next segment starts, so segments append only the points after it.
class Flattener {
public:
    explicit Flattener(double maxSpacing) : maxSpacing_(maxSpacing) {}

    void moveTo(Point2 p) {
        finishSubpath();
        current_.push_back(p);
    }
    void lineTo(Point2 p) {
        Point2 a = last();
        // With maxSpacing 2 a line of length 5 gives ceil(2.5) = 3 pieces of about 1.67 each. The
        // loop starts at 1 because the start point is already stored.
        int n = pieces(std::hypot(p.x - a.x, p.y - a.y));
        for (int i = 1; i <= n; ++i) {
            double t = static_cast<double>(i) / n;
            current_.push_back({a.x + (p.x - a.x) * t, a.y + (p.y - a.y) * t});
        }
    }
    void cubicTo(Point2 c1, Point2 c2, Point2 p) {
        Point2 a = last();
        // The length of the control polygon is an upper bound for the curve's length, so it gives
        // enough steps for the average spacing; refine handles the uneven rest.
        curveTo(distance(a, c1) + distance(c1, c2) + distance(c2, p), [=](double t) {
            double u = 1 - t;
            double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
            return Point2{b0 * a.x + b1 * c1.x + b2 * c2.x + b3 * p.x, b0 * a.y + b1 * c1.y + b2 * c2.y + b3 * p.y};
        });
        current_.back() = p;  // exactly the end point, whatever the arithmetic
    }
    void quadraticTo(Point2 c, Point2 p) {
        Point2 a = last();
        curveTo(distance(a, c) + distance(c, p), [=](double t) {
            double u = 1 - t;
            return Point2{u * u * a.x + 2 * u * t * c.x + t * t * p.x, u * u * a.y + 2 * u * t * c.y + t * t * p.y};
        });
        current_.back() = p;
    }
    std::vector<Polyline> finish() {
        finishSubpath();
        return std::move(subpaths_);
    }

private:
    static double distance(Point2 a, Point2 b) { return std::hypot(b.x - a.x, b.y - a.y); }
    Point2 last() const { return current_.back(); }
    // Even steps of the curve parameter first; a step whose points still lie too far apart
    // (the curve runs faster there) is halved until they do not.
    template <typename Curve>
    void curveTo(double controlLength, const Curve& at) {
        int n = pieces(controlLength);
        double t0 = 0;
        Point2 p0 = last();
        for (int i = 1; i <= n; ++i) {
            double t1 = static_cast<double>(i) / n;
            Point2 p1 = at(t1);
            refine(at, t0, p0, t1, p1, 0);
            t0 = t1;
            p0 = p1;
        }
    }
    template <typename Curve>
    void refine(const Curve& at, double t0, Point2 p0, double t1, Point2 p1, int depth) {
        // At most 20 halvings, so the recursion ends whatever the coordinates are.
        if (distance(p0, p1) > maxSpacing_ && depth < 20) {
            double tm = (t0 + t1) / 2;
            Point2 pm = at(tm);
            // First half before second keeps the points in curve order; each call stores only its
            // end point, so the middle point is not stored twice.
            refine(at, t0, p0, tm, pm, depth + 1);
            refine(at, tm, pm, t1, p1, depth + 1);
            return;
        }
        current_.push_back(p1);
    }
    int pieces(double length) const {
        // At least 1, so a segment of zero length still adds its end point; cubicTo and
        // quadraticTo overwrite that point through back().
        return std::max(1, static_cast<int>(std::ceil(length / maxSpacing_)));
    }
    void finishSubpath() {
        if (!current_.empty()) subpaths_.push_back(std::move(current_));
        current_.clear();
    }

    double maxSpacing_;
    Polyline current_;
    std::vector<Polyline> subpaths_;
};

} // namespace

std::vector<Polyline> parseSvgPath(std::string_view pathData, double maxSpacing) {
    // Written as a negation so that NaN is rejected too; pieces divides by this value.
    if (!(maxSpacing > 0)) throw std::invalid_argument("path data: the sampling spacing must be positive");
    PathScanner in(pathData);
    Flattener out(maxSpacing);

    Point2 current, subpathStart;
    Point2 lastCubicControl, lastQuadControl;  // for S/s and T/t
    char previous = 0;                         // the previous command, upper case
    bool started = false;
    char command = 0;

    while (!in.atEnd()) {
        // atEnd has skipped the separators, so the offset in a message points at the offending
        // character.
        std::size_t at = in.position();
        if (char letter = in.peekCommand()) {
            in.takeCommand();
            command = letter;
        } else if (command == 0) {
            in.error(at, "a command");
        } else if (command == 'Z' || command == 'z') {
            // Z reads no numbers, so repeating it on one would never move the scanner forward.
            in.error(at, "a command after Z");
        }
        // (else: a number right after a complete command repeats it; after M it repeats as L.)

        bool relative = std::islower(static_cast<unsigned char>(command));
        char op = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        if (!started && op != 'M') in.error(at, "a moveto first");
        auto point = [&](Point2 base) {
            double x = in.number();
            double y = in.number();
            return relative ? Point2{base.x + x, base.y + y} : Point2{x, y};
        };

        switch (op) {
        case 'M': {
            // A relative moveto at the very start is taken as absolute.
            current = point(started ? current : Point2{});
            started = true;
            subpathStart = current;
            out.moveTo(current);
            // Further pairs are implicit linetos of the same relativity.
            command = relative ? 'l' : 'L';
            previous = 'M';
            continue;
        }
        case 'L': current = point(current); out.lineTo(current); break;
        case 'H': {
            double x = in.number();
            current.x = relative ? current.x + x : x;
            out.lineTo(current);
            break;
        }
        case 'V': {
            double y = in.number();
            current.y = relative ? current.y + y : y;
            out.lineTo(current);
            break;
        }
        case 'C': {
            // All three points are relative to the start of the segment: current changes only
            // after the last one is read. From (10,10), "c1 0 2 0 3 0" ends at (13,10).
            Point2 c1 = point(current), c2 = point(current), p = point(current);
            out.cubicTo(c1, c2, p);
            lastCubicControl = c2;
            current = p;
            break;
        }
        case 'S': {
            // The first control point mirrors the previous segment's second one about the current
            // point, which keeps the join smooth: current (10,10) and control (8,6) give (12,14).
            // After other commands there is nothing to mirror and the current point is used.
            Point2 c1 = (previous == 'C' || previous == 'S')
                            ? Point2{2 * current.x - lastCubicControl.x, 2 * current.y - lastCubicControl.y}
                            : current;
            Point2 c2 = point(current), p = point(current);
            out.cubicTo(c1, c2, p);
            lastCubicControl = c2;
            current = p;
            break;
        }
        case 'Q': {
            Point2 c = point(current), p = point(current);
            out.quadraticTo(c, p);
            lastQuadControl = c;
            current = p;
            break;
        }
        case 'T': {
            Point2 c = (previous == 'Q' || previous == 'T')
                           ? Point2{2 * current.x - lastQuadControl.x, 2 * current.y - lastQuadControl.y}
                           : current;
            Point2 p = point(current);
            out.quadraticTo(c, p);
            // The mirrored point is stored in its turn, so a run of T commands goes on mirroring
            // computed points.
            lastQuadControl = c;
            current = p;
            break;
        }
        case 'Z': {
            // A closed subpath ends with a copy of its start point, stored even when the pen is
            // already there.
            out.lineTo(subpathStart);
            current = subpathStart;
            // A drawing command after Z starts a new subpath at the same point.
            out.moveTo(current);
            break;
        }
        default:
            in.error(at, "one of M L H V C S Q T Z");
        }
        previous = op;
    }

    // A trailing lone moveto (as left behind by Z) is no subpath of its own.
    std::vector<Polyline> subpaths = out.finish();
    std::erase_if(subpaths, [](const Polyline& p) { return p.size() < 2; });
    return subpaths;
}

} // namespace mojitan::curriculum
