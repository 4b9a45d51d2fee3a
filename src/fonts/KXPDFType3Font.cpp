#include "fonts/KXPDFType3Font.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fonts/BuiltinFontManager.h"
#include "fonts/BuiltinFontWidths.h"
#include "fonts/KXFontSupport_p.h"
#include "fonts/KXPDFFontCharProc.h"
#include "platform/pdf/PDFContentScanner.h"
#include "platform/pdf/PDFStreamReading.h"

namespace {

// Glyph procedures read for their boxes at most: a simple font shows no more than 256 glyphs, and
// a hostile /CharProcs may hold any number of them.
constexpr size_t kMaxGlyphBoxes = 256;
// The bytes of a glyph procedure read for the box it declares first: a procedure may be of any
// length (a hostile one of gigabytes), and all of it is read for nothing where it declares none.
constexpr size_t kGlyphBoxBytes = 1024;
// The most bytes of a glyph procedure read for the images it paints: one that paints an image is a
// few operators long.
constexpr size_t kGlyphImageBytes = 4096;

// The lowest and highest edge of the glyph boxes read so far.
struct GlyphBoxEdges {
    double low = 0, high = 0;
    bool any = false;
};

// d1 (wx wy llx lly urx ury) is the first operator of a glyph procedure: its box is taken and the
// reading ends there; so it does at d0, which declares no box.
void takeGlyphBox(kx::PDFScanner& s, void* info) {
    double v[6] = {};
    bool read = s.operandCount() >= 6;
    for (int i = 5; read && i >= 0; --i) read = s.popNumber(v[i]) && std::isfinite(v[i]);
    if (read && v[3] != v[5]) {
        auto& edges = *static_cast<GlyphBoxEdges*>(info);
        const double low = std::min(v[3], v[5]), high = std::max(v[3], v[5]);
        edges.low = edges.any ? std::min(edges.low, low) : low;
        edges.high = edges.any ? std::max(edges.high, high) : high;
        edges.any = true;
    }
    s.stop();
}

void endAtFirstOperator(kx::PDFScanner& s, void*) { s.stop(); }

const kx::PDFOperatorTable& glyphBoxOperators() {
    static const kx::PDFOperatorTable table = [] {
        kx::PDFOperatorTable t;
        t.setCallback("d1", takeGlyphBox);
        t.setCallback("d0", endAtFirstOperator);
        return t;
    }();
    return table;
}

// What a glyph procedure's images are read from: the font's resources, the transforms its q, cm and
// Q set up, and the images found.
struct GlyphImageReading {
    kx::PDFObject xObjects;
    std::vector<kx::AffineTransform> saved;
    kx::AffineTransform current = kx::AffineTransform::identity();
    std::vector<KXPDFType3Font::GlyphImage> images;
};

// Bounds the states a procedure saves, as a hostile one may save any number.
constexpr size_t kMaxGlyphSavedStates = 64;

const kx::PDFOperatorTable& glyphImageOperators() {
    static const kx::PDFOperatorTable table = [] {
        kx::PDFOperatorTable t;
        t.setCallback("q", [](kx::PDFScanner&, void* info) {
            auto& r = *static_cast<GlyphImageReading*>(info);
            if (r.saved.size() < kMaxGlyphSavedStates) r.saved.push_back(r.current);
        });
        t.setCallback("Q", [](kx::PDFScanner&, void* info) {
            auto& r = *static_cast<GlyphImageReading*>(info);
            if (!r.saved.empty()) {
                r.current = r.saved.back();
                r.saved.pop_back();
            }
        });
        t.setCallback("cm", [](kx::PDFScanner& s, void* info) {
            auto& r = *static_cast<GlyphImageReading*>(info);
            double v[6] = {};
            bool read = s.operandCount() >= 6;
            for (int i = 5; read && i >= 0; --i) read = s.popNumber(v[i]) && std::isfinite(v[i]);
            if (read) r.current = kx::concat(kx::AffineTransform{v[0], v[1], v[2], v[3], v[4], v[5]}, r.current);
        });
        t.setCallback("Do", [](kx::PDFScanner& s, void* info) {
            auto& r = *static_cast<GlyphImageReading*>(info);
            std::string name;
            if (!s.popName(name)) return;
            kx::PDFObject image = r.xObjects.dictGet(name);
            if (image.isStream() && image.streamDictionary().dictGet("Subtype").isName("Image"))
                r.images.push_back({image, name, r.current});
        });
        return t;
    }();
    return table;
}

}  // namespace

