// Text objects, text state and text showing: each shown string is decoded through the current
// font one character code at a time; every code that maps to text is reported with its
// displacement before the text matrix advances past it.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/KXPDFFont.h"
#include "fonts/KXPDFFontCollection.h"
#include "fonts/KXPDFType3Font.h"
#include "pdf/interpreter/KXPDFConentParser.h"
#include "pdf/interpreter/KXPDFConentParserDelegate.h"
#include "pdf/interpreter/KXPDFConentParser_p.h"
#include "pdf/color/KXPDFColorSpace.h"
#include "pdf/state/KXPDFRenderState.h"
#include "platform/Bidi.h"
#include "platform/Path.h"
#include "platform/TextBreaks.h"
#include "platform/Unicode.h"

namespace kx::detail {

namespace {

// The characters whose glyphs are looked at for a piece of a rule or a leader a map may have read
// as them: the signs of ASCII and Latin-1 and the private-use ones (where such a glyph takes a
// sign's place in a typewriter face), not those drawn as a line or as dots themselves (a dash, the
// low line, the macron, the equals sign, the full stop, the colon, the middle dot). Letters,
// figures and blanks are read as the map says.
bool mayReadARulePiece(std::uint32_t c) {
    const bool sign = (c > 0x20 && c < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') &&
                       !(c >= 'a' && c <= 'z')) ||
                      (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0xE000 && c <= 0xF8FF);
    return sign && c != '-' && c != '_' && c != '=' && c != '.' && c != ':' && c != 0xAD && c != 0xAF && c != 0xB7;
}

// The white space that takes word spacing (U+2005 to U+2008 are not among it).
bool isWhiteSpaceUnit(std::uint16_t u) {
    switch (u) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0020: case 0x0085: case 0x00A0:
    case 0x1680: case 0x180E: case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2009:
    case 0x200A: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return false;
    }
}

// Two multi-unit mappings that stand for one character: hyphen-minus, soft hyphen and hyphen become
// the hyphen; tab, carriage return, space and no-break space become the space.
void foldUnits(std::uint32_t* u, int& count) {
    static const std::uint32_t kHyphens[] = {0x002D, 0x00AD, 0x2010};
    static const std::uint32_t kSpaces[] = {0x0009, 0x000D, 0x0020, 0x00A0};
    if (count == 3 && std::equal(u, u + 3, kHyphens)) {
        u[0] = 0x2010;
        count = 1;
    } else if (count == 4 && std::equal(u, u + 4, kSpaces)) {
        u[0] = 0x0020;
        count = 1;
    }
}

// A Latin ligature (ff, fi, fl, ffi, ffl) is reported as its letters, the text a reader searches,
// copies and spell-checks; the font's ligature table gives them. The letters æ and œ, which the
// table also lists, are letters of their own and stay as they are.
void expandLigature(const KXPDFFont& font, std::uint32_t* u, int& count, int capacity) {
    if (count != 1 || u[0] < 0xFB00 || u[0] > 0xFB4F) return;
    const auto& ligatures = font.ligatures();
    auto it = ligatures.find(std::to_string(u[0]));
    if (it == ligatures.end() || static_cast<int>(it->second.size()) > capacity) return;
    count = 0;
    for (char letter : it->second) u[count++] = static_cast<unsigned char>(letter);
}

// The text of the decoded values. Values beyond Unicode are skipped, as is U+0000 (which would end
// the text); a high and a low surrogate next to each other make one character, and a surrogate
// without its partner becomes U+FFFD, so the text is always well formed.
std::u16string textOfUnits(const std::uint32_t* u, int count) {
    std::u16string units;
    for (int i = 0; i < count; ++i) {
        if (u[i] == 0 || u[i] > 0x10FFFF) continue;
        if (u[i] < 0x10000) units.push_back(static_cast<char16_t>(u[i]));
        else kx::appendUtf16(units, u[i]);
    }
    std::u16string text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size();) kx::appendUtf16(text, kx::nextCodePoint(units, i));
    return text;
}

// One step of a text-showing operator: a decoded code with its text (empty for a code that maps to
// none) and its displacement as reported, then the move of the text position after it; an
// adjustment of a TJ array is a move alone. `origin` is where the text position stands in the
// glyph, in text space: a glyph of vertical writing hangs below and astride the position (by the
// font's origin offset), a horizontal one stands on it (0, 0). `setBack` is how far the
// adjustments of its TJ array after the glyph before it moved the position back (0 when they
// moved it on), in text space. `glyph` is the outline of a glyph that has no text, for a receiver
// that draws such glyphs (in text space for a font size of 1); none for every other step.
struct ShownStep {
    std::u16string text;
    kx::Size offset;
    kx::Size move;
    kx::Size origin = {};
    double setBack = 0;
    std::shared_ptr<const kx::Path> glyph = {};  // the outline of a glyph that has no text
    // The images a Type 3 glyph that has no text paints (its procedure's), for such a receiver.
    std::shared_ptr<const std::vector<KXPDFType3Font::GlyphImage>> images = {};
    bool shown = false;  // a shown code (with text or without), not an adjustment of a TJ array
    // A piece TeX sets over the sign beside it (the slash of "≠"), for a code without text.
    KXPDFFont::OverlaySign overlay = KXPDFFont::OverlaySign::None;
};

// Where the steps of a text-showing operator go on: the element of its array (0 for a single
// string) and the byte within it.
struct StepCursor {
    size_t element = 0, byte = 0;
};

