/*
 * Draws single model characters and keeps their coverage, one at a time or as a stream for worker
 * threads. Drawing stays on the calling thread, while workers receive finished maps through a
 * bounded queue. One mutex guards the queue and the finished flag, and one condition variable
 * signals both new jobs and free places. Setting the flag lets the workers empty the queue and
 * leave, and they are joined before a stored exception goes on to the caller.
 */
#include "tools/curriculum/glyph/glyph_ink.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "shared/files/cp932.h"
#include "shared/screen/surface.h"
#include "shared/screen/typeface.h"
#include "tools/curriculum/glyph/glyph_field.h"

namespace mojitan::curriculum {

namespace {

constexpr int WHITE = 15;

} // namespace

bool GlyphInk::ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= DRAWING_WIDTH || y >= DRAWING_HEIGHT || coverage.empty()) return false;
    return coverage[static_cast<size_t>(y) * DRAWING_WIDTH + x] >= INK_COVERAGE;
}

bool typefaceHasGlyph(char32_t codePoint) {
    // A face of our own on the same file: the program typeface draws the replacement box for
    // a missing character and does not say so.
    struct Face {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        Face() {
            // The face the programs draw with: in a collection, not necessarily the first.
            const Typeface& typeface = Typeface::programTypeface();
            const std::string& path = typeface.filePath();
            if (FT_Init_FreeType(&library) != 0 ||
                FT_New_Face(library, path.c_str(), typeface.faceIndex(), &face) != 0)
                throw std::runtime_error("cannot open the typeface file " + path);
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        }
        ~Face() {
            // The face goes before its library: FT_Done_FreeType also frees the faces still open
            // in it, so the reverse order would free this one twice.
            if (face) FT_Done_Face(face);
            if (library) FT_Done_FreeType(library);
        }
    };
    static Face face;
    // The language makes the first construction of the static face thread-safe; the lock covers
    // the lookups that share it afterwards.
    static std::mutex guard;
    std::lock_guard lock(guard);
    // FreeType returns index 0 when the character map has no entry for the code point.
    return FT_Get_Char_Index(face.face, codePoint) != 0;
}

GlyphInk renderModelGlyph(const std::string& kanjiCp932) {
    const std::vector<Cp932Char> chars = decodeCp932(kanjiCp932);
    if (chars.size() != 1 || chars[0].bytes != 2 || chars[0].codePoint == 0xFFFD)
        throw std::invalid_argument("the model kanji must be one double-byte character");
    if (!typefaceHasGlyph(chars[0].codePoint))
        throw std::runtime_error("the typeface " + Typeface::programTypeface().familyName() + " has no glyph for " +
                                 cp932ToUtf8(kanjiCp932));

    // The surface is kept between calls, so it must be cleared each time or the previous glyph
    // would show through in the coverage.
    static Surface surface;  // one thread at a time, as the typeface demands
    surface.clear(Rgb{0, 0, 0});
    surface.drawText(layout::MODEL_KANJI_X, layout::MODEL_KANJI_Y, kanjiCp932, layout::MODEL_KANJI_MAGNIFICATION,
                     layout::MODEL_KANJI_MAGNIFICATION, WHITE,
                     Typeface::programTypeface());
    // White over black blends to exactly the coverage in every channel.
    GlyphInk glyph;
    glyph.coverage.resize(static_cast<size_t>(DRAWING_WIDTH) * DRAWING_HEIGHT);
    const Rgb* pixels = surface.pixels();
    for (size_t i = 0; i < glyph.coverage.size(); ++i) glyph.coverage[i] = pixels[i].r;
    return glyph;
}

void forEachModelGlyph(const std::vector<std::string>& kanjiUtf8, int threads,
                       const std::function<void(std::size_t index, const GlyphInk& glyph)>& work,
                       const std::function<void(std::size_t index, const std::exception& problem)>& renderFailed) {
    std::mutex guard;
    std::condition_variable changed;
    std::deque<std::pair<std::size_t, GlyphInk>> queue;
    bool finished = false;
    // Four threads allow eight waiting glyphs; zero or one thread still allows two. Jobs already
    // taken by workers come on top of that.
    const std::size_t queueLimit = static_cast<std::size_t>(std::max(2, threads * 2));
    auto worker = [&] {
        for (;;) {
            std::pair<std::size_t, GlyphInk> job;
            {
                std::unique_lock lock(guard);
                // Workers and the producer wait on the same condition variable, which is why
                // notify_all is used: notify_one could wake a waiter whose condition is still
                // false.
                changed.wait(lock, [&] { return !queue.empty() || finished; });
                // An empty queue here means finished is set. Jobs still queued at that moment are
                // taken first, so none is dropped.
                if (queue.empty()) return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            changed.notify_all();
            // Runs outside the lock, so several calls can overlap and may end out of order. work
            // must not throw: an exception leaving a thread function terminates the program.
            work(job.first, job.second);
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < std::max(1, threads); ++t) workers.emplace_back(worker);
    std::exception_ptr failure;
    for (std::size_t i = 0; i < kanjiUtf8.size() && !failure; ++i) {
        GlyphInk glyph;
        try {
            glyph = renderModelGlyph(toCp932(kanjiUtf8[i]));
        } catch (const std::exception& problem) {
            // The exception is stored, not let through, because leaving now would destroy joinable
            // threads and terminate the program. The loop condition then stops further rendering.
            try {
                renderFailed(i, problem);
            } catch (...) {
                failure = std::current_exception();
            }
            continue;
        }
        std::unique_lock lock(guard);
        changed.wait(lock, [&] { return queue.size() < queueLimit; });
        queue.emplace_back(i, std::move(glyph));
        lock.unlock();
        changed.notify_all();
    }
    {
        // Set under the lock, so that a worker between testing its condition and going to sleep
        // cannot miss the change.
        std::lock_guard lock(guard);
        finished = true;
    }
    changed.notify_all();
    for (std::thread& w : workers) w.join();
    if (failure) std::rethrow_exception(failure);
}

} // namespace mojitan::curriculum