std::shared_ptr<const std::vector<KXPDFType3Font::GlyphImage>> KXPDFType3Font::imagesOfCode(std::uint32_t code) const {
    if (code > 255) return nullptr;
    if (auto known = images_.find(code); known != images_.end()) return known->second;
    std::shared_ptr<const std::vector<GlyphImage>> found;
    const kx::PDFObject xObjects = resources_.isDictionary() ? resources_.dictGet("XObject") : kx::PDFObject();
    // A Type 3 font names its glyphs by its /Differences.
    auto name = differenceNames_.find(static_cast<int>(code));
    auto entry = name != differenceNames_.end() ? type3_charProcs_.find(name->second) : type3_charProcs_.end();
    const auto* proc = entry != type3_charProcs_.end()
                           ? std::get_if<std::shared_ptr<const KXPDFFontCharProc>>(&entry->second)
                           : nullptr;
    if (xObjects.isDictionary() && proc && *proc) {
        // An image glyph's procedure is a few operators: its advance, where the image stands, Do.
        const kx::PDFObject& procedure = (*proc)->xObjectStream();
        std::string start;
        bool whole = true;
        kx::readStreamData(procedure, [&](std::string_view piece) {
            start.append(piece.substr(0, std::min(piece.size(), kGlyphImageBytes + 1 - start.size())));
            whole = start.size() <= kGlyphImageBytes;
            return whole;
        });
        if (whole) {
            GlyphImageReading reading;
            reading.xObjects = xObjects;
            const kx::PDFContentStream stream = kx::PDFContentStream::forBytes(procedure.session(), std::move(start));
            kx::PDFScanner scanner(stream, glyphImageOperators(), &reading);
            scanner.scan();
            for (KXPDFType3Font::GlyphImage& image : reading.images)
                image.placement = kx::concat(image.placement, fontMatrix_);
            if (!reading.images.empty())
                found = std::make_shared<const std::vector<GlyphImage>>(std::move(reading.images));
        }
    }
    images_.emplace(code, found);
    return found;
}

int KXPDFType3Font::getNextChar(const unsigned char* s, int len, std::uint32_t* code, std::uint32_t* u, int uSize,
                                int* uLen, float* dx, float* dy, float* ox, float* oy) const {
    return KXPDFSimple8BitFont::getNextChar(s, len, code, u, uSize, uLen, dx, dy, ox, oy);
}

bool KXPDFType3Font::initWithDictionary(const kx::PDFObject& dict, const std::string& objectKey) {
    kx::PDFObject matrix = dict.dictGet("FontMatrix");
    double m[4] = {0, 0, 0, 0};
    bool read = matrix.isArray() && matrix.arrayCount() == 6;
    for (size_t i = 0; read && i < 4; ++i) read = kx::detail::fontNumberAt(matrix, i, m[i]) && std::isfinite(m[i]);
    const double unit = read ? std::hypot(m[0], m[1]) : 0;
    const double rise = read ? std::hypot(m[2], m[3]) : 0;
    if (unit > 0 && std::isfinite(unit)) {
        const kx::AffineTransform t{m[0] / unit, m[1] / unit, m[2] / unit, m[3] / unit, 0, 0};
        // A matrix that turns the glyphs into nothing (no height) leaves them upright.
        if (std::isfinite(t.c) && std::isfinite(t.d) && t.a * t.d - t.b * t.c != 0) glyphOrientation_ = t;
    }
    double e = 0, f = 0;
    if (read && kx::detail::fontNumberAt(matrix, 4, e) && kx::detail::fontNumberAt(matrix, 5, f) && std::isfinite(e) &&
        std::isfinite(f))
        fontMatrix_ = {m[0], m[1], m[2], m[3], e, f};
    resources_ = dict.dictGet("Resources");
    if (!KXPDFSimple8BitFont::initWithDictionary(dict, objectKey)) return false;
    // A matrix that mirrors the glyphs is how writers whose glyph procedures draw y-down (their
    // boxes hang below the glyph-space baseline) set them upright: the mirror stands them above the
    // baseline in text space, as the page draws them. Taken as mirroring glyphs drawn y-up, such a
    // font's Korean was written upside down, each glyph a text path of its own, and its lines read
    // after the rest of the page. Where the glyphs' boxes say nothing (d0), the matrix alone says
    // how they stand.
    const kx::AffineTransform& t = glyphOrientation_;
    if (t.a * t.d - t.b * t.c < 0) {
        double low = 0, high = 0;
        if (glyphBoxEdges(low, high) && low + high < 0) glyphOrientation_ = kx::concat({1, 0, 0, -1, 0, 0}, t);
    }
    setGlyphSize(dict, rise);
    return true;
}