// Decodes a shown string one code at a time from byte `start` and hands each step to `take`, which
// returns whether to go on; returns whether every step was taken. Before each step is handed on,
// `after` (if any) is set to where the steps go on after it, in element `element`.
template <class Take>
bool forEachStep(KXPDFConentParser& p, const std::string& bytes, Take& take, size_t start = 0,
                 StepCursor* after = nullptr, size_t element = 0) {
    // The font stays alive for the whole string, whatever the receiver of a report does.
    std::shared_ptr<KXPDFFont> font = p.currentRenderingState().font();
    if (!font || start >= bytes.size()) return true;
    const bool drawsTextless = p.delegate() && p.delegate()->drawsGlyphsWithoutText();
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
    int left = static_cast<int>(bytes.size() - start);
    while (left > 0) {
        std::uint32_t code = 0;
        std::uint32_t u[16] = {};
        int uLen = 0;
        float dx = 0, dy = 0, ox = 0, oy = 0;
        int used = font->getNextChar(s, left, &code, u, 16, &uLen, &dx, &dy, &ox, &oy);
        used = std::clamp(used, 1, left);
        uLen = std::clamp(uLen, 0, 16);
        foldUnits(u, uLen);
        expandLigature(*font, u, uLen, 16);

        KXPDFRenderState& st = p.currentRenderingState();
        const double fontSize = st.fontSize();
        const bool vertical = font->isVerticalWriting();
        // A glyph that draws a piece of a rule or a leader is drawn, not read: the form writer's
        // typewriter face whose map reads its rule and leader glyphs as '}' and '~' put rows of
        // brackets and tildes where the page shows lines and dots.
        std::shared_ptr<const kx::Path> rulePiece =
            uLen == 1 && !vertical && mayReadARulePiece(u[0]) ? font->rulePieceOfCode(code, dx) : nullptr;
        dx = static_cast<float>(dx * fontSize);
        dy = static_cast<float>(dy * fontSize);
        const kx::Size offset{dx, dy};
        // In vertical writing the spacing moves the position along the vertical, unscaled: put on
        // the horizontal advance, it would push each glyph sideways off the line's column and
        // leave the glyphs an em apart whatever spacing was set.
        float& advance = vertical ? dy : dx;
        // Word spacing goes to a blank shown by a one-byte code. A composite font's codes of two or
        // more bytes never take it, whatever they map to: a writer that justifies a line with Tw
        // in such a font has its blanks drawn at their own width, and adding the spacing pushed the
        // words after them over the next words placed on the line.
        const bool blank = uLen == 1 && isWhiteSpaceUnit(static_cast<std::uint16_t>(u[0] & 0xFFFF));
        if (blank) {
            u[0] = 0x0020;
            if (used == 1) advance = static_cast<float>(advance + st.wordSpacing());
        }
        std::u16string text;
        if (uLen >= 1) {
            text = textOfUnits(u, uLen);
            advance = static_cast<float>(advance + st.characterSpacing());
            if (rulePiece) text.clear();
        }
        if (!vertical) dx = static_cast<float>(dx * st.horizontalScaling());
        // The glyph of vertical writing is drawn with its own (horizontal) origin that far left of
        // and below the text position. Reported at the position itself, its box stood a row too
        // high, across the line above it, and joined that line over the glyph drawn there.
        const kx::Size origin = vertical ? kx::Size{ox * fontSize * st.horizontalScaling(), oy * fontSize} : kx::Size{};
        if (after) *after = {element, bytes.size() - static_cast<size_t>(left - used)};
        ShownStep step{std::move(text), offset, {dx, dy}, origin};
        step.shown = true;
        if (step.text.empty() && !vertical) step.overlay = font->overlaySignOfCode(code);
        // A glyph whose text no map gives is still drawn on the page: a receiver that draws such
        // glyphs gets its outline, so that it shows what cannot be read.
        if (drawsTextless && rulePiece) {
            step.glyph = std::move(rulePiece);
        } else if (std::shared_ptr<const kx::Path> ink = drawsTextless && blank ? font->inkOfBlankCode(code) : nullptr) {
            // A glyph read as a blank that draws ink is drawn as it stands, not read: a form's
            // check boxes, whose map reads them as no-break spaces, were left out as blanks and
            // their marks stood without them.
            step.glyph = std::move(ink);
            step.text.clear();
        } else if (drawsTextless && step.text.empty()) {
            if (std::optional<kx::Path> outline = font->glyphOutlineOfCode(code); outline && !outline->isEmpty())
                step.glyph = std::make_shared<const kx::Path>(std::move(*outline));
            else if (const auto* type3 = dynamic_cast<const KXPDFType3Font*>(font.get()))
                step.images = type3->imagesOfCode(code);
        }
        if (!take(std::move(step))) return false;
        s += used;
        left -= used;
    }
    return true;
}

bool holdsRightToLeftText(std::u16string_view text) {
    for (size_t i = 0; i < text.size();)
        if (kx::isRightToLeftCharacter(kx::nextCodePoint(text, i))) return true;
    return false;
}

// Whether the text is blanks only (spaces, no-break spaces, tabs): nothing that is read.
bool isBlanksOnly(std::u16string_view text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size();)
        if (!kx::isWhitespaceOrNewline(kx::nextCodePoint(text, i))) return false;
    return true;
}

bool isMarksOnly(std::u16string_view text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size();)
        if (!kx::isCombiningMark(kx::nextCodePoint(text, i))) return false;
    return true;
}

// Held text is reported once this many steps (and operators) are held, whatever follows.
constexpr size_t kMostHeldSteps = 4096;

// An operator that shows more bytes of strings than this is not decoded whole into steps before it
// is shown: a string of megabytes would be held as a step for each of its codes.
constexpr size_t kMostBytesDecodedAtOnce = 64 * 1024;

}  // namespace

}  // namespace kx::detail

// One text-showing operator held back: the state it was shown in (the text position at its
// start) and its steps.
struct KXPDFConentParser::HeldText {
    struct Operator {
        KXPDFRenderState state;
        std::uint64_t beginTextIndex = 0, showTextIndex = 0;
        std::vector<kx::detail::ShownStep> steps;
        // How far its glyphs move along the line after they are put in reading order, in text
        // space: a piece of a long right-to-left operator takes its place in the whole operator.
        double pieceShift = 0;
        bool piece = false;  // a piece of a long operator, placed by its whole line
    };
    std::vector<Operator> operators;
    size_t steps = 0;
    // An operator whose last glyph is a piece set over a sign the next operator shows (the slash
    // of "≠" before its "="), held until that operator comes.
    std::optional<Operator> overlaid;
};

KXPDFConentParser::HeldText& KXPDFConentParser::heldText() {
    if (!heldText_) heldText_ = {new HeldText, [](HeldText* held) { delete held; }};
    return *heldText_;
}

bool KXPDFConentParser::holdsText() const {
    return heldText_ && (!heldText_->operators.empty() || heldText_->overlaid.has_value());
}

