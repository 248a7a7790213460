#include "shared/screen/typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <filesystem>

#include "shared/screen/font_files.h"

namespace mojitan {

namespace {

// Text is drawn at this weight (bold). A face lighter than it is emboldened as a system
// synthesises bold: FreeType's outline emboldening, by em / 24 from a regular (400) face to
// bold, and by the share of that step that is left for a heavier face (600: a third).
constexpr int TEXT_WEIGHT = 700;
constexpr int REGULAR_WEIGHT = 400;
constexpr double BOLD_STEP_EMBOLDENING = 1.0 / 24;

constexpr int HALF_CELL = 9;   // width of a half-width cell at magnification 1
constexpr int CELL_HEIGHT = 18;

// Rendered glyphs kept at most; a model kanji at 20 × 20 alone takes about 130 kB, and a
// program run may show hundreds of different ones.
constexpr std::size_t CACHE_BYTES = 24u << 20;

// Font units to embolden the face's outlines by to bring it to TEXT_WEIGHT.
FT_Pos emboldeningFor(FT_Face face) {
    int weight = REGULAR_WEIGHT;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWeightClass > 0)
        weight = os2->usWeightClass;
    if (weight >= TEXT_WEIGHT) return 0;
    const double share = std::min(1.0, static_cast<double>(TEXT_WEIGHT - weight) / (TEXT_WEIGHT - REGULAR_WEIGHT));
    return static_cast<FT_Pos>(std::lround(face->units_per_EM * BOLD_STEP_EMBOLDENING * share));
}

struct GlyphKey {
    char32_t codePoint;
    int cellBytes, h, v;
    friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        std::size_t x = k.codePoint;
        x = x * 1000003u ^ static_cast<std::size_t>(k.cellBytes);
        x = x * 1000003u ^ static_cast<std::size_t>(k.h);
        x = x * 1000003u ^ static_cast<std::size_t>(k.v);
        return x;
    }
};

} // namespace

struct Typeface::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string family, path;
    int index = 0;
    std::string style, package;
    double ascender = 0, descender = 0;  // typographic, font units (descender negative)
    FT_Pos emboldening = 0;              // font units added to the width and height of every outline

    // Least recently used glyphs are dropped first once the cache grows past its bytes.
    struct Entry {
        GlyphBitmap bitmap;
        std::list<GlyphKey>::iterator use;
    };
    std::unordered_map<GlyphKey, Entry, GlyphKeyHash> cache;
    std::list<GlyphKey> uses;  // most recent first
    std::size_t cachedBytes = 0;

    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    GlyphBitmap render(char32_t codePoint, int cellBytes, int h, int v);
};

GlyphBitmap Typeface::Impl::render(char32_t codePoint, int cellBytes, int h, int v) {
    GlyphBitmap out;
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // Unscaled outlines, scaled here, so every size is the exact linear image of the design
    // (hinting would move the model kanji away from the stroke data made for it).
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return out;
    FT_Outline& outline = face->glyph->outline;
    if (outline.n_points == 0) return out;
    // In font units, before scaling, so every size is the same image of the emboldened design.
    // As FreeType's synthetic bold does, the outline widens to the right and upwards from its
    // origin; the cell keeps its width (at 9 × 18 that is a quarter pixel).
    if (emboldening > 0 && FT_Outline_EmboldenXY(&outline, emboldening, emboldening) != 0) return out;

    const double em = face->units_per_EM;
    const double cellWidth = static_cast<double>(HALF_CELL) * cellBytes * h;
    const double cellHeight = static_cast<double>(CELL_HEIGHT) * v;
    // The em square spans a full-width cell: 18h wide and 18v high.
    double scaleX = 2.0 * HALF_CELL * h / em;
    const double scaleY = cellHeight / em;

    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    const double advance = static_cast<double>(face->glyph->metrics.horiAdvance);
    // The glyph's box: its advance, widened by any ink that reaches past it.
    const double spanLeft = std::min(0.0, static_cast<double>(box.xMin));
    const double spanRight = std::max(advance, static_cast<double>(box.xMax));
    double penX;
    if (cellBytes == 1 && (spanRight - spanLeft) * scaleX > cellWidth) {
        // A half-width glyph wider than its cell is compressed horizontally into it.
        scaleX = cellWidth / (spanRight - spanLeft);
        penX = -spanLeft * scaleX;
    } else {
        // Otherwise its advance is centred in the cell (a no-op for a full-em glyph).
        penX = (cellWidth - advance * scaleX) / 2;
    }
    const double baseline = cellHeight * ascender / (ascender - descender);

    // Font units → 26.6 pixels with y up and the cell's top-left corner at the origin.
    FT_Matrix matrix{static_cast<FT_Fixed>(std::lround(scaleX * 64 * 65536)), 0, 0,
                     static_cast<FT_Fixed>(std::lround(scaleY * 64 * 65536))};
    FT_Outline_Transform(&outline, &matrix);
    FT_Outline_Translate(&outline, std::lround(penX * 64), std::lround(-baseline * 64));
    FT_Outline_Get_CBox(&outline, &box);
    const long left = static_cast<long>(std::floor(box.xMin / 64.0));
    const long right = static_cast<long>(std::ceil(box.xMax / 64.0));
    const long bottom = static_cast<long>(std::floor(box.yMin / 64.0));
    const long top = static_cast<long>(std::ceil(box.yMax / 64.0));
    if (right <= left || top <= bottom) return out;
    FT_Outline_Translate(&outline, -left * 64, -bottom * 64);

    out.left = static_cast<int>(left);
    out.top = static_cast<int>(-top);
    out.width = static_cast<int>(right - left);
    out.height = static_cast<int>(top - bottom);
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = static_cast<unsigned>(out.height);
    bitmap.width = static_cast<unsigned>(out.width);
    bitmap.pitch = out.width;
    bitmap.buffer = out.coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;  // anti-aliased rendering
    if (FT_Outline_Get_Bitmap(library, &outline, &bitmap) != 0) return GlyphBitmap{};
    return out;
}