void KXPDFType3Font::setGlyphSize(const kx::PDFObject& dict, double rise) {
    // Glyph space is the font's own: most Type 3 fonts draw an em of glyphs as one text space unit,
    // as every other font does, but some draw their glyphs a tenth or a fifth of it, and are shown
    // at ten or five times the size (or the other way round). Set at the font size, such text stood
    // ten times too large in a word processor, its letters pulled together to fit and its word
    // spaces, narrow against that size, read as letters that touch. Where the glyphs' height and
    // their advances both say so (either alone may be any size), the em is the one at which a
    // common face (Helvetica's metrics) advances over the characters of the glyphs as far as the
    // glyphs do, so that the word processor's face spans the text as the glyphs do; for glyphs
    // without text, twice their median advance (a text face's glyphs advance by about half an em).
    // The height is that of the boxes the glyph procedures declare: many writers leave the font's
    // box empty ([0 0 0 0], which says nothing of the glyphs) or give one of another em; only for
    // glyphs that declare none (d0) is the font's box taken.
    if (!(rise > 0) || !std::isfinite(rise)) return;
    std::vector<double> advances;
    for (size_t code = 0; code < 256; ++code)
        if (charWidths_[code] > 0 && std::isfinite(charWidths_[code])) advances.push_back(charWidths_[code]);
    if (advances.empty()) return;
    const auto middle = advances.begin() + static_cast<std::ptrdiff_t>(advances.size() / 2);
    std::nth_element(advances.begin(), middle, advances.end());
    const double advance = *middle;
    const bool small = advance < 0.25;
    const bool large = advance > 1;
    // Ordinary advances end it here, before any glyph procedure is read.
    if (!small && !large) return;
    double height = glyphBoxHeight() * rise;
    if (!(height > 0)) {
        kx::PDFObject box = dict.dictGet("FontBBox");
        double lly = 0, ury = 0;
        if (box.isArray() && box.arrayCount() == 4 && kx::detail::fontNumberAt(box, 1, lly) &&
            kx::detail::fontNumberAt(box, 3, ury))
            height = std::fabs(ury - lly) * rise;
    }
    if (!std::isfinite(height) || !(height > 0)) return;
    if (!((small && height < 0.5) || (large && height > 2))) return;
    glyphSize_ = 2 * advance;
    const BuiltinFont* common = BuiltinFontManager::sharedManager().findBuildinFont("Helvetica");
    const BuiltinFontWidths* widths = common ? common->fontWidths() : nullptr;
    double glyphs = 0, face = 0;
    for (int code = 0; widths && code < 256; ++code) {
        const auto byte = static_cast<unsigned char>(code);
        std::uint32_t c = 0, u[16] = {};
        int uLen = 0;
        float dx = 0, dy = 0, ox = 0, oy = 0;
        getNextChar(&byte, 1, &c, u, 16, &uLen, &dx, &dy, &ox, &oy);
        std::uint16_t width = 0;
        if (uLen != 1 || u[0] > 0xFFFF || !(charWidths_[byte] > 0) ||
            !widths->getCharacter(static_cast<std::uint16_t>(u[0]), &width) || width == 0)
            continue;
        glyphs += charWidths_[byte];
        face += width * 0.001;
    }
    if (face > 0 && std::isfinite(glyphs / face)) glyphSize_ = glyphs / face;
}

double KXPDFType3Font::widthOfSpace() const {
    // Half an em is a blank wider than a few letters of glyphs a fifth of an em tall: at 58 points it
    // took 29, and a sheet read the columns of a statement, 6 to 30 points apart, as one cell.
    const double w = charWidths_[32];
    if (w > 0 && w < 1) return w;
    return KXPDFSimple8BitFont::widthOfSpace() * glyphSize_;
}

double KXPDFType3Font::glyphBoxHeight() const {
    double low = 0, high = 0;
    return glyphBoxEdges(low, high) ? high - low : 0;
}

bool KXPDFType3Font::glyphBoxEdges(double& low, double& high) const {
    GlyphBoxEdges edges;
    size_t read = 0;
    for (const auto& [name, entry] : type3_charProcs_) {
        const auto* proc = std::get_if<std::shared_ptr<const KXPDFFontCharProc>>(&entry);
        if (!proc || !*proc) continue;
        if (++read > kMaxGlyphBoxes) break;
        const kx::PDFObject& procedure = (*proc)->xObjectStream();
        std::string start;
        kx::readStreamData(procedure, [&](std::string_view piece) {
            start.append(piece.substr(0, kGlyphBoxBytes - start.size()));
            return start.size() < kGlyphBoxBytes;
        });
        const kx::PDFContentStream stream = kx::PDFContentStream::forBytes(procedure.session(), std::move(start));
        kx::PDFScanner scanner(stream, glyphBoxOperators(), &edges);
        scanner.scan();
    }
    low = edges.low;
    high = edges.high;
    return edges.any;
}

double KXPDFType3Font::widthScale(const kx::PDFObject& dict) const {
    // Widths are glyph-space units; the font matrix takes them to text space. The usual matrix
    // scales by 0.001, as for every other font; TeX bitmap fonts and others use their own.
    kx::PDFObject matrix = dict.dictGet("FontMatrix");
    double a = 0;
    if (matrix.isArray() && matrix.arrayCount() == 6 && kx::detail::fontNumberAt(matrix, 0, a) && std::isfinite(a) &&
        a != 0)
        return std::fabs(a);
    return 0.001;
}