namespace kx::detail {

namespace {

// A glyph of the held text placed on its line: `along` is where it starts along its line's
// direction and `extent` how far it reaches, in page units; `across` is where its baseline lies.
struct PlacedGlyph {
    size_t op, step;
    double u;        // its place along its operator's text line, in text space
    double scale;    // page units of one unit of text space along the line
    kx::Point direction;
    double along, extent, across, em;
    bool movable;
    double shift = 0;      // how far it moves along its line, in page units
    bool onPrevious = false;  // a mark reported with the glyph before it in reading order
    bool readRightToLeft = false;  // read right to left: a bracket drawn "(" reads ")"
    bool ofPiece = false;          // of a piece of a long operator, placed by its whole line
};

// Mirrors the clusters of one stretch of glyphs (left to right along their line) as the reading
// order asks: from the highest embedding level down to the lowest odd one, every run of clusters
// at that level or higher is mirrored within its own extent, which reverses its order and keeps
// its gaps. A mark stays with the glyph before it. Returns the stretch's glyphs in reading order.
std::vector<size_t> mirrorForReadingOrder(const std::vector<size_t>& stretch, std::vector<PlacedGlyph>& glyphs,
                                          const std::vector<const std::u16string*>& texts) {
    struct Cluster {
        size_t first, end;  // positions in `stretch`
        double lo, hi;
        std::uint8_t level = 0;
        double shift = 0;
    };
    std::u16string visual;
    std::vector<size_t> unitStart;
    std::vector<Cluster> clusters;
    size_t rightToLeft = 0, leftToRight = 0;
    for (size_t k = 0; k < stretch.size(); ++k) {
        const PlacedGlyph& g = glyphs[stretch[k]];
        const std::u16string& text = *texts[stretch[k]];
        unitStart.push_back(visual.size());
        visual += text;
        if (isMarksOnly(text) && !clusters.empty()) {
            clusters.back().end = k + 1;
            clusters.back().hi = std::max(clusters.back().hi, g.along + g.extent);
        } else {
            clusters.push_back({k, k + 1, g.along, g.along + g.extent});
        }
        for (size_t i = 0; i < text.size();) {
            const char32_t c = kx::nextCodePoint(text, i);
            if (kx::isRightToLeftCharacter(c)) ++rightToLeft;
            else if (c < 0x80 && std::isalpha(static_cast<int>(c)) != 0) ++leftToRight;
        }
    }
    const std::vector<std::uint8_t> levels = kx::levelsOfVisualText(visual, rightToLeft >= leftToRight);
    std::vector<size_t> order(clusters.size());
    int highest = 0, lowestOdd = 256;
    for (size_t c = 0; c < clusters.size(); ++c) {
        order[c] = c;
        clusters[c].level = levels.size() == visual.size() ? levels[unitStart[clusters[c].first]] : 0;
        highest = std::max<int>(highest, clusters[c].level);
        if (clusters[c].level % 2 == 1) lowestOdd = std::min<int>(lowestOdd, clusters[c].level);
    }
    for (int level = highest; level >= lowestOdd; --level) {
        for (size_t a = 0; a < order.size();) {
            if (clusters[order[a]].level < level) {
                ++a;
                continue;
            }
            size_t b = a;
            double lo = clusters[order[a]].lo, hi = clusters[order[a]].hi;
            for (; b < order.size() && clusters[order[b]].level >= level; ++b) {
                lo = std::min(lo, clusters[order[b]].lo);
                hi = std::max(hi, clusters[order[b]].hi);
            }
            for (size_t k = a; k < b; ++k) {
                Cluster& c = clusters[order[k]];
                const double move = (lo + hi - c.hi) - c.lo;
                c.lo += move;
                c.hi += move;
                c.shift += move;
            }
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(a), order.begin() + static_cast<std::ptrdiff_t>(b));
            a = b;
        }
    }
    std::vector<size_t> read;
    for (size_t c : order)
        for (size_t k = clusters[c].first; k < clusters[c].end; ++k) {
            glyphs[stretch[k]].shift = clusters[c].shift;
            glyphs[stretch[k]].onPrevious = k > clusters[c].first;
            glyphs[stretch[k]].readRightToLeft = clusters[c].level % 2 == 1;
            read.push_back(stretch[k]);
        }
    return read;
}

// The held glyphs in the order they are to be reported: stretch by stretch (the glyphs of one
// line that follow each other with gaps of no more than a font size), in the order the stretches
// began to be shown; a stretch with right-to-left text in its reading order, any other as shown.
std::vector<size_t> reportingOrder(std::vector<PlacedGlyph>& glyphs, const std::vector<const std::u16string*>& texts) {
    struct Line {
        double across, em;
        std::vector<size_t> glyphs;
    };
    std::vector<Line> lines;
    std::vector<std::pair<size_t, std::vector<size_t>>> stretches;  // first glyph shown, its glyphs
    // Lines: glyphs of one direction whose baselines lie within a quarter of their size.
    std::vector<size_t> byLine;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].movable) byLine.push_back(i);
        else stretches.push_back({i, {i}});
    }
    auto directionKey = [&](size_t i) {
        return std::pair(std::lround(glyphs[i].direction.x * 1000), std::lround(glyphs[i].direction.y * 1000));
    };
    std::stable_sort(byLine.begin(), byLine.end(), [&](size_t a, size_t b) {
        return directionKey(a) != directionKey(b) ? directionKey(a) < directionKey(b) : glyphs[a].across < glyphs[b].across;
    });
    for (size_t i : byLine) {
        const PlacedGlyph& g = glyphs[i];
        if (lines.empty() || directionKey(lines.back().glyphs.front()) != directionKey(i) ||
            g.across - lines.back().across >= 0.25 * std::max(lines.back().em, g.em))
            lines.push_back(Line{g.across, g.em, {}});
        lines.back().glyphs.push_back(i);
    }
    for (Line& line : lines) {
        std::stable_sort(line.glyphs.begin(), line.glyphs.end(),
                         [&](size_t a, size_t b) { return glyphs[a].along < glyphs[b].along; });
        for (size_t a = 0; a < line.glyphs.size();) {
            double reach = glyphs[line.glyphs[a]].along + glyphs[line.glyphs[a]].extent;
            size_t b = a + 1;
            for (; b < line.glyphs.size(); ++b) {
                const PlacedGlyph& next = glyphs[line.glyphs[b]];
                if (next.along - reach > std::max(next.em, glyphs[line.glyphs[b - 1]].em)) break;
                reach = std::max(reach, next.along + next.extent);
            }
            std::vector<size_t> stretch(line.glyphs.begin() + static_cast<std::ptrdiff_t>(a),
                                        line.glyphs.begin() + static_cast<std::ptrdiff_t>(b));
            const bool rightToLeft = std::any_of(stretch.begin(), stretch.end(),
                                                 [&](size_t i) { return holdsRightToLeftText(*texts[i]); });
            if (rightToLeft) {
                // Blanks at either end of the stretch pad it (a label in a table, padded out to
                // its column with blanks): they keep their places, and the words are put in
                // reading order within their own extent. Mirrored with them, the words moved over
                // by the width of the padding, a label padded at its right onto its cell's rule.
                // (A piece of a long line ends at a blank inside the line: it is mirrored whole.)
                size_t first = 0, end = stretch.size();
                const bool piece =
                    std::any_of(stretch.begin(), stretch.end(), [&](size_t i) { return glyphs[i].ofPiece; });
                while (!piece && first < end && isBlanksOnly(*texts[stretch[first]])) ++first;
                while (!piece && end > first && isBlanksOnly(*texts[stretch[end - 1]])) --end;
                const std::vector<size_t> words = mirrorForReadingOrder(
                    std::vector<size_t>(stretch.begin() + static_cast<std::ptrdiff_t>(first),
                                        stretch.begin() + static_cast<std::ptrdiff_t>(end)),
                    glyphs, texts);
                // They are read as the words are, from the right: the padding at the right first.
                const auto right = static_cast<std::ptrdiff_t>(stretch.size() - end);
                std::vector<size_t> read(stretch.rbegin(), stretch.rbegin() + right);
                read.insert(read.end(), words.begin(), words.end());
                read.insert(read.end(), stretch.rend() - static_cast<std::ptrdiff_t>(first), stretch.rend());
                stretch = std::move(read);
            } else {
                std::sort(stretch.begin(), stretch.end());
            }
            const size_t first = *std::min_element(stretch.begin(), stretch.end());
            stretches.push_back({first, std::move(stretch)});
            a = b;
        }
    }
    std::stable_sort(stretches.begin(), stretches.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<size_t> order;
    order.reserve(glyphs.size());
    for (const auto& stretch : stretches) order.insert(order.end(), stretch.second.begin(), stretch.second.end());
    return order;
}