namespace {

// The face asked for before the first use, if any (the generator's choice).
std::optional<TypefaceName>& chosenName() {
    static std::optional<TypefaceName> name;
    return name;
}

bool& programTypefaceOpened() {
    static bool opened = false;
    return opened;
}

} // namespace

void Typeface::chooseProgramTypeface(const TypefaceName& name) {
    if (programTypefaceOpened()) {
        const Typeface& open = programTypeface();
        if (open.familyName() == name.family && open.styleName() == name.style) return;
        throw std::logic_error("the program typeface is already open as " + open.familyName() + " " + open.styleName());
    }
    chosenName() = name;
}

Typeface& Typeface::programTypeface() {
    static Typeface typeface = [] {
        const TypefaceName name = chosenName() ? *chosenName() : curriculumTypefaceName(std::filesystem::current_path());
        std::optional<FontFile> file = findFontFile(name.family, name.style);
        if (!file) {
            const std::string package = name.package.empty() ? typefacePackage(name.family) : name.package;
            throw std::runtime_error("the typeface " + name.family + " " + name.style +
                                     ", which the curriculum was made for, is not installed" +
                                     (package.empty() ? "" : "; install the package " + package));
        }
        auto impl = std::make_unique<Impl>();
        impl->family = file->family;
        impl->path = file->path;
        impl->index = file->index;
        impl->style = name.style;
        impl->package = name.package;
        if (FT_Init_FreeType(&impl->library) != 0) throw std::runtime_error("FreeType cannot be initialised");
        if (openFontFace(impl->library, file->path, file->index, &impl->face) != 0)
            throw std::runtime_error("cannot open the typeface file " + file->path);
        FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);
        // The cell's baseline comes from the typographic metrics of the OS/2 table; the
        // size metrics FreeType offers come from hhea and would put it elsewhere.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(impl->face, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0) {
            impl->ascender = os2->sTypoAscender;
            impl->descender = os2->sTypoDescender;
        } else {
            impl->ascender = impl->face->ascender;
            impl->descender = impl->face->descender;
        }
        if (impl->ascender - impl->descender <= 0)
            throw std::runtime_error("the typeface file " + file->path + " has no usable vertical metrics");
        impl->emboldening = emboldeningFor(impl->face);
        programTypefaceOpened() = true;
        return Typeface(std::move(impl));
    }();
    return typeface;
}

Typeface::Typeface(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Typeface::~Typeface() = default;

const std::string& Typeface::familyName() const { return impl_->family; }
const std::string& Typeface::styleName() const { return impl_->style; }
TypefaceName Typeface::name() const { return {impl_->family, impl_->style, impl_->package}; }
long Typeface::emboldening() const { return impl_->emboldening; }
int Typeface::unitsPerEm() const { return impl_->face->units_per_EM; }
const std::string& Typeface::filePath() const { return impl_->path; }
int Typeface::faceIndex() const { return impl_->index; }

const GlyphBitmap& Typeface::glyph(char32_t codePoint, int cellBytes, int h, int v) {
    if ((cellBytes != 1 && cellBytes != 2) || h < 1 || v < 1)
        throw std::invalid_argument("glyph cell " + std::to_string(cellBytes) + " bytes at " +
                                    std::to_string(h) + " x " + std::to_string(v));
    Impl& d = *impl_;
    const GlyphKey key{codePoint, cellBytes, h, v};
    if (auto it = d.cache.find(key); it != d.cache.end()) {
        d.uses.splice(d.uses.begin(), d.uses, it->second.use);
        return it->second.bitmap;
    }
    GlyphBitmap bitmap = d.render(codePoint, cellBytes, h, v);
    const std::size_t bytes = bitmap.coverage.size() + sizeof(Impl::Entry);
    while (!d.uses.empty() && d.cachedBytes + bytes > CACHE_BYTES) {
        auto old = d.cache.find(d.uses.back());
        d.cachedBytes -= old->second.bitmap.coverage.size() + sizeof(Impl::Entry);
        d.cache.erase(old);
        d.uses.pop_back();
    }
    d.uses.push_front(key);
    d.cachedBytes += bytes;
    auto& entry = d.cache[key];
    entry.bitmap = std::move(bitmap);
    entry.use = d.uses.begin();
    return entry.bitmap;
}

} // namespace mojitan
