// The web build's picture reader: the same checks and failures as image.cpp, with a BMP
// decoder of our own in place of SDL's (the page has no SDL). It reads what Windows writes:
// the OS/2 and Windows headers (up to version 5), 1, 4 and 8 bits with a palette, run-length
// coded 4 and 8 bits, 16, 24 and 32 bits plain or with bit fields, rows bottom-up or top-down.

#include "shared/screen/image.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "shared/files/failure.h"
#include "shared/files/file_io.h"
#include "shared/files/paths.h"
#include "shared/files/safe_open.h"
#include "shared/screen/image_file.h"

namespace mojitan {

namespace {

// Works from the last byte down so that the first one ends up lowest: the bytes 36 04 (hex) give
// 0x0436 = 1078. Nothing is checked here, so the caller must know that this many bytes lie at p.
std::uint32_t little(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// One channel of a bit-field pixel scaled to 0–255.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
    // A zero mask has no set bit for the loop below to stop at, and its shift would run past the
    // width of the type.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // For the mask 0x03E0 the shift is 5 and top is 31, so a field value of 16 becomes 16 * 255 /
    // 31 = 131, and a full field becomes exactly 255.
    const std::uint32_t top = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

// An empty problem means success; the caller reads the size and pixels only then.
struct Decoded {
    std::string problem;
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
};

Decoded decodeBmp(const std::vector<std::uint8_t>& file) {
    Decoded out;
    auto problem = [&](const char* what) {
        out.problem = what;
        return out;
    };
    const std::size_t size = file.size();
    // 26 bytes are the 14-byte file header and the shortest info header of 12, so the reads up to
    // h + 25 below stay inside the file.
    if (size < 26 || file[0] != 'B' || file[1] != 'M') return problem("no BMP file header");
    const std::uint8_t* h = file.data();
    const std::uint32_t dataOffset = little(h + 10, 4), infoSize = little(h + 14, 4);
    long long width, height;
    std::uint32_t bits, compression = 0, colours = 0;
    // A palette entry takes four bytes, the last one unused, except after the 12-byte header,
    // where it takes three.
    int paletteEntry = 4;
    if (infoSize == 12) {
        width = little(h + 18, 2);
        height = little(h + 20, 2);
        bits = little(h + 24, 2);
        paletteEntry = 3;
    } else if (infoSize >= 40 && size >= 54 && 14 + static_cast<std::size_t>(infoSize) <= size) {
        // Both sizes are signed here, since a negative height marks rows stored top-down. In long
        // long, even the lowest 32-bit value can be negated and the product of both sizes cannot
        // overflow.
        width = static_cast<std::int32_t>(little(h + 18, 4));
        height = static_cast<std::int32_t>(little(h + 22, 4));
        bits = little(h + 28, 2);
        compression = little(h + 30, 4);
        colours = little(h + 46, 4);
    } else {
        return problem("unknown BMP header");
    }
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    if (width <= 0 || height <= 0 || width * height > LARGEST_IMAGE_PIXELS) return problem("unusable picture size");
    // Each run-length code goes with one depth only; any other pairing falls through to the
    // refusal below.
    const bool rle = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    const bool bitfields = compression == 3 && (bits == 16 || bits == 32);
    if (compression != 0 && !rle && !bitfields) return problem("a compression this reader does not know");
    if (compression == 0 && bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return problem("unusable bits per pixel");
    if (topDown && rle) return problem("a run-length coded picture cannot be top-down");

    // The palette, or the bit fields after the header (inside a version 4/5 header, or the
    // three masks right after a 40-byte one).
    std::vector<Rgb> palette;
    std::uint32_t red = 0x7C00, green = 0x03E0, blue = 0x001F;  // 16 bits without fields: 5-5-5
    if (bits == 32) red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
    const std::size_t afterHeader = 14 + infoSize;
    if (bitfields) {
        // Both cases lead to byte 54 for the usual headers: a longer header holds the masks 40
        // bytes into itself, and a 40-byte one ends there.
        const std::size_t at = infoSize >= 52 ? 14 + 40 : afterHeader;
        if (at + 12 > size) return problem("the file is shorter than its bit fields");
        red = little(h + at, 4), green = little(h + at + 4, 4), blue = little(h + at + 8, 4);
    } else if (bits <= 8) {
        // A count of zero stands for the full palette of the depth, for example 16 entries at 4
        // bits.
        const std::uint32_t count = colours != 0 ? colours : (1u << bits);
        if (count > 256) return problem("a palette of more than 256 colours");
        if (afterHeader + static_cast<std::size_t>(count) * paletteEntry > size)
            return problem("the file is shorter than its palette");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = h + afterHeader + static_cast<std::size_t>(i) * paletteEntry;
            // The file stores blue, green, red.
            palette.push_back(Rgb{e[2], e[1], e[0]});
        }
    }
    // A pixel may name an index beyond a short palette; it becomes black instead of reading past
    // the end.
    auto colourAt = [&](std::uint32_t index) { return index < palette.size() ? palette[index] : Rgb{0, 0, 0}; };

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    // Everything starts black, so pixels that a run-length coded picture skips or never reaches
    // keep a defined colour.
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Rgb{0, 0, 0});
    // Takes rows in file order and flips them when they are stored bottom-up: with height 3, file
    // row 0 lands on y = 2. Positions outside the picture are dropped, which the run-length
    // decoder relies on, as its runs and moves can pass the edge.
    auto put = [&](long long x, long long fileRow, Rgb colour) {
        if (x < 0 || x >= width || fileRow < 0 || fileRow >= height) return;
        const long long y = topDown ? fileRow : height - 1 - fileRow;
        out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = colour;
    };
    if (dataOffset >= size) return problem("the file is shorter than its picture");

    if (rle) {
        // Runs and escapes: end of line, end of picture, a move, or a run of literal pixels.
        std::size_t at = dataOffset;
        long long x = 0, row = 0;
        // Data that stops between two codes without an end mark is accepted, and the picture keeps
        // what was drawn so far.
        while (at + 1 < size) {
            const std::uint8_t count = h[at], value = h[at + 1];
            at += 2;
            if (count > 0) {
                for (int i = 0; i < count; ++i) {
                    // At 4 bits a run alternates between the two halves of its byte: count 3 with
                    // value 0x1F draws the indices 1, 15, 1.
                    const std::uint8_t index = bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F);
                    put(x++, row, colourAt(index));
                }
            } else if (value == 0) {
                x = 0, ++row;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (at + 1 >= size) return problem("the file ends inside a run");
                x += h[at], row += h[at + 1];
                at += 2;
            } else {
                const std::size_t bytes = bits == 8 ? value : (value + 1u) / 2u;
                if (at + bytes > size) return problem("the file ends inside a run");
                for (int i = 0; i < value; ++i) {
                    const std::uint8_t index = bits == 8 ? h[at + i] : (i % 2 == 0 ? h[at + i / 2] >> 4 : h[at + i / 2] & 0x0F);
                    put(x++, row, colourAt(index));
                }
                // Three literal bytes advance by (3 + 1) / 2 * 2 = 4. This may step past the end
                // of the file, which the loop condition then catches.
                at += (bytes + 1) / 2 * 2;  // runs are padded to whole words
            }
            if (row >= height) break;
        }
        return out;
    }

    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4
    // gives 16 bytes. The size check that follows covers every read in the loops below.
    const long long rowBytes = (width * bits + 31) / 32 * 4;
    if (static_cast<long long>(dataOffset) + rowBytes * height > static_cast<long long>(size))
        return problem("the file is shorter than its picture");
    for (long long row = 0; row < height; ++row) {
        const std::uint8_t* p = h + dataOffset + row * rowBytes;
        for (long long x = 0; x < width; ++x) {
            Rgb colour;
            switch (bits) {
            // The leftmost pixel lies in the highest bit, as it lies in the upper half of the byte
            // at 4 bits.
            case 1: colour = colourAt((p[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: colour = colourAt(x % 2 == 0 ? p[x / 2] >> 4 : p[x / 2] & 0x0F); break;
            case 8: colour = colourAt(p[x]); break;
            case 16: {
                const std::uint32_t v = little(p + 2 * x, 2);
                colour = Rgb{channel(v, red), channel(v, green), channel(v, blue)};
                break;
            }
            case 24: colour = Rgb{p[3 * x + 2], p[3 * x + 1], p[3 * x]}; break;
            // Only 32 bits can arrive here, as the checks above refuse every other depth.
            default: {
                const std::uint32_t v = little(p + 4 * x, 4);
                colour = Rgb{channel(v, red), channel(v, green), channel(v, blue)};
                break;
            }
            }
            put(x, row, colour);
        }
    }
    return out;
}

} // namespace

Image loadImage(std::string_view cp932Path, std::source_location step) {
    // Read whole within the largest picture's bound (32 bits a pixel and a little more for
    // the headers).
    OpenedImageFile image = openImageFile(cp932Path, step);
    const std::filesystem::path& file = image.path;
    const FileHandle& opened = image.handle;
    const std::int64_t length = fileSizeOf(opened.get());
    // This comes to 16,842,752 bytes, and it is tested before the buffer is allocated.
    constexpr std::int64_t LARGEST_FILE = LARGEST_IMAGE_PIXELS * 4 + 64 * 1024;
    if (length < 0) fail(FailureCode::FILE_SYSTEM_ERROR, step, file.string() + ": its size cannot be read");
    if (length > LARGEST_FILE) fail(FailureCode::FILE_SYSTEM_ERROR, step, file.string() + " is not a readable BMP: too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    std::size_t got = 0;
    while (got < bytes.size()) {
        // A read may return fewer bytes than asked for, so reading goes on from where it stopped
        // until the buffer is full or nothing more comes.
        const std::int64_t n = readAt(opened.get(), bytes.data() + got, bytes.size() - got, static_cast<std::int64_t>(got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // After an early end or a failed read the buffer shrinks to what arrived, so that the
    // decoder's length checks judge real bytes and not the zeros behind them.
    bytes.resize(got);
    Decoded decoded = decodeBmp(bytes);
    if (!decoded.problem.empty())
        fail(FailureCode::FILE_SYSTEM_ERROR, step, file.string() + " is not a readable BMP: " + decoded.problem);
    return Image(decoded.width, decoded.height, std::move(decoded.pixels));
}

} // namespace mojitan