// The glyphs without text of a stretch of steps, gathered in page space as they are shown and
// reported as one painted path: the glyphs of one run of text are one shape, painted as the text
// rendering mode paints text (filled, stroked or both; invisible and clipping-only text paints
// nothing), by the nonzero rule of glyph outlines.
class TextlessGlyphs {
public:
    // Adds the step's glyph at the text position of the top state.
    void add(const KXPDFRenderState& st, const ShownStep& step) {
        if (!step.glyph) return;
        const double size = st.fontSize();
        // The glyph hangs from the text position by its origin in vertical writing; it stands on
        // the position, raised by the text rise, in horizontal writing.
        const kx::AffineTransform toText{size * st.horizontalScaling(), 0, 0, size, -step.origin.width,
                                         st.textRise() - step.origin.height};
        path_.addPath(step.glyph->transformed(kx::concat(kx::concat(toText, st.textMatrix()), st.ctm())));
    }

    void report(KXPDFConentParser& p) {
        if (path_.isEmpty()) return;
        kx::Path path = std::move(path_);
        path_ = {};
        KXPDFConentParserDelegate* delegate = p.delegate();
        KXPDFRenderState& st = p.currentRenderingState();
        const int mode = st.textRenderMode();
        const bool fill = mode == 0 || mode == 2 || mode == 4 || mode == 6;
        const bool stroke = mode == 1 || mode == 2 || mode == 5 || mode == 6;
        if (!delegate || !(fill || stroke)) return;
        if (!(fill && st.currentFillAlpha() >= KXPDFConentParser::kLeastShownAlpha) &&
            !(stroke && st.currentStrokeAlpha() >= KXPDFConentParser::kLeastShownAlpha))
            return;
        // The receiver reads the path and its fill rule from the state, as it does for any painted
        // path; both are put back after.
        const kx::Path current = st.cgPath();
        const bool evenOdd = st.usesEvenOddFillRule();
        st.setCgPath(path);
        st.setUsesEvenOddFillRule(false);
        const bool strokePattern =
            stroke && st.strokeColorSpace() && st.strokeColorSpace()->getMode() == KXPDFColorSpace::ModePattern;
        const bool fillPattern =
            fill && st.fillColorSpace() && st.fillColorSpace()->getMode() == KXPDFColorSpace::ModePattern;
        if (strokePattern || fillPattern)
            delegate->didScanPatternPath(p, path, strokePattern, fillPattern);
        else
            delegate->didScanPath(p, path, stroke, fill);
        KXPDFRenderState& top = p.currentRenderingState();
        top.setCgPath(current);
        top.setUsesEvenOddFillRule(evenOdd);
    }

private:
    kx::Path path_;
};

// Paints the images of a step's Type 3 glyph (a flag, an emoji drawn as a picture) where the glyph
// stands, with the text position of the top state at it. Glyphs drawn in invisible or clipping text
// paint nothing.
void reportGlyphImages(KXPDFConentParser& p, const ShownStep& step) {
    if (!step.images) return;
    const KXPDFRenderState& st = p.currentRenderingState();
    const int mode = st.textRenderMode();
    if (mode == 3 || mode == 7) return;
    const double size = st.fontSize();
    const kx::AffineTransform toText{size * st.horizontalScaling(), 0, 0, size, 0, st.textRise()};
    const kx::AffineTransform glyphToPage = kx::concat(kx::concat(toText, st.textMatrix()), st.ctm());
    for (const KXPDFType3Font::GlyphImage& image : *step.images)
        paintImageXObject(p, image.stream, image.name, kx::concat(image.placement, glyphToPage));
}

// Reports one decoded glyph with the text position at it, then moves the position past it.
void reportStep(KXPDFConentParser& p, const ShownStep& step) {
    KXPDFRenderState& st = p.currentRenderingState();
    if (!step.text.empty()) {
        if (KXPDFConentParserDelegate* delegate = p.delegate()) {
            // A glyph that hangs from the text position is reported where it is drawn: the text
            // position is its own origin while it is reported.
            const bool hangs = step.origin.width != 0 || step.origin.height != 0;
            const kx::AffineTransform position = st.textMatrix();
            if (hangs) st.setTextMatrix(position.translated(-step.origin.width, -step.origin.height));
            p.setTextSetBackByAdjustment(step.setBack);
            delegate->didScanText(p, step.text, step.offset);
            p.setTextSetBackByAdjustment(0);
            if (hangs) p.currentRenderingState().setTextMatrix(position);
        }
    }
    p.currentRenderingState().translateTextPosition(step.move);
}

// Reports the decoded glyphs of one text-showing operator at once, each with the text position at
// its glyph, and leaves the text position after the last step. The glyphs without text that follow
// each other are reported as one path, where the text after them begins (or at the end).
void reportNow(KXPDFConentParser& p, const std::vector<ShownStep>& steps) {
    TextlessGlyphs textless;
    for (const ShownStep& step : steps) {
        if (!step.text.empty()) textless.report(p);
        textless.add(p.currentRenderingState(), step);
        reportGlyphImages(p, step);
        reportStep(p, step);
    }
    textless.report(p);
}

// Inside a marked-content sequence with replacement text, the glyphs stand for that text: the
// first glyph shown in it reports the text, in its font and place, and the others report none
// (text extractors read such a sequence so). A code that maps to no text of its own takes the
// replacement all the same when it comes first.
//
// The text is reported as wide as the glyphs of the operator it stands for reach, from the first
// to the end of the last, with the spacing and adjustments between them: reported as wide as its
// first glyph, a word of small capitals came apart into its first letter and the rest, across the
// gap of the glyphs that report nothing.
void replaceSpanText(KXPDFConentParser& p, std::vector<ShownStep>& steps) {
    KXPDFConentParser::ReplacementText* replacement = p.replacementText();
    if (!replacement) return;
    const double scaling = p.currentRenderingState().horizontalScaling();
    ShownStep* first = nullptr;
    kx::Size reach, moved;  // `moved`: how far the steps from the first glyph on moved, unscaled
    for (ShownStep& step : steps) {
        // A glyph the words stand for is read as them, not drawn: drawn as well, a ligature
        // without text of its own (an "ft" mapped to a private-use character) stood beside the
        // "ft" its span gives and parted the word.
        if (!replacement->text.empty()) step.glyph.reset();
        if (step.shown) {
            if (first) reach = {moved.width + step.offset.width, moved.height + step.offset.height};
            if (step.images && step.text.empty()) {
                // A glyph that paints a picture (a flag) is drawn as it, as the page shows it: the
                // words it stands for, set in a face that has them or not, would stand beside it
                // twice or as empty boxes.
            } else if (replacement->reported) {
                step.text.clear();
            } else {
                step.text = replacement->text;
                replacement->reported = true;
                first = &step;
                reach = step.offset;
            }
        }
        if (first) moved = {moved.width + (scaling != 0 ? step.move.width / scaling : 0.0), moved.height + step.move.height};
    }
    if (first && std::isfinite(reach.width) && std::isfinite(reach.height)) first->offset = reach;
}

// The signs Unicode composes of a sign and the combining long solidus overlay U+0338 set over it
// (its canonical compositions: "=" and U+0338 are "≠"), by sign.
struct NegatedSign {
    char16_t sign, negated;
};
constexpr NegatedSign kNegatedSigns[] = {
    {0x003C, 0x226E}, {0x003D, 0x2260}, {0x003E, 0x226F}, {0x2190, 0x219A}, {0x2192, 0x219B}, {0x2194, 0x21AE},
    {0x21D0, 0x21CD}, {0x21D2, 0x21CF}, {0x21D4, 0x21CE}, {0x2203, 0x2204}, {0x2208, 0x2209}, {0x220B, 0x220C},
    {0x2223, 0x2224}, {0x2225, 0x2226}, {0x223C, 0x2241}, {0x2243, 0x2244}, {0x2245, 0x2247}, {0x2248, 0x2249},
    {0x224D, 0x226D}, {0x2261, 0x2262}, {0x2264, 0x2270}, {0x2265, 0x2271}, {0x2272, 0x2274}, {0x2273, 0x2275},
    {0x2276, 0x2278}, {0x2277, 0x2279}, {0x227A, 0x2280}, {0x227B, 0x2281}, {0x227C, 0x22E0}, {0x227D, 0x22E1},
    {0x2282, 0x2284}, {0x2283, 0x2285}, {0x2286, 0x2288}, {0x2287, 0x2289}, {0x2291, 0x22E2}, {0x2292, 0x22E3},
    {0x22A2, 0x22AC}, {0x22A8, 0x22AD}, {0x22A9, 0x22AE}, {0x22AB, 0x22AF}, {0x22B2, 0x22EA}, {0x22B3, 0x22EB},
    {0x22B4, 0x22EC}, {0x22B5, 0x22ED}, {0x2ADD, 0x2ADC},
};

// The sign a piece TeX sets over another makes with it (`text`, the text of one glyph): a negation
// slash over a relation is the negated relation as Unicode composes it, else the relation followed
// by the combining long solidus overlay; the bar of "↦" before an arrow is the arrow from a bar.
// Empty where they make no sign: the piece stays a glyph of its own, drawn as the page draws it.
std::u16string overlaidSign(KXPDFFont::OverlaySign piece, std::u16string_view text) {
    size_t end = 0;
    const char32_t c = text.empty() ? 0 : kx::nextCodePoint(text, end);
    if (c == 0 || end != text.size()) return {};
    if (piece == KXPDFFont::OverlaySign::Negation) {
        const NegatedSign* last = std::end(kNegatedSigns);
        const NegatedSign* it = std::lower_bound(std::begin(kNegatedSigns), last, c,
                                                 [](const NegatedSign& e, char32_t sign) { return e.sign < sign; });
        if (it != last && it->sign == c) return std::u16string(1, it->negated);
        // Arrows, operators and the signs of the supplements of mathematics, and the ASCII ones.
        const bool sign = c == U'~' || c == U'|' || (c >= 0x2190 && c <= 0x22FF) || (c >= 0x27C0 && c <= 0x27FF) ||
                          (c >= 0x2900 && c <= 0x2AFF);
        return sign ? std::u16string(text) + u'\u0338' : std::u16string();
    }
    if (piece == KXPDFFont::OverlaySign::MapsTo) {
        switch (c) {
        case 0x2192: return u"\u21A6";  // → is ↦
        case 0x27F6: return u"\u27FC";  // ⟶ is ⟼
        case 0x21D2: return u"\u2907";  // ⇒ is ⤇
        default: break;
        }
    }
    return {};
}

// How near a piece stands to the start of the sign it is set over, at most: TeX sets both at one
// place; a fifth of an em leaves room for a writer that rounds.
constexpr double kOverlayReach = 0.2;

// Where each step of an operator starts along its line, in text space from the operator's start.
std::vector<double> stepStarts(const std::vector<ShownStep>& steps) {
    std::vector<double> at(steps.size());
    double u = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        at[k] = u;
        u += steps[k].move.width;
    }
    return at;
}

// Reads each piece of an operator that stands on a sign of the same operator with that sign: the
// glyph shown next, else the one shown before it, where it starts at the piece's place. The sign
// takes the text both make; the piece's glyph is not drawn.
void joinOverlaidSigns(std::vector<ShownStep>& steps, double em) {
    const std::vector<double> at = stepStarts(steps);
    auto shownBeside = [&](size_t k, bool after) -> ShownStep* {
        for (size_t j = k; after ? ++j < steps.size() : j-- > 0;)
            if (steps[j].shown) return std::fabs(at[j] - at[k]) <= kOverlayReach * em ? &steps[j] : nullptr;
        return nullptr;
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        ShownStep& piece = steps[k];
        if (piece.overlay == KXPDFFont::OverlaySign::None || !piece.text.empty()) continue;
        for (const bool after : {true, false}) {
            ShownStep* sign = shownBeside(k, after);
            std::u16string joined = sign ? overlaidSign(piece.overlay, sign->text) : std::u16string();
            if (joined.empty()) continue;
            sign->text = std::move(joined);
            piece.glyph.reset();
            piece.overlay = KXPDFFont::OverlaySign::None;
            break;
        }
    }
}

// The last shown step of an operator, when it is a piece set over a sign that no glyph of the
// operator stands for: the sign comes with the next operator (TeX shows "≠" as its slash in the
// symbol font, then "=" in the roman font).
std::optional<size_t> trailingPiece(const std::vector<ShownStep>& steps) {
    for (size_t k = steps.size(); k-- > 0;) {
        if (!steps[k].shown) continue;
        if (steps[k].overlay != KXPDFFont::OverlaySign::None && steps[k].text.empty()) return k;
        return std::nullopt;
    }
    return std::nullopt;
}

// Reports an operator held back with the state it was shown in, and puts the state back after.
void reportHeldOperator(KXPDFConentParser& p, const KXPDFConentParser::HeldText::Operator& op) {
    KXPDFRenderState& top = p.currentRenderingState();
    const KXPDFRenderState now = top;
    const std::uint64_t beginText = p.scanOperatorIndex_BegainText(), showText = p.scanOperatorIndex_ShowText();
    top = op.state;
    p.setScanOperatorIndex_BegainText(op.beginTextIndex);
    p.setScanOperatorIndex_ShowText(op.showTextIndex);
    reportNow(p, op.steps);
    p.currentRenderingState() = now;
    p.setScanOperatorIndex_BegainText(beginText);
    p.setScanOperatorIndex_ShowText(showText);
}

// The operator held back for the piece it ends with meets the steps of the next one: the first
// glyph they show takes the sign both make where it starts at the piece's place on the page.
// The held operator is reported either way, before them.
void joinHeldPiece(KXPDFConentParser& p, std::vector<ShownStep>& steps) {
    if (!p.holdsText() || !p.heldText().overlaid) return;
    KXPDFConentParser::HeldText::Operator op = std::move(*p.heldText().overlaid);
    p.heldText().overlaid.reset();
    const std::optional<size_t> k = trailingPiece(op.steps);
    const auto first = std::find_if(steps.begin(), steps.end(), [](const ShownStep& step) { return step.shown; });
    if (k && first != steps.end()) {
        auto placeOf = [](const KXPDFRenderState& st, const std::vector<ShownStep>& shown, size_t index) {
            const kx::AffineTransform t = kx::concat(st.textMatrix(), st.ctm());
            return std::pair(t.apply(kx::Point{stepStarts(shown)[index], st.textRise()}),
                             std::fabs(st.fontSize()) * std::hypot(t.c, t.d));
        };
        const auto [piece, em] = placeOf(op.state, op.steps, *k);
        const auto [sign, signEm] = placeOf(p.currentRenderingState(), steps, static_cast<size_t>(first - steps.begin()));
        std::u16string joined = overlaidSign(op.steps[*k].overlay, first->text);
        if (!joined.empty() && std::hypot(sign.x - piece.x, sign.y - piece.y) <= kOverlayReach * std::max(em, signEm)) {
            first->text = std::move(joined);
            op.steps[*k].glyph.reset();
        }
    }
    reportHeldOperator(p, op);
}

// Arabic presentation forms are read as the ordinary letters they stand for.
void normalizeStep(ShownStep& step) {
    if (kx::hasArabicPresentationForm(step.text)) step.text = kx::withArabicPresentationFormsNormalized(step.text);
}

// The glyphs of one text-showing operator: reported at once, or, where they hold right-to-left text
// or text is held already, held back until their lines are whole. A piece of a long operator that
// is to move by `pieceShift` is always held.
void showSteps(KXPDFConentParser& p, std::vector<ShownStep>& steps, std::optional<double> pieceShift = std::nullopt) {
    replaceSpanText(p, steps);
    bool rightToLeft = false;
    for (ShownStep& step : steps) {
        normalizeStep(step);
        rightToLeft = rightToLeft || holdsRightToLeftText(step.text);
    }
    // A piece of a sign set over another (the slash of "≠") is read with that sign: in the same
    // operator, or, where it ends one, in the next.
    joinOverlaidSigns(steps, std::fabs(p.currentRenderingState().fontSize()));
    joinHeldPiece(p, steps);
    KXPDFRenderState& st = p.currentRenderingState();
    if (!rightToLeft && !p.holdsText() && !pieceShift) {
        if (trailingPiece(steps)) {
            KXPDFConentParser::HeldText& held = p.heldText();
            held.overlaid = KXPDFConentParser::HeldText::Operator{st, p.scanOperatorIndex_BegainText(),
                                                                  p.scanOperatorIndex_ShowText(), {}};
            for (const ShownStep& step : steps) st.translateTextPosition(step.move);
            held.overlaid->steps = std::move(steps);
            return;
        }
        reportNow(p, steps);
        return;
    }
    KXPDFConentParser::HeldText& held = p.heldText();
    held.operators.push_back({st, p.scanOperatorIndex_BegainText(), p.scanOperatorIndex_ShowText(), {}});
    for (const ShownStep& step : steps) st.translateTextPosition(step.move);
    held.steps += steps.size() + 1;
    held.operators.back().steps = std::move(steps);
    held.operators.back().pieceShift = pieceShift.value_or(0);
    held.operators.back().piece = pieceShift.has_value();
    if (held.steps >= kMostHeldSteps) p.reportHeldText();
}

// Whether a piece of a long operator ends with its `count`th step, `step`: after a blank once it
// holds kMostHeldSteps steps, so that no word is cut in two, and at twice that in any case.
bool endsPiece(size_t count, const ShownStep& step) {
    return count >= 2 * kMostHeldSteps || (count >= kMostHeldSteps && step.text == u" ");
}

// A long operator as a line of text, measured before it is shown: where each piece of it that
// showOperator shows lies along the line (in text space), and whether it is one right-to-left
// stretch, to be put in reading order whole.
struct LongOperatorLine {
    struct Piece {
        StepCursor start;       // where its steps begin
        double u = 0;           // where it begins along the line
        size_t steps = 0;
        double lo = 0, hi = 0;  // the reach of its glyphs
        bool hasGlyph = false;
    };
    std::vector<Piece> pieces;
    double lo = 0, hi = 0;
    bool hasGlyph = false;
    double end = 0;          // where the last step leaves the text position
    bool oneStretch = true;  // advancing, without a gap of more than a font size between glyphs
    size_t rightToLeft = 0, leftToRight = 0;

    bool readRightToLeft() const { return oneStretch && hasGlyph && rightToLeft > 0 && rightToLeft >= leftToRight; }
};

// One text-showing operator of `bytes` bytes of strings, whose steps `eachStep(take, from, at)`
// hands to `take` in order from the cursor `from` (until it returns false), setting `at` to where
// they go on after each before handing it on. A long operator is decoded and shown in pieces of a
// few thousand steps (endsPiece), each as showSteps shows an operator: a string of megabytes is
// never held as a step for each of its codes, whatever its direction (right-to-left text held whole
// took gigabytes). It is decoded once before, to measure it. When it is one stretch of
// right-to-left text, its pieces are shown from the last to the first, as they are read, each put
// in reading order within its own reach and then moved to the place that the whole line put in
// reading order gives it: the line reads, and is reported, as one held whole would be.
template <class EachStep>
void showOperator(KXPDFConentParser& p, size_t bytes, EachStep&& eachStep) {
    std::vector<ShownStep> steps;
    StepCursor at;
    if (bytes > kMostBytesDecodedAtOnce) {
        const std::shared_ptr<KXPDFFont>& font = p.currentRenderingState().font();
        LongOperatorLine line;
        if (font && !font->isVerticalWriting()) {
            const double em = std::fabs(p.currentRenderingState().fontSize());
            double u = 0, reach = 0;
            bool ended = true;
            auto measure = [&](ShownStep step) {
                if (ended) line.pieces.push_back({line.pieces.empty() ? StepCursor{} : at, u});
                // `at` is where the steps go on after this one, where a next piece begins.
                LongOperatorLine::Piece& piece = line.pieces.back();
                ended = endsPiece(++piece.steps, step);
                normalizeStep(step);
                if (!(step.move.width >= 0) || step.move.height != 0 || !std::isfinite(step.move.width)) line.oneStretch = false;
                if (!step.text.empty()) {
                    if (line.hasGlyph && u - reach > em) line.oneStretch = false;
                    const double end = u + step.move.width;
                    piece.lo = piece.hasGlyph ? std::min(piece.lo, u) : u;
                    piece.hi = piece.hasGlyph ? std::max(piece.hi, end) : end;
                    piece.hasGlyph = true;
                    line.lo = line.hasGlyph ? std::min(line.lo, u) : u;
                    line.hi = line.hasGlyph ? std::max(line.hi, end) : end;
                    line.hasGlyph = true;
                    reach = std::max(reach, end);
                    for (size_t i = 0; i < step.text.size();) {
                        const char32_t c = kx::nextCodePoint(step.text, i);
                        if (kx::isRightToLeftCharacter(c)) ++line.rightToLeft;
                        else if (c < 0x80 && std::isalpha(static_cast<int>(c)) != 0) ++line.leftToRight;
                    }
                }
                u += step.move.width;
                line.end = u;
                return line.oneStretch;
            };
            StepCursor next;
            // The cursor after a step is known only as it is handed on: each piece's start is
            // taken from the step before it.
            auto measureWithCursor = [&](ShownStep step) {
                const bool go = measure(std::move(step));
                at = next;
                return go;
            };
            eachStep(measureWithCursor, StepCursor{}, next);
        }
        if (line.readRightToLeft()) {
            // Text held from before is read on its own: the pieces of this line are placed by
            // the line alone.
            p.reportHeldText();
            KXPDFRenderState& st = p.currentRenderingState();
            const kx::AffineTransform start = st.textMatrix();
            for (size_t k = line.pieces.size(); k-- > 0;) {
                const LongOperatorLine::Piece& piece = line.pieces[k];
                auto collect = [&](ShownStep step) {
                    steps.push_back(std::move(step));
                    return steps.size() < piece.steps;
                };
                eachStep(collect, piece.start, at);
                st.setTextMatrix(start.translated(piece.u, 0));
                const double shift = piece.hasGlyph ? (line.lo + line.hi) - (piece.lo + piece.hi) : 0.0;
                showSteps(p, steps, shift);
                steps.clear();
                p.reportHeldText();
            }
            st.setTextMatrix(start.translated(line.end, 0));
            return;
        }
        auto show = [&](ShownStep step) {
            steps.push_back(std::move(step));
            if (endsPiece(steps.size(), steps.back())) {
                showSteps(p, steps);
                steps.clear();
            }
            return true;
        };
        eachStep(show, StepCursor{}, at);
        if (!steps.empty()) showSteps(p, steps);
        return;
    }
    auto keep = [&](ShownStep step) {
        steps.push_back(std::move(step));
        return true;
    };
    eachStep(keep, StepCursor{}, at);
    showSteps(p, steps);
}

void showTextString(KXPDFConentParser& p, const std::string& bytes) {
    showOperator(p, bytes.size(), [&](auto& take, StepCursor from, StepCursor& at) {
        forEachStep(p, bytes, take, from.byte, &at);
    });
}

void countShowOperator(KXPDFConentParser& p) { p.setScanOperatorIndex_ShowText(p.scanOperatorIndex_ShowText() + 1); }

}  // namespace

void opBT(PDFScanner&, void* info) {
    KXPDFConentParser& p = parserOf(info);
    p.currentRenderingState().setTextMatrix(kx::AffineTransform::identity(), true);
    p.setScanOperatorIndex_BegainText(p.scanOperatorIndex_BegainText() + 1);
}

// The text matrix survives ET.
void opET(PDFScanner&, void*) {}

void opTj(PDFScanner& s, void* info) {
    KXPDFConentParser& p = parserOf(info);
    std::string bytes;
    if (!s.popString(bytes)) return;
    countShowOperator(p);
    showTextString(p, bytes);
}

void opQuote(PDFScanner& s, void* info) {
    KXPDFConentParser& p = parserOf(info);
    p.currentRenderingState().newLine();
    opTj(s, info);
}

void opDoubleQuote(PDFScanner& s, void* info) {
    KXPDFConentParser& p = parserOf(info);
    std::string bytes;
    double ac = 0, aw = 0;
    if (!s.popString(bytes) || !s.popNumber(ac) || !s.popNumber(aw)) return;
    KXPDFRenderState& st = p.currentRenderingState();
    st.setWordSpacing(aw);
    st.setCharacterSpacing(ac);
    st.newLine();
    countShowOperator(p);
    showTextString(p, bytes);
}

void opTJ(PDFScanner& s, void* info) {
    KXPDFConentParser& p = parserOf(info);
    // Most arrays hold only strings and numbers and come without a PDF object; any other array is
    // read into the same elements, leaving out what is neither a string nor a number.
    std::vector<kx::PDFOperand> elements;
    if (!s.popPlainArray(elements)) {
        PDFObject array;
        if (!s.popArray(array)) return;
        for (size_t i = 0; i < array.arrayCount(); ++i) {
            PDFObject e = array.arrayAt(i);
            kx::PDFOperand element;
            if (e.isString()) {
                element.type = PDFObjectType::String;
                element.text = e.stringBytes();
            } else if (e.getInteger(element.integer)) {
                element.type = PDFObjectType::Integer;
            } else if (e.isReal() && e.getNumber(element.number)) {
                element.type = PDFObjectType::Real;
            } else {
                continue;
            }
            elements.push_back(std::move(element));
        }
    }
    countShowOperator(p);
    // The whole array is one piece of text: its glyphs are reported together.
    size_t bytes = 0;
    for (const kx::PDFOperand& e : elements)
        if (e.type == PDFObjectType::String) bytes += e.text.size();
    showOperator(p, bytes, [&](auto& take, StepCursor from, StepCursor& at) {
        // The adjustments since the glyph before, along the line; the next glyph carries them.
        double adjusted = 0;
        auto marked = [&](ShownStep step) {
            step.setBack = std::max(0.0, -adjusted);
            adjusted = 0;
            return take(std::move(step));
        };
        for (size_t i = from.element; i < elements.size(); ++i) {
            const kx::PDFOperand& e = elements[i];
            if (e.type == PDFObjectType::String) {
                if (!forEachStep(p, e.text, marked, i == from.element ? from.byte : 0, &at, i)) return;
                continue;
            }
            float adjustment = e.type == PDFObjectType::Integer
                                   ? static_cast<float>(e.integer) * 0.001f
                                   : static_cast<float>(e.number * 0.0010000000474974513);
            // Adjustments move in thousandths of the font size, without character or word
            // spacing. Along a horizontal line the move is condensed or widened with the glyphs by
            // the horizontal scaling, as every viewer draws it: unscaled, the words of a line
            // condensed to half its width and set apart by numbers stood twice as far apart as the
            // page shows them. In vertical writing they move the position down the line, unscaled.
            // The move takes the sign of the size as the glyphs' advances do: a form set at a
            // negative size and scaling under a mirroring text matrix had the gap a number leaves
            // between two words moved backwards, and the words drawn over each other.
            KXPDFRenderState& st = p.currentRenderingState();
            if (!st.font()) break;
            const bool vertical = st.font()->isVerticalWriting();
            const double move = -adjustment * st.fontSize() * (vertical ? 1.0 : st.horizontalScaling());
            at = {i + 1, 0};
            if (!take(vertical ? ShownStep{{}, {}, {0, move}} : ShownStep{{}, {}, {move, 0}})) return;
            adjusted += st.fontSize() < 0 ? -move : move;
        }
    });
}

void opTm(PDFScanner& s, void* info) {
    double m[6];
    if (!popNumbers(s, m)) return;
    parserOf(info).currentRenderingState().setTextMatrix({m[0], m[1], m[2], m[3], m[4], m[5]}, true);
}

void opTd(PDFScanner& s, void* info) {
    double v[2];
    if (popNumbers(s, v)) parserOf(info).currentRenderingState().newLineWithLeading(v[1], v[0], false);
}

void opTD(PDFScanner& s, void* info) {
    double v[2];
    if (popNumbers(s, v)) parserOf(info).currentRenderingState().newLineWithLeading(v[1], v[0], true);
}

void opTStar(PDFScanner&, void* info) { parserOf(info).currentRenderingState().newLine(); }

void opTw(PDFScanner& s, void* info) {
    double v[1];
    if (popNumbers(s, v)) parserOf(info).currentRenderingState().setWordSpacing(v[0]);
}

void opTc(PDFScanner& s, void* info) {
    double v[1];
    if (popNumbers(s, v)) parserOf(info).currentRenderingState().setCharacterSpacing(v[0]);
}

void opTL(PDFScanner& s, void* info) {
    double v[1];
    if (popNumbers(s, v)) parserOf(info).currentRenderingState().setLeading(v[0]);
}

void opTz(PDFScanner& s, void* info) {
    double v[1];
    if (popNumbers(s, v)) parserOf(info).currentRenderingState().setHorizontalScaling(v[0] * 0.01);
}

void opTs(PDFScanner& s, void* info) {
    double v[1];
    if (popNumbers(s, v)) parserOf(info).currentRenderingState().setTextRise(v[0]);
}

void opTf(PDFScanner& s, void* info) {
    KXPDFConentParser& p = parserOf(info);
    double size = 0;
    std::string name;
    if (!s.popNumber(size) || !s.popName(name)) return;
    const auto& fonts = p.fontCollection();
    std::shared_ptr<KXPDFFont> font = fonts ? fonts->fontForKey(name) : nullptr;
    if (!font) return;  // an unknown name keeps the font and size in use
    KXPDFRenderState& st = p.currentRenderingState();
    st.setFont(std::move(font));
    st.setFontSize(size);
}

void opTr(PDFScanner& s, void* info) {
    std::int64_t mode = 0;
    if (s.popInteger(mode)) parserOf(info).currentRenderingState().setTextRenderMode(static_cast<std::int32_t>(mode));
}

}  // namespace kx::detail

std::shared_ptr<KXPDFFontCollection> KXPDFConentParser::fontCollectionWithDict(const kx::PDFObject& dict) {
    if (resourcesOfDictionary(dict).isNull()) return nullptr;
    return std::make_shared<KXPDFFontCollection>(resourceSubDictionary(dict, "Font"));
}

// Right-to-left text shown in visual order (each glyph left of the one before it in reading order,
// as writers of such text draw it) would be read backwards, left to right as every page is. Its
// glyphs are reported moved along their line so that, left to right, they come in the order they
// are read: each line and cell keeps its place, and each stretch of right-to-left text its gaps.
void KXPDFConentParser::reportHeldText() {
    using namespace kx::detail;
    if (!holdsText()) return;
    // A piece held for the sign of the next operator stands alone: it is drawn as it is.
    if (heldText_->overlaid) {
        const HeldText::Operator op = std::move(*heldText_->overlaid);
        heldText_->overlaid.reset();
        reportHeldOperator(*this, op);
    }
    if (heldText_->operators.empty()) return;
    HeldText held = std::move(*heldText_);
    heldText_->operators.clear();
    heldText_->steps = 0;
    heldText_->overlaid.reset();

    std::vector<PlacedGlyph> glyphs;
    std::vector<const std::u16string*> texts;
    for (size_t k = 0; k < held.operators.size(); ++k) {
        const HeldText::Operator& op = held.operators[k];
        const kx::AffineTransform t = kx::concat(op.state.textMatrix(), op.state.ctm());
        const double scale = std::hypot(t.a, t.b), height = std::hypot(t.c, t.d);
        const std::shared_ptr<KXPDFFont>& font = op.state.font();
        bool movable = font && !font->isVerticalWriting() && std::isfinite(scale) && scale > 0 && std::isfinite(height);
        for (const ShownStep& step : op.steps) movable = movable && step.move.height == 0;
        const kx::Point direction = movable ? kx::Point{t.a / scale, t.b / scale} : kx::Point{1, 0};
        double u = 0;
        for (size_t i = 0; i < op.steps.size(); ++i) {
            const ShownStep& step = op.steps[i];
            if (!step.text.empty()) {
                const kx::Point origin = t.apply(kx::Point{u, 0});
                PlacedGlyph g{k, i, u, scale, direction, 0, 0, 0, 0, movable};
                g.ofPiece = op.piece;
                if (movable) {
                    g.along = origin.x * direction.x + origin.y * direction.y;
                    g.across = origin.y * direction.x - origin.x * direction.y;
                    g.extent = std::max(0.0, step.move.width) * scale;
                    g.em = std::fabs(op.state.fontSize()) * height;
                    g.movable = std::isfinite(g.along) && std::isfinite(g.across) && std::isfinite(g.extent);
                }
                glyphs.push_back(g);
                texts.push_back(&step.text);
            }
            u += step.move.width;
        }
    }

    KXPDFRenderState& top = currentRenderingState();
    const KXPDFRenderState now = top;
    const std::uint64_t beginText = scanOperatorIndex_BegainText_, showText = scanOperatorIndex_ShowText_;
    size_t current = held.operators.size();
    const std::vector<size_t> order = reportingOrder(glyphs, texts);
    for (size_t n = 0; n < order.size();) {
        const PlacedGlyph& g = glyphs[order[n]];
        const HeldText::Operator& op = held.operators[g.op];
        if (g.op != current) {
            top = op.state;
            scanOperatorIndex_BegainText_ = op.beginTextIndex;
            scanOperatorIndex_ShowText_ = op.showTextIndex;
            current = g.op;
        }
        // A letter and the marks drawn on it are one piece of text, so that no reader of the
        // reports places a mark apart from its letter.
        std::u16string text = op.steps[g.step].text;
        kx::Size offset = op.steps[g.step].offset;
        for (++n; n < order.size() && glyphs[order[n]].onPrevious && glyphs[order[n]].op == g.op; ++n) {
            const ShownStep& mark = op.steps[glyphs[order[n]].step];
            text += mark.text;
            offset = {offset.width + mark.offset.width, offset.height + mark.offset.height};
        }
        // A character with a mirror image read right to left is that image: a pair of brackets
        // drawn "(x)" around right-to-left text reads "(" first, at its right end.
        if (g.readRightToLeft) text = kx::withMirroredCharacters(text);
        const kx::Size origin = op.steps[g.step].origin;
        top.setTextMatrix(op.state.textMatrix().translated(
            g.u + (g.movable ? g.shift / g.scale + op.pieceShift : 0.0) - origin.width, -origin.height));
        textSetBackByAdjustment_ = op.steps[g.step].setBack;
        if (delegate_) delegate_->didScanText(*this, text, offset);
        textSetBackByAdjustment_ = 0;
    }
    // The glyphs without text stay where they are drawn: each operator's are one path.
    for (const HeldText::Operator& op : held.operators) {
        TextlessGlyphs textless;
        top = op.state;
        for (const ShownStep& step : op.steps) {
            textless.add(top, step);
            reportGlyphImages(*this, step);
            top.translateTextPosition(step.move);
        }
        top = op.state;
        textless.report(*this);
    }
    currentRenderingState() = now;
    scanOperatorIndex_BegainText_ = beginText;
    scanOperatorIndex_ShowText_ = showText;
}
