#include "pptx/KXPPTXPDFExporter.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "capture/PictureEffects.h"
#include "capture/ShownMediaBox.h"
#include "docx/model/KXDocxPathCanvas.h"
#include "docx/model/KXLineUtilites.h"
#include "engine/KXPDFOptions.h"
#include "fonts/BuiltinFontManager.h"
#include "fonts/KXPDFFont.h"
#include "fonts/KXPDFFontDescriptor.h"
#include "fonts/KXPDFFontUtilities.h"
#include "pdf/state/KXPDFCGPathUtilities.h"
#include "pdf/state/KXPDFClipPath.h"
#include "pdf/state/KXPDFRenderState.h"
#include "pdf/xobject/KXPDFImageXObject.h"
#include "platform/Accents.h"
#include "platform/Format.h"
#include "platform/ImageDecoding.h"
#include "platform/ImageSamples.h"
#include "platform/Numeric.h"
#include "platform/TextBreaks.h"
#include "platform/Unicode.h"
#include "pptx/KXPPTXFreeform.h"
#include "pptx/KXPPTXImageInfo.h"
#include "pptx/KXPPTXPage.h"
#include "pptx/KXPPTXPicture.h"
#include "pptx/KXPPTXTextbox.h"
#include "pptx/KXPPTXUnits_p.h"
#include "pptx/KXPPTXUtilities.h"
#include "pptx/KXPPTXWriter.h"
#include "pptx/PPTXCaptureDocument_p.h"
#include "util/RaisedRuns.h"
#include "util/WordGaps.h"

namespace {

// The longest and the shortest side a slide is given, in points.
constexpr double kLongestSide = 1583.0;
constexpr double kShortestSide = 72.0;
// Pages whose slides differ by no more than this in either side (points) are of one size.
constexpr double kSameSlideSide = 0.5;
// A string this far across the text from the last one (or further) starts a new box.
constexpr double kNextLineLimit = 96.0;
// The most blanks a gap on one line becomes.
constexpr int kMostBlanks = 200;
// The most areas painted over a slide's text that a copy of a string is checked against (an area
// is kept only while some string is kept). The paint after them forgets the strings shown so far
// and the areas together, once: a copy of a string shown before it is kept, and the strings shown
// after it are checked against the paints after it, up to as many again.
constexpr std::size_t kMostPaintedAreas = 4096;
// A string drawn again over a paint that covers it moves its box in front of the paint; the box is
// looked for among this many of the slide's last shapes (a copy follows the string it copies
// within a few rows of a table).
constexpr std::size_t kMostShapesLookedBackAt = 1024;
// A gap on one line wider than this many times the type's size parts columns (a table's cells, a
// label and its value), not words: the string after it stands in a box of its own, where the page
// puts it. Blanks would place it only as far as the reader's face makes them wide.
constexpr double kColumnGapShare = 1.5;
// The side of a cell of the grid the ink of the strings shown on a slide is kept in (points); the
// most cells one string's ink or one stretch of blanks takes (larger type is not kept, a wider
// stretch not looked into: it parts columns anyway); the most strings and stretches a slide keeps.
constexpr double kShownCell = 24;
constexpr double kMostShownCells = 64;
constexpr std::size_t kMostShownBoxes = 1u << 20;
constexpr std::size_t kMostBlankStretches = 1u << 16;
// A stretch of blanks holds the ink of another box where the two overlap by this much along the
// line (points), and by this share of the lower of the two across it.
constexpr double kShownOverlap = 0.5;
constexpr double kShownOverlapAcross = 0.5;
// A rule is at most this wide (points, its line width taken in) and longer than it is wide; the
// most places in the grid a slide's rules take (a rule takes one in each cell it crosses).
constexpr double kMostRuleWidth = 3.0;
constexpr std::size_t kMostRuleCells = 1u << 18;
// A string after a gap wider than two blanks whose baseline lies this far from the last one's, as a
// share of the taller of the two, stands on a line of its own (the next column's).
constexpr double kOffLineShare = 0.25;
// A string whose baseline lies this far from the last one's, as a share of the taller of the two,
// is on another line (a raised or lowered figure, half the type's height off at most, stays nearer).
constexpr double kLineStepShare = 0.75;
// The most freeforms a slide holds, and the most elements of their paths: beyond either, its paths
// are one picture. (A thousand shapes is what a page of a document keeps as shapes too; fifty
// thousand elements make some fifteen megabytes of slide.)
constexpr std::size_t kMostFreeforms = 1000;
constexpr std::size_t kMostPathElements = 50000;
// The most elements one freeform takes: each point is two guides of its geometry, and LibreOffice
// draws nothing of a freeform of more than 32,767 points (65,535 guides); a longer path goes into
// the picture of the slide's paths.
constexpr std::size_t kMostFreeformElements = 32000;
// The most pictures a slide holds: later ones are drawn into the picture of its paths.
constexpr std::size_t kMostPictures = 500;
// Pictures cut by a clip are drawn at this resolution; shadings and patterns at twice the points.
constexpr double kClipDPI = 144.0;
constexpr double kPictureScale = 2.0;

// A run's one character spacing may set a word of it this far from where the page puts it, as a
// share of the run's type; a word after blanks that would set a word of the run further starts a
// run of its own (a word is not cut into runs). A run keeps the places of at most
// kMostSpacingMarks words.
constexpr double kSpacingDrift = 0.2;
constexpr std::size_t kMostSpacingMarks = 512;
// The closest a run's characters are set: a spacing takes away at most this share of their mean
// width (closer, the letters run into one another; a line condensed further stays longer).
constexpr double kLeastSpacingShare = 0.25;
// The most room a spacing puts between the letters of a run's words, as a share of its type, where
// the page sets them wider than the reader's face: further apart, they read as letters spaced out,
// and a text read off the slide parts them. (The gaps between words are widened as far as the page
// sets them.)
constexpr double kMostLetterSpacing = 0.08;
// Where the page sets a run shorter than the reader's face does with its letters set closest (a
// condensed face stood in for by a face of common width), the run's type is made smaller as well,
// to no less than this share of its size: the line keeps the page's length and stays off what
// stands after it. (Smaller still, it no longer reads as the page's type.)
constexpr double kLeastSizeShare = 0.75;

constexpr double kPi = 3.14159265358979323846;

kx::Point direction(double degrees) {
    const double r = degrees * kPi / 180.0;
    return {std::cos(r), std::sin(r)};
}

double dot(const kx::Point& a, const kx::Point& b) { return a.x * b.x + a.y * b.y; }

// A box turned a quarter either way.
bool isTurned(double angle) { return angle == 90 || angle == 270; }

// A box whose lines are measured in its own frame, along them and across them: any box not upright.
// (Measured across the slide, lines at 45 degrees were set apart by how far each lay below the last,
// not from it, and indented by how far right: a chart's slanted labels, one a paragraph, slid off
// their bars by more the further along the axis they stood.)
bool isAtAngle(double angle) { return angle != 0; }

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0 || c == 0x3000; }
bool isHyphen(char16_t c) { return c == u'-' || c == 0xAD || c == 0x2010; }

// The runs' numbers: one counter for the whole process, never reset.
std::atomic<std::uint64_t> runCounter{0};

// The font's ascent as a share of its height, as the glyph geometry takes it.
double normalizedAscent(const KXPDFFont* font) {
    if (!font) return 0;
    const double a = font->ascent(), d = font->descent();
    const double h = a - d;
    return (h != 1 && h != 0 && std::isfinite(h)) ? a / h : a;
}

// Slanted glyphs are drawn as italic: the axes of the text transform meet at more than about six
// degrees off the right angle. That holds however the text is turned (the ratio |(a + c) / (b + d)|
// of the transform's sums changes with the turn alone: 0 at 45 degrees, about 0.27 at 30, no
// divisor at -45) and however it is scaled: axes of unequal lengths (condensed or widened type, a
// horizontal scaling) still meet at a right angle, and such glyphs stand upright. A transform
// without area shows no slant.
bool isSlanted(const kx::AffineTransform& t) {
    const double cross = t.a * t.d - t.b * t.c;
    if (!(std::fabs(cross) > 0) || !std::isfinite(cross)) return false;
    const double shear = std::fabs(t.a * t.c + t.b * t.d) / std::fabs(cross);
    return shear > 0.1;
}

// The typeface a run names: the face presentation programs know for its font (Times New Roman,
// Arial, Courier New, ...: the keys of the replacement list), read from the PDF's font alone, so
// that a slide names the same face on every machine whatever fonts it has. The PDF's own name (a
// PostScript name such as "TimesNewRomanPSMT") is one no reader knows: it set the text in its
// default face, a wide sans serif, running out of its box and over the slide's edge. A font the
// list has no face for is named by the kind of face its descriptor says it is (serif or not,
// fixed pitch or not; serif as its embedded program classes it, else as its descriptor says), as
// the list names it where it has it ("Times" is Times New Roman).
// (Taken from the fonts installed, as the font's own names are matched with them, a slide named
// "Liberation Serif" where that font was installed and "Times New Roman" elsewhere.)
std::string readersTypeface(const KXPDFFont& font) {
    const std::optional<KXFontReplaceList>& list = KXPDFFontUtilities::GetFontBook_Replace();
    const auto listed = [&](const std::string& name) -> std::string {
        if (!list || name.empty()) return {};
        if (list->contains(name)) return name;
        std::string face = KXPDFFontUtilities::ReplaceFontNameInFontBook(name);
        return list->contains(face) ? face : std::string();
    };
    const KXPDFFontDescriptor* descriptor = font.fontDescriptor();
    std::string face = listed(font.pdfFamilyName());
    if (face.empty() && descriptor) face = listed(descriptor->embPostScriptName());
    if (face.empty() && descriptor) face = listed(descriptor->embFullName());
    if (!face.empty()) return face;
    const std::string kind = !descriptor                   ? "Arial Unicode MS"
                             : descriptor->isFixedWidth() ? (font.isSerifFace() ? "Courier" : "Consolas")
                             : font.isSerifFace()         ? "Times"
                                                          : "Arial Unicode MS";
    face = listed(kind);
    return face.empty() ? kind : face;
}

// The widths the reader sets a run in: those of the standard font of the face the run names (Times
// New Roman is set as wide as Times, Arial as Helvetica, Courier New as Courier), bold and italic
// as the run is. They are the exporter's own tables, the same on every machine, as are the names
// (readersTypeface); none for a face the standard fonts do not stand for.
const BuiltinFontWidths* readersWidths(const KXPPTX_RunPr& r) {
    std::size_t index = 0;
    if (r.latin.typeface == "Times New Roman") index = 8;
    else if (r.latin.typeface == "Arial") index = 4;
    else if (r.latin.typeface != "Courier New") return nullptr;
    index += (r.b ? 2 : 0) + (r.i ? 1 : 0);
    const std::vector<const BuiltinFont*>& fonts = BuiltinFontManager::sharedManager().fontsSubstArray();
    return index < fonts.size() && fonts[index] ? fonts[index]->fontWidths() : nullptr;
}

// The size a run is written in (hundredths of a point), the size the reader sets it in.
double writtenSize(float size) { return std::round(static_cast<double>(size) * 100.0) / 100.0; }

bool isCombiningMark(char16_t c) { return c >= 0x0300 && c <= 0x036F; }

// The share of an em East Asian typography sets a character at, whatever the face: ideographs,
// kana, hangul and full-width forms a full em, the half-width forms half of one; none for a
// character of other writing.
std::optional<double> eastAsianEms(char32_t c) {
    if ((c >= 0xFF61 && c <= 0xFFDC) || (c >= 0xFFE8 && c <= 0xFFEE)) return 0.5;
    if (kx::isEastAsianFullWidth(c)) return 1.0;
    return std::nullopt;
}

// Blanks and the signs of the punctuation and symbol blocks belong to no writing: the reader sets
// them in the face of the writing around them.
bool takesWritingAround(char32_t c) { return c == u' ' || c == 0xA0 || (c >= 0x2000 && c <= 0x2BFF); }

// Quotation marks, the ellipsis and the long dashes, which a face of East Asian writing sets a
// full em wide; a page's sign at least this share of an em wide is set so.
constexpr double kFullWidthShare = 0.75;
bool isFullInEastAsianFace(char32_t c) { return (c >= 0x2018 && c <= 0x201F) || c == 0x2026 || c == 0x2014 || c == 0x2015; }

// The writing the reader sets the signs of a line in (takesWritingAround): that of the character
// nearest before them, else of the one nearest after them; `before` is the last character of the
// line before the text that is of a writing (0 for none), and `fullWidthAlone` tells for a text
// without any whether its signs are set as if among East Asian writing.
struct WritingAround {
    char32_t before = 0;
    bool fullWidthAlone = false;
};

// How long the reader sets `text` at `size` points in `widths` (in small capitals, its small
// letters as capitals at four fifths of the size), and the characters the spacing goes after (a
// mark on its letter is none); none when a character has no width there. A character of East
// Asian writing, which the standard fonts lack, is set by the reader in a face of that writing at
// its em share (eastAsianEms), in a run of any face, and so are the quotation marks and dashes
// among such characters; a run of a face without widths here is measured only when it is all
// such characters. (Measured as the face's, the quotes of a Chinese line were two thirds of an em
// short each, and the line's spacing ran them into the next word.)
std::optional<std::pair<double, std::size_t>> readersLength(std::u16string_view text, const BuiltinFontWidths* widths,
                                                            double size, bool smallCapitals,
                                                            const WritingAround& around = {}) {
    std::vector<char32_t> points;
    points.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = kx::nextCodePoint(text, i);
        if (!(c <= 0xFFFF && isCombiningMark(static_cast<char16_t>(c)))) points.push_back(c);
    }
    // Whether the writing around the character at `k` is East Asian.
    const auto amongEastAsian = [&](std::size_t k) {
        for (std::size_t j = k; j-- > 0;)
            if (!takesWritingAround(points[j])) return eastAsianEms(points[j]).has_value();
        if (around.before != 0) return eastAsianEms(around.before).has_value();
        for (std::size_t j = k + 1; j < points.size(); ++j)
            if (!takesWritingAround(points[j])) return eastAsianEms(points[j]).has_value();
        return around.fullWidthAlone;
    };
    double length = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const char32_t c = points[k];
        const char32_t upper = smallCapitals ? kx::capitalOf(c) : c;
        const char16_t capital = upper <= 0xFFFF ? static_cast<char16_t>(upper) : static_cast<char16_t>(0);
        std::uint16_t width = 0;
        if (isFullInEastAsianFace(c) && amongEastAsian(k)) {
            length += size;
        } else if (widths && c <= 0xFFFF && capital != 0 &&
                   widths->getCharacter(capital == 0xA0 ? u' ' : capital, &width)) {
            length += width * 0.001 * size * (capital != c ? 0.8 : 1.0);
        } else if (const std::optional<double> ems = eastAsianEms(c)) {
            length += *ems * size;
        } else {
            return std::nullopt;
        }
    }
    return std::make_pair(length, points.size());
}

// The last character of a writing in the paragraph's text (0 for none): the writing the signs
// after it are set in.
char32_t lastOfAWriting(const KXPPTXParagraph& paragraph) {
    const auto& runs = paragraph.runArray();
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const std::u16string& text = (*run)->text;
        for (std::size_t end = text.size(); end > 0;) {
            std::size_t start = end - 1;
            if (start > 0 && (text[start] & 0xFC00) == 0xDC00 && (text[start - 1] & 0xFC00) == 0xD800) --start;
            std::size_t at = start;
            const char32_t c = kx::nextCodePoint(text, at);
            if (!takesWritingAround(c) && !(c <= 0xFFFF && isCombiningMark(static_cast<char16_t>(c)))) return c;
            end = start;
        }
    }
    return 0;
}

// Gives a run, shown at `size`, the spacing (and where that is not enough, the smaller type) that
// makes it as long as the page sets it: `page` points where the reader's face sets its
// `characters` in `reader`, `inWords` of the difference within its strings.
void fitRun(KXPPTXRun& run, double page, double reader, std::size_t characters, double inWords, float size) {
    if (characters == 0 || !(reader > 0) || !std::isfinite(page)) return;
    const double count = static_cast<double>(characters);
    const double written = writtenSize(size);
    const double most = kMostLetterSpacing * written * count;
    const double longer = inWords > most ? page - reader - inWords + most : page - reader;
    double each = longer / count, scale = 1;
    if (const double closest = -kLeastSpacingShare * reader / count; !(each >= closest)) {
        // Set closest, the run is still longer than on the page: its type is smaller too.
        scale = std::clamp(page / ((1 - kLeastSpacingShare) * reader), kLeastSizeShare, 1.0);
        each = closest * scale;
    }
    if (!std::isfinite(each) || !std::isfinite(scale)) return;
    run.rProperty.spc = static_cast<int>(std::clamp(std::lround(each * 100.0), -400000L, 400000L));
    run.rProperty.sz = scale < 1 ? static_cast<float>(std::round(written * scale * 100.0) / 100.0) : size;
    // The reader's run now reaches as far as the page's.
    if (run.rProperty.spc != 0 || scale < 1) run.textWidth = reader * scale + each * count;
}

// How far `to` lies from `from` along a line at `angle` (display space); none at an angle other
// than upright or a quarter turn.
std::optional<double> alongLine(const kx::AffineTransform& from, const kx::AffineTransform& to, double angle) {
    double along = 0;
    if (angle == 0) along = to.tx - from.tx;
    else if (isTurned(angle)) along = dot({to.tx - from.tx, to.ty - from.ty}, direction(angle));
    else return std::nullopt;
    return std::isfinite(along) ? std::optional<double>(along) : std::nullopt;
}

// The area of the slide a text box stands on: from the corner where its text starts, along its
// direction and across it (the way its glyphs' feet point).
kx::Rect textBoxArea(const KXPPTXTextBoxInfo& i) {
    const bool turned = isTurned(i.rotation);
    const double along = turned ? i.displayHeight : i.displayWidth, across = turned ? i.displayWidth : i.displayHeight;
    const kx::Point d = direction(i.rotation), n{-d.y, d.x};
    const kx::Point corners[4] = {{i.displayX, i.displayY},
                                  {i.displayX + d.x * along, i.displayY + d.y * along},
                                  {i.displayX + n.x * across, i.displayY + n.y * across},
                                  {i.displayX + d.x * along + n.x * across, i.displayY + d.y * along + n.y * across}};
    return kx::boundsOfPoints(corners);
}

}  // namespace

KXPPTXPDFExporter::KXPPTXPDFExporter() = default;

KXPPTXPDFExporter::~KXPPTXPDFExporter() = default;

KXPPTXWriter* KXPPTXPDFExporter::pdfWriter() const { return document_ ? document_->writer() : nullptr; }

KXPPTXPage* KXPPTXPDFExporter::currentSlide() const {
    KXPPTXWriter* writer = pdfWriter();
    return writer ? writer->currentPage() : nullptr;
}

bool KXPPTXPDFExporter::isContentCurrentEmpty() const {
    KXPPTXPage* slide = currentSlide();
    return !slide || slide->sharepsArr().empty();
}

kx::CaptureDocument* KXPPTXPDFExporter::openDocument(const std::string& destPath,
                                                     const std::shared_ptr<kx::PDFDocument>&) {
    document_ = std::make_unique<kx::detail::PPTXCaptureDocument>(
        destPath, static_cast<std::int64_t>(numberOfPagesToConvert()));
    // Each slide's text is compared with its own only.
    document_->setBeforeSlideEnds([this] {
        removePicturesRepeatingText();
        placePathPicture();
        showCopiesInTheirColours();
        shownText_.clear();
        std::vector<ShownRun>().swap(shownRuns_);
        std::vector<kx::Rect>().swap(paintedAreas_);
        standPiecesApart();
        keepBaselinesOfSmallerType();
        shownBoxes_.clear();
        shownBoxCount_ = 0;
        shownRules_.clear();
        shownRuleCount_ = 0;
        spacedRuns_.clear();
        blankStretches_.clear();
        textBoxesOnSlide_ = 0;
    });
    shownText_.clear();
    shownRuns_.clear();
    paintedAreas_.clear();
    picturesUnderText_.clear();
    shownBoxes_.clear();
    shownBoxCount_ = 0;
    shownRules_.clear();
    shownRuleCount_ = 0;
    spacedRuns_.clear();
    blankStretches_.clear();
    textBoxesOnSlide_ = 0;
    runSpacing_.clear();
    lastString_.reset();
    recolourings_.clear();
    pathPicture_.reset();
    freeformsOnSlide_ = pathElementsOnSlide_ = picturesOnSlide_ = 0;
    return document_.get();
}

// ---- The slide ----

double KXPPTXPDFExporter::slideScale(double width, double height) {
    const double longer = std::max(width, height), shorter = std::min(width, height);
    if (!(shorter > 0) || !std::isfinite(longer)) return 1;
    if (longer > kLongestSide) return kLongestSide / longer;
    if (shorter < kShortestSide) return std::min(kShortestSide / shorter, kLongestSide / longer);
    return 1;
}

KXPDFPageGeometry KXPPTXPDFExporter::pageGeometryOf(const kx::PDFPage& page) const {
    KXPDFPageGeometry g = KXPDFPageGeometry::ofPage(page);
    // The crop box as shown: wherever its origin lies and however the page turns, its corners
    // under the page transform give the slide's area.
    kx::Rect shown(0, 0, g.mediaBox.size.width, g.mediaBox.size.height);
    if (!g.pdfCropBox.isNull() && !g.pdfCropBox.isInfinite()) {
        const kx::Rect& c = g.pdfCropBox;
        const kx::Point corners[4] = {g.pageTransform.apply(kx::Point{c.minX(), c.minY()}),
                                      g.pageTransform.apply(kx::Point{c.maxX(), c.minY()}),
                                      g.pageTransform.apply(kx::Point{c.maxX(), c.maxY()}),
                                      g.pageTransform.apply(kx::Point{c.minX(), c.maxY()})};
        double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
        for (const kx::Point& p : corners) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        if (x1 - x0 > 0 && y1 - y0 > 0) shown = kx::Rect(x0, y0, x1 - x0, y1 - y0);
    }
    const double scale = slideScale(shown.size.width, shown.size.height);
    g.pageTransform = kx::concat(kx::concat(g.pageTransform, kx::AffineTransform::makeTranslation(-shown.origin.x, -shown.origin.y)),
                                 kx::AffineTransform::makeScale(scale, scale));
    g.cropBox = g.mediaBox = kx::Rect(0, 0, shown.size.width * scale, shown.size.height * scale);
    // A presentation has one size of slide, its first page's. A page of another size or turned the
    // other way is fitted into that slide whole, at its own proportions, in the middle: on a slide
    // of its own size it ran off the slide's edge (a landscape table in a portrait form lost its
    // right part) or sat in a corner.
    const KXPPTXWriter* writer = pdfWriter();
    const kx::Size slide = writer ? writer->slideSize() : kx::Size{};
    const kx::Size own = g.cropBox.size;
    if (slide.width > 0 && slide.height > 0 && own.width > 0 && own.height > 0 &&
        (std::fabs(slide.width - own.width) > kSameSlideSide || std::fabs(slide.height - own.height) > kSameSlideSide)) {
        const double fit = std::min(slide.width / own.width, slide.height / own.height);
        const kx::AffineTransform place = kx::concat(kx::AffineTransform::makeScale(fit, fit),
                                                     kx::AffineTransform::makeTranslation((slide.width - own.width * fit) / 2,
                                                                                          (slide.height - own.height * fit) / 2));
        g.pageTransform = kx::concat(g.pageTransform, place);
        g.cropBox = g.mediaBox = kx::Rect(0, 0, slide.width, slide.height);
    }
    return g;
}

// ---- Text ----

kx::Point KXPPTXPDFExporter::textTop(const kx::AffineTransform& t, double angle) const {
    const double rise = normalizedAscent(currentFont()) * shownFontSize();
    return {angle == 0 ? t.tx : t.tx + t.c * rise, t.ty + t.d * rise};
}

KXPPTX_RunPr KXPPTXPDFExporter::currentRProperty() const {
    const KXPDFFont* font = currentFont();
    if (!font) return KXPPTXUtilities::defaultRunProperty();
    const kx::AffineTransform t = currentDisplayTextTransform();
    return *sharedStyle<KXPPTX_RunPr>(t, [&] {
        KXPPTX_RunPr r = KXPPTXUtilities::defaultRunProperty();
        r.sz = static_cast<float>(std::max(5.0, kx::finiteOr(shownFontSize() * std::hypot(t.a, t.b), 5.0)));
        r.latin.typeface = r.cs.typeface = readersTypeface(*font);
        r.latin.typeface_replace = r.cs.typeface_replace = font->fontSystemReplaceName();
        const int mode = topState() ? topState()->textRenderMode() : 0;
        r.b = font->isBoldFace() || isStrokedBolder();
        r.i = font->isItalicFace() || isSlanted(t);
        r.smallCaps = font->isSmallCapsFace();
        const KXPDFRGB rgb = textRGB();
        r.rgbColor = kx::format("%02x%02x%02x", rgb.r & 0xFF, rgb.g & 0xFF, rgb.b & 0xFF);
        r.noFill = mode == 3 || mode == 7;
        r.outline = isOutlined();
        // Text is seen at the opacity of the paint that shows it: its fill's, or its stroke's when
        // only stroked. Written opaque, a watermark drawn at a twentieth of its strength stood
        // black across the slide.
        r.alpha = static_cast<float>(textAlpha());
        return r;
    });
}

double KXPPTXPDFExporter::pagePointOnSlide() const {
    const kx::AffineTransform& t = pageGeometry().pageTransform;
    const double scale = std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
    return scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

std::size_t KXPPTXPDFExporter::shownKey(std::u16string_view text, double angle) {
    return kx::OverprintIndex<ShownString>::textKey(text) ^ (std::hash<double>()(angle) * 0x9e3779b97f4a7c15ULL);
}

bool KXPPTXPDFExporter::isLeftOut(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g,
                                  double angle) {
    // The slide is the page's box as shown, already in display space (pageGeometryOf); the glyph's
    // box runs to where the next glyph starts.
    if (const kx::Rect& slide = pageGeometry().mediaBox; !slide.isNull() && !slide.isInfinite()) {
        const kx::AffineTransform t = currentDisplayTextTransform();
        const kx::AffineTransform next = t.translated(offset.width, offset.height);
        const kx::Point step{next.tx - t.tx, next.ty - t.ty};
        if (kx::isGlyphOutsideShown(g.topLeft, g.bottomLeft, {g.topLeft.x + step.x, g.topLeft.y + step.y},
                                    {g.bottomLeft.x + step.x, g.bottomLeft.y + step.y}, slide))
            return true;
    }
    if (!shownText_.size()) return false;
    // The string's box from its baseline to its top, along its advance: a paint over any of it
    // since the string it copies was shown may hide that one.
    const kx::AffineTransform at = currentDisplayTextTransform();
    const kx::AffineTransform after = at.translated(offset.width, offset.height);
    const kx::Point corners[4] = {g.topLeft, {at.tx, at.ty}, {g.topLeft.x + after.tx - at.tx, g.topLeft.y + after.ty - at.ty},
                                  {after.tx, after.ty}};
    const kx::Rect box = kx::boundsOfPoints(corners);
    // A copy has the text, the box's angle and the style of the string it copies, but for the colour
    // (text drawn again in another colour over a tint); the style is made only for a string of the
    // same text found at the place.
    std::optional<KXPPTX_RunPr> style;
    const double unit = pagePointOnSlide();
    return shownText_.isCopy(shownKey(text, angle), {g.bottomLeft.x / unit, g.bottomLeft.y / unit}, [&](const ShownString& s) {
        const ShownRun& shown = shownRuns_[s.run];
        if (shown.angle != angle || s.length != text.size() || shown.run->text.compare(s.offset, s.length, text) != 0)
            return false;
        if (!style) style = currentRProperty();
        KXPPTX_RunPr mine = *style;
        // The spacing and the size its box was fitted with (spaceRunsAsOnThePage) are not the
        // shown string's own.
        if (mine.sz != shown.size) return false;
        mine.rgbColor = shown.run->rProperty.rgbColor;
        mine.spc = shown.run->rProperty.spc;
        mine.sz = shown.run->rProperty.sz;
        if (!KXPPTXRunPrIsEqual(shown.run->rProperty, mine)) return false;
        // A paint over the string since it was shown may hide it, and the copy drawn over the paint
        // is what the page shows: the string's box moves in front of what was painted so far, where
        // the copy stands. A box that cannot be moved (not found among the last shapes) keeps both.
        if (isPaintedOver(box, s.paints) && !liftBoxOfRun(shown.run)) return false;
        // Painted last, the copy is what the page shows.
        if (style->rgbColor != shown.run->rProperty.rgbColor)
            recolourings_.push_back(Recolouring{shown.run, s.offset, s.length, style->rgbColor});
        return true;
    });
}

bool KXPPTXPDFExporter::liftBoxOfRun(const KXPPTXRun* run) {
    KXPPTXPage* slide = currentSlide();
    if (!slide || !run) return false;
    std::vector<std::unique_ptr<KXPPTXShape>>& shapes = slide->sharepsArr();
    const auto holds = [run](const KXPPTXShape& shape) {
        if (!dynamic_cast<const KXPPTXTextbox*>(&shape)) return false;
        for (const auto& paragraph : shape.paragraphs())
            for (const auto& r : paragraph->runArray())
                if (r.get() == run) return true;
        return false;
    };
    const std::size_t last = std::min(shapes.size(), kMostShapesLookedBackAt);
    for (std::size_t back = 1; back <= last; ++back) {
        const std::size_t at = shapes.size() - back;
        if (!shapes[at] || !holds(*shapes[at])) continue;
        if (back == 1) return true;
        std::unique_ptr<KXPPTXShape> box = std::move(shapes[at]);
        shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(at));
        if (pathPicture_ && at < pathPictureAt_) --pathPictureAt_;
        shapes.push_back(std::move(box));
        return true;
    }
    return false;
}

void KXPPTXPDFExporter::showCopiesInTheirColours() {
    if (recolourings_.empty()) return;
    std::vector<Recolouring> recolourings;
    recolourings.swap(recolourings_);
    KXPPTXPage* slide = currentSlide();
    if (!slide) return;
    // Each character's colour, for the runs that change.
    std::unordered_map<const KXPPTXRun*, std::vector<std::optional<std::string>>> colours;
    for (const Recolouring& r : recolourings) {
        auto [it, made] = colours.try_emplace(r.run);
        if (made) it->second.assign(r.run->text.size(), r.run->rProperty.rgbColor);
        std::vector<std::optional<std::string>>& each = it->second;
        for (std::size_t k = r.offset; k < std::min<std::size_t>(each.size(), std::size_t{r.offset} + r.length); ++k)
            each[k] = r.color;
    }
    for (const auto& shape : slide->sharepsArr()) {
        if (!dynamic_cast<const KXPPTXTextbox*>(shape.get())) continue;
        for (const auto& paragraph : shape->paragraphs()) {
            std::vector<std::unique_ptr<KXPPTXRun>>& runs = paragraph->runArray();
            std::vector<std::unique_ptr<KXPPTXRun>> cut;
            for (std::unique_ptr<KXPPTXRun>& run : runs) {
                auto found = colours.find(run.get());
                if (found == colours.end() || run->text.empty()) {
                    cut.push_back(std::move(run));
                    continue;
                }
                // A piece for each stretch of one colour, its share of the run's width by its length.
                const std::vector<std::optional<std::string>>& each = found->second;
                const double share = run->textWidth / static_cast<double>(run->text.size());
                for (std::size_t from = 0; from < run->text.size();) {
                    std::size_t to = from + 1;
                    while (to < run->text.size() && each[to] == each[from]) ++to;
                    auto piece = std::make_unique<KXPPTXRun>(*run);
                    piece->text = run->text.substr(from, to - from);
                    piece->textWidth = share * static_cast<double>(to - from);
                    piece->rProperty.rgbColor = each[from];
                    cut.push_back(std::move(piece));
                    from = to;
                }
            }
            runs = std::move(cut);
        }
    }
}

namespace {

// The cells of the grid a box covers: their first and last columns and rows, or none when the box
// is not finite or covers more than kMostShownCells.
std::optional<std::array<std::int64_t, 4>> shownCells(const kx::Rect& box) {
    if (!std::isfinite(box.minX()) || !std::isfinite(box.maxX()) || !std::isfinite(box.minY()) ||
        !std::isfinite(box.maxY()) || std::fabs(box.minX()) > 1e9 || std::fabs(box.maxX()) > 1e9 ||
        std::fabs(box.minY()) > 1e9 || std::fabs(box.maxY()) > 1e9)
        return std::nullopt;
    const auto cell = [](double v) { return static_cast<std::int64_t>(std::floor(v / kShownCell)); };
    const std::array<std::int64_t, 4> cells{cell(box.minX()), cell(box.maxX()), cell(box.minY()), cell(box.maxY())};
    if (static_cast<double>(cells[1] - cells[0] + 1) * static_cast<double>(cells[3] - cells[2] + 1) > kMostShownCells)
        return std::nullopt;
    return cells;
}

std::uint64_t shownCellKey(std::int64_t column, std::int64_t row) {
    return (static_cast<std::uint64_t>(column) << 32) ^ static_cast<std::uint64_t>(row & 0xFFFFFFFF);
}

}  // namespace

void KXPPTXPDFExporter::keepShownBox(const kx::Rect& box) {
    if (shownBoxCount_ >= kMostShownBoxes || !(box.width() > 0) || !(box.height() > 0)) return;
    const std::optional<std::array<std::int64_t, 4>> cells = shownCells(box);
    if (!cells) return;
    ++shownBoxCount_;
    for (std::int64_t x = (*cells)[0]; x <= (*cells)[1]; ++x)
        for (std::int64_t y = (*cells)[2]; y <= (*cells)[3]; ++y)
            shownBoxes_[shownCellKey(x, y)].push_back(ShownInk{box, textBoxesOnSlide_});
}

void KXPPTXPDFExporter::keepRules(const kx::Path& displayPath, bool stroke, double width) {
    const auto keep = [this](const kx::Rect& rule) {
        if (!(rule.width() <= kMostRuleWidth) || !(rule.height() > rule.width())) return;
        const std::optional<std::array<std::int64_t, 4>> cells = shownCells(rule);
        if (!cells) return;
        const auto taken = static_cast<std::size_t>(((*cells)[1] - (*cells)[0] + 1) * ((*cells)[3] - (*cells)[2] + 1));
        if (shownRuleCount_ + taken > kMostRuleCells) return;
        shownRuleCount_ += taken;
        for (std::int64_t x = (*cells)[0]; x <= (*cells)[1]; ++x)
            for (std::int64_t y = (*cells)[2]; y <= (*cells)[3]; ++y) shownRules_[shownCellKey(x, y)].push_back(rule);
    };
    // A stroke's straight lines, as wide as the line; a fill's sub-paths, as they stand.
    const auto segment = [&](const kx::Point& a, const kx::Point& b) {
        const kx::Point ends[2] = {a, b};
        const kx::Rect r = kx::boundsOfPoints(ends);
        keep(kx::Rect(r.minX() - width / 2, r.minY(), r.width() + width, r.height()));
    };
    std::vector<kx::Point> subpath;
    const auto endSubpath = [&] {
        if (!stroke && subpath.size() > 1) keep(kx::boundsOfPoints(subpath));
        subpath.clear();
    };
    for (const kx::PathElement& e : displayPath.elements()) {
        const kx::Point& end = e.points[static_cast<std::size_t>(std::max(0, e.pointCount() - 1))];
        switch (e.type) {
            case kx::PathElementType::MoveToPoint:
                endSubpath();
                subpath.push_back(end);
                break;
            case kx::PathElementType::AddLineToPoint:
                if (stroke && !subpath.empty()) segment(subpath.back(), end);
                subpath.push_back(end);
                break;
            case kx::PathElementType::CloseSubpath:
                if (stroke && subpath.size() > 1) segment(subpath.back(), subpath.front());
                if (!subpath.empty()) subpath.push_back(subpath.front());
                break;
            default:
                for (int k = 0; k < e.pointCount(); ++k) subpath.push_back(e.points[static_cast<std::size_t>(k)]);
                break;
        }
    }
    endSubpath();
}

bool KXPPTXPDFExporter::isRuleIn(const kx::Rect& stretch) const {
    if (shownRules_.empty() || !(stretch.width() > 0) || !(stretch.height() > 0)) return false;
    const std::optional<std::array<std::int64_t, 4>> cells = shownCells(stretch);
    if (!cells) return false;
    for (std::int64_t x = (*cells)[0]; x <= (*cells)[1]; ++x)
        for (std::int64_t y = (*cells)[2]; y <= (*cells)[3]; ++y) {
            auto found = shownRules_.find(shownCellKey(x, y));
            if (found == shownRules_.end()) continue;
            for (const kx::Rect& r : found->second) {
                const double middle = (r.minX() + r.maxX()) / 2;
                const double across = std::min(r.maxY(), stretch.maxY()) - std::max(r.minY(), stretch.minY());
                if (middle > stretch.minX() && middle < stretch.maxX() &&
                    across > kShownOverlapAcross * stretch.height())
                    return true;
            }
        }
    return false;
}

bool KXPPTXPDFExporter::isShownTextIn(const kx::Rect& stretch, std::uint32_t box) const {
    if (shownBoxes_.empty() || !(stretch.width() > kShownOverlap) || !(stretch.height() > 0)) return false;
    const std::optional<std::array<std::int64_t, 4>> cells = shownCells(stretch);
    if (!cells) return false;
    for (std::int64_t x = (*cells)[0]; x <= (*cells)[1]; ++x)
        for (std::int64_t y = (*cells)[2]; y <= (*cells)[3]; ++y) {
            auto found = shownBoxes_.find(shownCellKey(x, y));
            if (found == shownBoxes_.end()) continue;
            for (const ShownInk& ink : found->second) {
                if (ink.box == box) continue;
                const kx::Rect& r = ink.area;
                const double along = std::min(r.maxX(), stretch.maxX()) - std::max(r.minX(), stretch.minX());
                const double across = std::min(r.maxY(), stretch.maxY()) - std::max(r.minY(), stretch.minY());
                if (along > kShownOverlap && across > kShownOverlapAcross * std::min(r.height(), stretch.height()))
                    return true;
            }
        }
    return false;
}

void KXPPTXPDFExporter::keepBaselinesOfSmallerType() {
    KXPPTXPage* slide = currentSlide();
    if (!slide || spacedRuns_.empty()) return;
    // A box of one line whose type is all set smaller than measured keeps its baseline: its exact
    // line height shrinks with the type. The reader puts the slack of a line height above the type,
    // so the smaller type sank, a page number below the band it stands in.
    for (const auto& shape : slide->sharepsArr()) {
        auto* box = dynamic_cast<KXPPTXTextbox*>(shape.get());
        if (!box) continue;
        KXPPTXParagraph* line = nullptr;
        std::size_t lines = 0;
        for (const auto& paragraph : box->paragraphs())
            if (paragraph && !paragraph->runArray().empty()) {
                line = paragraph.get();
                ++lines;
            }
        if (lines != 1) continue;
        double largest = 0;
        for (const auto& run : line->runArray()) {
            auto found = spacedRuns_.find(run.get());
            const double share = found == spacedRuns_.end() || !(found->second.size > 0)
                                     ? 1.0
                                     : run->rProperty.sz / writtenSize(found->second.size);
            largest = std::max(largest, share);
        }
        double& spacing = line->pProperty().lnSpc;
        if (largest > 0 && largest < 0.999 && std::isfinite(spacing)) spacing *= largest;
    }
}

void KXPPTXPDFExporter::standPiecesApart() {
    KXPPTXPage* slide = currentSlide();
    if (!slide || blankStretches_.empty()) return;
    // Which box of the slide holds each paragraph.
    std::unordered_map<const KXPPTXParagraph*, KXPPTXTextbox*> boxOf;
    for (const auto& shape : slide->sharepsArr())
        if (auto* box = dynamic_cast<KXPPTXTextbox*>(shape.get()))
            for (const auto& paragraph : box->paragraphs()) boxOf[paragraph.get()] = box;
    // From the last stretch back, so that each one's run and offset still hold when it is reached:
    // the piece after a stretch (to the end of its paragraph, or to the piece split off after it)
    // becomes a box of its own, at the place the page shows it, right after the box it came from.
    std::vector<std::pair<KXPPTXTextbox*, std::unique_ptr<KXPPTXTextbox>>> pieces;
    for (auto it = blankStretches_.rbegin(); it != blankStretches_.rend(); ++it) {
        const BlankStretch& b = *it;
        if (!isShownTextIn(b.between, b.box) && !isRuleIn(b.between)) continue;
        auto found = boxOf.find(b.paragraph);
        if (found == boxOf.end()) continue;
        std::vector<std::unique_ptr<KXPPTXRun>>& runs = b.paragraph->runArray();
        auto at = std::find_if(runs.begin(), runs.end(), [&](const auto& r) { return r.get() == b.run; });
        if (at == runs.end() || b.offset > b.run->text.size()) continue;
        auto paragraph = std::make_unique<KXPPTXParagraph>();
        paragraph->pProperty() = b.paragraph->pProperty();
        paragraph->pProperty().marL = 0;
        paragraph->pProperty().lnSpc = b.height;
        // The run's text from the piece on, then the runs after it.
        auto tail = std::make_unique<KXPPTXRun>();
        tail->pdfScanIndex = b.run->pdfScanIndex;
        tail->rProperty = b.run->rProperty;
        tail->text = b.run->text.substr(b.offset);
        tail->textWidth = std::max(0.0, b.run->textWidth - b.widthBefore);
        paragraph->runArray().push_back(std::move(tail));
        for (auto next = at + 1; next != runs.end(); ++next) paragraph->runArray().push_back(std::move(*next));
        runs.erase(at + 1, runs.end());
        // What stays ends before the blanks; a run left without text goes.
        std::u16string& kept = b.run->text;
        kept.resize(b.offset);
        while (!kept.empty() && isBlank(kept.back())) kept.pop_back();
        b.run->textWidth = std::min(b.run->textWidth, b.widthBefore);
        // Each piece is spaced for itself: the run's one spacing, made for its blanks as well, set
        // the figures of a row wider or narrower than on the page, across the rules of their cells.
        if (auto spaced = spacedRuns_.find(b.run); b.measured && spaced != spacedRuns_.end()) {
            RunMeasure& whole = spaced->second;
            KXPPTXRun& piece = *paragraph->runArray().front();
            fitRun(piece, whole.page - b.before.page - b.blanks.page, whole.reader - b.before.reader - b.blanks.reader,
                   whole.characters - std::min(whole.characters, b.before.characters + b.blanks.characters),
                   whole.inWords - b.inWordsBefore, whole.size);
            spacedRuns_[&piece] = RunMeasure{0, 0, 0, 0, whole.size};
            whole = RunMeasure{b.before.page, b.before.reader, b.inWordsBefore, b.before.characters, whole.size};
            fitRun(*b.run, whole.page, whole.reader, whole.characters, whole.inWords, whole.size);
        }
        if (kept.empty()) runs.erase(at);
        // The blanks before the piece go with it: the line that stays ends at its ink.
        while (!runs.empty()) {
            std::u16string& last = runs.back()->text;
            while (!last.empty() && isBlank(last.back())) last.pop_back();
            if (!last.empty()) break;
            runs.pop_back();
        }
        KXPPTXTextBoxInfo info = found->second->spInfo();
        info.displayX = b.start.x;
        info.displayY = b.start.y;
        info.displayWidth = paragraph->textWidth() + 10.0;
        info.displayHeight = b.height;
        auto piece = std::make_unique<KXPPTXTextbox>();
        piece->setSpInfo(info);
        piece->paragraphs().push_back(std::move(paragraph));
        pieces.emplace_back(found->second, std::move(piece));
    }
    // Each piece after the box it came from, in the order of the line.
    std::vector<std::unique_ptr<KXPPTXShape>>& shapes = slide->sharepsArr();
    for (auto& [from, piece] : pieces) {
        auto place = std::find_if(shapes.begin(), shapes.end(), [from = from](const auto& s) { return s.get() == from; });
        if (place != shapes.end()) shapes.insert(place + 1, std::move(piece));
    }
}

void KXPPTXPDFExporter::paintedOverText(const kx::Rect& area) {
    if (!shownText_.size()) return;
    if (paintedAreas_.size() >= kMostPaintedAreas) {
        shownText_.clear();
        paintedAreas_.clear();
        return;
    }
    paintedAreas_.push_back(area);
}

bool KXPPTXPDFExporter::isPaintedOver(const kx::Rect& box, std::uint32_t since) const {
    for (std::size_t i = since; i < paintedAreas_.size(); ++i)
        if (paintedAreas_[i].intersects(box)) return true;
    return false;
}

void KXPPTXPDFExporter::openTextBox(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g,
                                    double angle) {
    KXPPTXPage* slide = currentSlide();
    if (!slide) return;
    // A string left out opens no box: the next one opens it.
    if (isLeftOut(text, offset, g, angle)) return;
    const kx::AffineTransform t = currentDisplayTextTransform();
    KXPPTXTextBoxInfo info;
    const kx::Point top = textTop(t, angle);
    info.displayX = top.x;
    info.displayY = top.y;
    info.rotation = angle;
    info.strokeweight = 1.0;
    if (const KXPDFRenderState* state = topState()) {
        info.strokeDashPattern = state->lineDashPattern();
        info.strokeDashPhase = state->lineDashPhase();
        info.strokecolor = state->currentStrokeColor();
        info.fillcolor = state->currentFillColor();
    }
    boxAnchor_ = top;
    boxAngle_ = angle;
    ++textBoxesOnSlide_;
    inkEnd_.reset();
    slide->setIsUsingTextBox(true);
    slide->setCachedTextBoxInfo(info);
    slide->cachedTextBoxParagraphs().clear();
    KXPPTX_PPr& p = slide->cachedTextBoxNewParagraph().pProperty();
    p.marL = 0;
    p.lnSpc = g.fontSize.height;
    p.tabList = {0, "l"};
    appendPPTXTextBox(text, offset, 0);
}

void KXPPTXPDFExporter::newParagraph(const kx::Point& top, double lineSpacing, double) {
    KXPPTXPage* slide = currentSlide();
    KXPPTX_PPr& p = slide->cachedTextBoxNewParagraph().pProperty();
    // The paragraph's start from the box's, along the line (never before the box: the margin of a
    // paragraph is not negative).
    const double indent = isAtAngle(boxAngle_) ? dot({top.x - boxAnchor_.x, top.y - boxAnchor_.y}, direction(boxAngle_))
                                               : top.x - boxAnchor_.x;
    p.marL = std::max(0.0, kx::finiteOr(indent, 0.0));
    p.lnSpc = lineSpacing;
    p.tabList = {0, "l"};
    inkEnd_.reset();
}

double KXPPTXPDFExporter::textBoxAngle(double rotation) const {
    if (rotation > 85 && rotation < 95) return 90;
    if (rotation > 265 && rotation < 275) return 270;
    if (rotation < 5) return 0;
    return rotation;
}

kx::TextBoxStep KXPPTXPDFExporter::continueTextBox(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g) {
    KXPPTXPage* slide = currentSlide();
    if (!slide) return kx::TextBoxStep::Kept;
    // A box whose first string was left out was never opened: the string opens it.
    if (!slide->isUsingTextBox()) return kx::TextBoxStep::OpensAnotherBox;
    if (isLeftOut(text, offset, g, textBoxAngle(g.rotation))) return kx::TextBoxStep::Kept;
    // A string a few degrees off the box's own direction goes on in it (the angles below 5
    // degrees are all the box's 0): a line drawn character by character at 2 degrees stays one
    // box instead of a box for each character.
    if (textBoxAngle(g.rotation) != openTextBoxAngle()) return kx::TextBoxStep::OpensAnotherBox;
    if (placesAccentOnLetter(text, offset, g)) return kx::TextBoxStep::Kept;
    const kx::AffineTransform t = currentDisplayTextTransform();
    const double height = g.fontSize.height;
    const KXPDFFont* font = currentFont();
    const double spaceInText = drawnWidth((font ? font->widthOfSpace() : 0.0) * fontSize());
    const bool turned = isAtAngle(boxAngle_);
    // The gap from where the last string ended, along the line, and the offset across it.
    double gap, shift, space;
    if (turned) {
        // Text at an angle is measured in its own direction, the next line lying the way its
        // glyphs' feet point, whichever way the box turns.
        const kx::Point along = direction(boxAngle_);
        const kx::Point across{-along.y, along.x};
        const kx::Point step{t.tx - nextCharTransform().tx, t.ty - nextCharTransform().ty};
        gap = dot(step, along);
        shift = dot(step, across);
        space = spaceInText * std::hypot(t.a, t.b);
    } else {
        const kx::Point& p = nextCharCTMInfo().bottomLeft;
        gap = g.bottomLeft.x - p.x;
        shift = g.bottomLeft.y - p.y;
        space = convertToDisplaySpaceWidth(spaceInText).width;
    }
    if (!std::isfinite(gap) || !std::isfinite(shift)) return kx::TextBoxStep::OpensAnotherBox;

    if (shift > -height && shift < height) {
        // A string that starts well left of where the last one ended (more than a blank), or a
        // column's width of white space after it, is a piece of the line that stands at its own
        // place: a box of its own puts it there. (A new paragraph of the box set it a line lower,
        // over whatever stands below; blanks set it as far right as the reader's face makes them.)
        if (gap < -space || gap > kColumnGapShare * g.fontSize.width) return kx::TextBoxStep::OpensAnotherBox;
        // So does a string past more than two blanks whose baseline lies off the line's: the next
        // column's line, a little higher or lower, beyond a narrow gutter. (A raised or lowered
        // figure follows its word at once, or after a blank.)
        const kx::Point baselineStep{t.tx - nextCharTransform().tx, t.ty - nextCharTransform().ty};
        const double offLine = turned ? shift : baselineStep.y;
        if (gap > 2 * space && std::fabs(offLine) > kOffLineShare * std::max(height, nextCharCTMInfo().fontSize.height))
            return kx::TextBoxStep::OpensAnotherBox;
        // And a string whose baseline lies further off than the type of the text before it is
        // high: larger type beside a line of small type (a drop cap beside the byline above it)
        // is no figure raised or lowered on that line. Joined to it, the box's first line took
        // the larger type's height, and the small line stood that much lower. (The blanks of a
        // large face without a space width are half its size: two of them are wider than the gap.)
        if (std::fabs(offLine) > nextCharCTMInfo().fontSize.height &&
            std::fabs(offLine) > kOffLineShare * std::max(height, nextCharCTMInfo().fontSize.height))
            return kx::TextBoxStep::OpensAnotherBox;
        // As many blanks as the gap holds whole space widths (none for a space width of 0 or
        // a quotient beyond a 32-bit count), at most kMostBlanks.
        const float quotient = static_cast<float>(gap / space);
        int blanks = 0;
        if (std::isfinite(quotient) && quotient > 0 && quotient < 2147483648.0f)
            blanks = std::min(static_cast<int>(std::floor(quotient)), kMostBlanks);
        // A gap that parts two words is a blank, however much narrower than the font's space
        // it is: tightly justified lines and lines set without space characters (their words
        // placed apart) would otherwise run their words together. So is the step to the next
        // line where lines lie closer than their height (a line's end and the next line's
        // start are two words too), unless a hyphen splits a word there.
        const KXPPTXRun* last = slide->cachedTextBoxLastParagraph().lastRunText();
        const char16_t end = last && !last->text.empty() ? last->text.back() : u' ';
        if (blanks == 0 && !text.empty() && !isBlank(text.front()) && !isBlank(end)) {
            // Baseline to baseline (a raised figure's small type ends higher than the text's).
            const kx::Point step{t.tx - nextCharTransform().tx, t.ty - nextCharTransform().ty};
            const double rise = turned ? shift : step.y;
            const bool nextLine =
                std::fabs(rise) >= kLineStepShare * std::max(height, nextCharCTMInfo().fontSize.height);
            if (nextLine ? !isHyphen(end) : kx::separatesWords(gap, g.fontSize.width)) blanks = 1;
        }
        appendPPTXTextBox(std::u16string(static_cast<size_t>(blanks), u' ') + text, offset, blanks * space,
                          static_cast<size_t>(blanks));
        return kx::TextBoxStep::Kept;
    }
    const kx::Point top = textTop(t, boxAngle_);
    // Where the string starts along the line, from the box's start: it must not lie before it.
    // (A hundredth of a point of rounding in the turned geometry does not put a line before the box.)
    const bool beforeTheBox = turned ? dot({top.x - boxAnchor_.x, top.y - boxAnchor_.y}, direction(boxAngle_)) < -0.01
                                     : top.x < boxAnchor_.x;
    if (shift >= height && shift < kNextLineLimit && !beforeTheBox) {
        newParagraph(top, shift, height);
        appendPPTXTextBox(text, offset, 0);
        return kx::TextBoxStep::Kept;
    }
    return kx::TextBoxStep::OpensAnotherBox;
}

bool KXPPTXPDFExporter::placesAccentOnLetter(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g) {
    KXPPTXPage* slide = currentSlide();
    if (!slide || !lastString_ || boxAngle_ != 0) return false;
    LastString& last = *lastString_;
    KXPPTXRun* run = slide->cachedTextBoxLastParagraph().lastRunText();
    // The last string ends the box's text as it was shown.
    if (run != last.run || run->text.size() != last.offset + last.length) return false;
    const kx::AffineTransform t = currentDisplayTextTransform();
    const std::optional<double> stride = alongLine(t, t.translated(offset.width, offset.height), 0);
    if (!stride || !(*stride >= 0)) return false;
    const double left = g.bottomLeft.x, right = left + *stride;
    // The accent's middle lies over the letter, and the two overlap across the line (an accent over
    // a capital is raised, a cedilla lowered, but neither stands a line away).
    const bool across = std::min(g.bottomLeft.y, last.foot) > std::max(g.topLeft.y, last.top);
    const auto over = [](double accentLeft, double accentRight, double letterLeft, double letterRight) {
        const double middle = (accentLeft + accentRight) / 2;
        return middle >= letterLeft && middle <= letterRight;
    };
    const std::u16string_view shown = std::u16string_view(run->text).substr(last.offset, last.length);
    RunSpacing* spacing = nullptr;
    if (auto found = runSpacing_.find(run); found != runSpacing_.end() && found->second.measured) spacing = &found->second;
    // Where the string ends from where the last one ended: the run reaches there on the page.
    const double reach = right - nextCharTransform().tx;
    if (const char16_t mark = kx::combiningMarkOfAccent(text);
        mark != 0 && across && kx::isLetterTakingAccents(shown) && over(left, right, last.left, last.right)) {
        // An accent drawn again over its letter (a line shown twice for a bolder look) is the
        // mark it has already.
        if (shown.find(mark) == std::u16string_view::npos) {
            run->text += mark;
            ++last.length;
        }
        if (spacing) {
            spacing->page += reach;
            spacing->inWords += reach;
        }
        advanceNextChar(offset);
        return true;
    }
    const char16_t mark = kx::combiningMarkOfAccent(shown);
    if (mark == 0 || !across || !kx::isLetterTakingAccents(text) || !over(last.left, last.right, left, right) ||
        !KXPPTXRunPrIsEqual(currentRProperty(), run->rProperty))
        return false;
    // The letter takes the accent's place in the run, the accent on it.
    const std::u16string joined = text + mark;
    if (spacing) {
        const BuiltinFontWidths* widths = readersWidths(run->rProperty);
        const double size = writtenSize(run->rProperty.sz);
        const bool small = run->rProperty.smallCaps;
        const auto accentRead = readersLength(shown, widths, size, small), letterRead = readersLength(joined, widths, size, small);
        if (accentRead && letterRead) {
            spacing->page += reach;
            spacing->reader += letterRead->first - accentRead->first;
            spacing->inWords += reach - (letterRead->first - accentRead->first);
            spacing->characters = spacing->characters + letterRead->second - accentRead->second;
        } else {
            spacing->measured = false;
        }
    }
    run->text.replace(last.offset, last.length, joined);
    run->textWidth += *stride - (last.right - last.left);
    last = LastString{run, last.offset, joined.size(), left, right, g.topLeft.y, g.bottomLeft.y};
    advanceNextChar(offset);
    return true;
}

namespace {

// A paragraph of a box is one line: its runs set higher or lower than the line's text (an
// exponent, an index; kx::raisesOnLine) keep their raise. A slide's raised text is set in smaller
// type by the reader, as a word processor sets a superscript: such a run takes the line's size and
// its raise as a share of it. (At its own size, a reader's superscript of an exponent set in small
// type came out at half of it.)
void raiseRunsOfLine(std::unique_ptr<KXPPTXParagraph>& paragraph) {
    if (!paragraph) return;
    auto& runs = paragraph->runArray();
    std::vector<kx::RunOnLine> line;
    line.reserve(runs.size());
    float lineSize = 0;
    for (const auto& run : runs) {
        const bool ink = std::any_of(run->text.begin(), run->text.end(), [](char16_t c) { return c != u' '; });
        line.push_back({run->rProperty.sz, run->baselineY, run->text.size(), ink, kx::holdsLettersOrFigures(run->text)});
        if (ink && std::isfinite(run->baselineY)) lineSize = std::max(lineSize, run->rProperty.sz);
    }
    const std::vector<double> raises = kx::raisesOnLine(line);
    for (size_t k = 0; k < runs.size(); ++k) {
        const double share = lineSize > 0 ? raises[k] / lineSize : 0.0;
        if (share == 0 || !std::isfinite(share)) continue;
        runs[k]->rProperty.sz = lineSize;
        runs[k]->rProperty.baseline = static_cast<int>(std::lround(share * 100000));
    }
}

}  // namespace

void KXPPTXPDFExporter::appendPPTXTextBox(const std::u16string& text, kx::Size offset, double blankWidth,
                                          std::size_t blanks) {
    KXPPTXPage* slide = currentSlide();
    if (!slide) return;
    const kx::AffineTransform t = currentDisplayTextTransform();
    const KXPDF_CTMInfo g = geometry(t);
    const double height = g.fontSize.height;
    KXPPTXParagraph& paragraph = slide->cachedTextBoxLastParagraph();
    KXPPTXRun* run = paragraph.lastRunText();
    // Whether the string comes after blanks of its line: the blanks put in front of it, or the
    // blank strings shown before it.
    const bool afterBlanks = blanks > 0 || (run && !run->text.empty() && isBlank(run->text.back()));
    const KXPPTX_RunPr r = currentRProperty();
    // Where the string stands on the line: from where the last string ended to where it starts (none
    // for the first string of the line: the paragraph puts it there), and its advance; and how long
    // the reader sets its blanks and it. Text at any angle but the box's upright or quarter turns
    // is not measured.
    const std::optional<double> gap = run ? alongLine(nextCharTransform(), t, boxAngle_) : std::optional<double>(0.0);
    const std::optional<double> stride = alongLine(t, t.translated(offset.width, offset.height), boxAngle_);
    const BuiltinFontWidths* widths = readersWidths(r);
    const double size = writtenSize(r.sz);
    const std::size_t blankCount = std::min(blanks, text.size());
    // The writing the text's signs are set in: the line's before it, else the page's width of them
    // tells (a sign a face of East Asian writing sets an em wide).
    const std::size_t shownCount = text.size() - blankCount;
    const WritingAround around{lastOfAWriting(paragraph),
                               stride && shownCount > 0 && *stride >= kFullWidthShare * size * static_cast<double>(shownCount)};
    const auto blanksRead = readersLength(std::u16string_view(text).substr(0, blankCount), widths, size, r.smallCaps, around);
    const auto textRead = readersLength(text, widths, size, r.smallCaps, around);
    const bool measured = gap && stride && blanksRead && textRead && *stride >= 0;
    const SpacingMark start = measured ? SpacingMark{blanksRead->second, *gap, blanksRead->first} : SpacingMark{};
    const SpacingMark end = measured ? SpacingMark{textRead->second, *gap + *stride, textRead->first} : SpacingMark{};
    const auto spacing = run ? runSpacing_.find(run) : runSpacing_.end();
    if (!run || !KXPPTXRunPrIsEqual(r, run->rProperty) ||
        (measured && afterBlanks && spacing != runSpacing_.end() && setsRunApart(spacing->second, start, end, size))) {
        auto made = std::make_unique<KXPPTXRun>();
        made->pdfScanIndex = runCounter++;
        made->rProperty = r;
        if (boxAngle_ == 0) made->baselineY = g.yBase;
        run = made.get();
        runSpacing_[run] = RunSpacing{};
        paragraph.runArray().push_back(std::move(made));
        double& spacing = paragraph.pProperty().lnSpc;
        spacing = std::isnan(spacing) ? height : std::max(spacing, height);
    }
    RunSpacing& kept = runSpacing_[run];
    // The run's measures before the string, for a piece cut off at its blanks (standPiecesApart).
    const bool keptMeasured = measured && kept.measured;
    const SpacingMark before{kept.characters, kept.page, kept.reader};
    const double inWordsBefore = kept.inWords;
    if (!measured || !kept.measured) {
        kept = RunSpacing{};
        kept.measured = false;
    } else {
        if (afterBlanks && !text.empty()) kept.marks.push_back({kept.characters + start.characters, kept.page + start.page, kept.reader + start.reader});
        kept.characters += end.characters;
        kept.page += end.page;
        kept.reader += end.reader;
        kept.inWords += *stride - (end.reader - start.reader);
    }
    const double widthBefore = run->textWidth + blankWidth;
    run->text += text;
    advanceNextChar(offset);
    const kx::AffineTransform& next = nextCharTransform();
    // The string's advance along the line: in its own direction in a box at an angle (down or up the
    // slide in one turned a quarter), across the slide otherwise.
    const double advance = isAtAngle(boxAngle_) ? std::fabs(dot({next.tx - t.tx, next.ty - t.ty}, direction(boxAngle_)))
                                                : std::fabs(next.tx - t.tx);
    run->textWidth += kx::finiteOr(advance, 0.0) + blankWidth;
    // Upright ink, and the stretch of blanks before it on its line.
    const std::size_t length = text.size() - std::min(blanks, text.size());
    const std::u16string_view shown = std::u16string_view(text).substr(text.size() - length);
    if (boxAngle_ == 0 && std::any_of(shown.begin(), shown.end(), [](char16_t c) { return !isBlank(c); })) {
        const KXPDF_CTMInfo& n = nextCharCTMInfo();
        const double top = g.topLeft.y, foot = g.bottomLeft.y;
        keepShownBox(kx::Rect(std::min(g.topLeft.x, n.topLeft.x), top, std::fabs(n.topLeft.x - g.topLeft.x), foot - top));
        if (afterBlanks && inkEnd_ && g.topLeft.x > *inkEnd_ && blankStretches_.size() < kMostBlankStretches)
            blankStretches_.push_back(BlankStretch{textBoxesOnSlide_, &paragraph, run, run->text.size() - length,
                                                   widthBefore, kx::Rect(*inkEnd_, top, g.topLeft.x - *inkEnd_, foot - top),
                                                   g.topLeft, height, keptMeasured, before, start, inWordsBefore});
        inkEnd_ = n.topLeft.x;
    }
    if (boxAngle_ == 0 && stride && length)
        lastString_ = LastString{run, run->text.size() - length, length, g.bottomLeft.x, g.bottomLeft.x + *stride,
                                 g.topLeft.y, g.bottomLeft.y};
    else
        lastString_.reset();
    // The string shown, for its copies after it to be found (isLeftOut). The run continued is the
    // last one made on the slide: a new paragraph or box makes a new run.
    if (shownRuns_.empty() || shownRuns_.back().run != run)
        shownRuns_.push_back(ShownRun{run, boxAngle_, run->rProperty.sz});
    const double unit = pagePointOnSlide();
    if (length && run->text.size() <= 0xFFFFFFFFu && shownRuns_.size() <= 0xFFFFFFFFu)
        shownText_.keep(shownKey(std::u16string_view(text).substr(text.size() - length), boxAngle_),
                        {g.bottomLeft.x / unit, g.bottomLeft.y / unit},
                        kx::finiteOr(std::hypot(next.tx - t.tx, next.ty - t.ty) / unit, 0.0),
                        ShownString{static_cast<std::uint32_t>(shownRuns_.size() - 1),
                                    static_cast<std::uint32_t>(run->text.size() - length),
                                    static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(paintedAreas_.size())});
}

bool KXPPTXPDFExporter::setsRunApart(const RunSpacing& spacing, const SpacingMark& start, const SpacingMark& end,
                                     double size) const {
    if (!spacing.measured || spacing.characters == 0) return false;
    if (spacing.marks.size() >= kMostSpacingMarks) return true;
    // A run of its own would not reach the word's place either: its blanks are more than the
    // closest spacing takes back (blanks of a face whose space is next to nothing).
    if (end.characters > 0 && end.page - end.reader < -kLeastSpacingShare * end.reader) return false;
    const double characters = static_cast<double>(spacing.characters + end.characters);
    const double each = (spacing.page + end.page - spacing.reader - end.reader) / characters;
    const double allowed = kSpacingDrift * size;
    const auto off = [&](const SpacingMark& m) {
        return std::fabs(m.page - m.reader - each * static_cast<double>(m.characters)) > allowed;
    };
    if (off({spacing.characters + start.characters, spacing.page + start.page, spacing.reader + start.reader}))
        return true;
    return std::any_of(spacing.marks.begin(), spacing.marks.end(), off);
}

void KXPPTXPDFExporter::spaceRunsAsOnThePage() {
    KXPPTXPage* slide = currentSlide();
    if (!slide) return;
    for (const auto& paragraph : slide->cachedTextBoxParagraphs()) {
        if (!paragraph) continue;
        for (const auto& run : paragraph->runArray()) {
            auto found = runSpacing_.find(run.get());
            if (found == runSpacing_.end()) continue;
            const RunSpacing& s = found->second;
            // A raised run is set smaller by the reader, by a share of its own.
            if (!s.measured || s.characters == 0 || run->rProperty.baseline != 0 || !(s.reader > 0)) continue;
            spacedRuns_[run.get()] = RunMeasure{s.page, s.reader, s.inWords, s.characters, run->rProperty.sz};
            fitRun(*run, s.page, s.reader, s.characters, s.inWords, run->rProperty.sz);
        }
    }
}

void KXPPTXPDFExporter::closeTextBox() {
    KXPPTXPage* slide = currentSlide();
    if (!slide || !slide->isUsingTextBox()) return;
    for (auto& paragraph : slide->cachedTextBoxParagraphs()) raiseRunsOfLine(paragraph);
    spaceRunsAsOnThePage();
    runSpacing_.clear();
    lastString_.reset();
    KXPPTXTextBoxInfo info = slide->cachedTextBoxInfo();
    const double along = slide->cachedTextBoxWidthMax() + 10.0;
    const double across = slide->cachedTextBoxHeight();
    const bool turned = info.rotation == 90 || info.rotation == 270;
    info.displayWidth = turned ? across : along;
    info.displayHeight = turned ? along : across;
    auto box = std::make_unique<KXPPTXTextbox>();
    box->setSpInfo(info);
    for (auto& paragraph : slide->cachedTextBoxParagraphs()) box->paragraphs().push_back(std::move(paragraph));
    slide->cachedTextBoxParagraphs().clear();
    slide->addShape(std::move(box));
    slide->setIsUsingTextBox(false);
}

// ---- Paths and pictures ----

namespace {

// A picture the capture drew: upright, at the place it was drawn, opaque.
KXPPTXImageInfo drawnPictureInfo(const kx::AffineTransform& t, const KXPDFRenderState& state,
                                 const kx::CapturedPicture& picture, bool withResolution) {
    KXPPTXImageInfo info(t, state);
    info.setDisplayRect(picture.displayRect);
    info.pixelWidth = picture.pixelWidth;
    info.pixelHeight = picture.pixelHeight;
    if (withResolution) {
        info.horizontalResolution = info.displayWidth > 0 ? std::round(info.pixelWidth * 72.0 / info.displayWidth) : 0;
        info.verticalResolution = info.displayHeight > 0 ? std::round(info.pixelHeight * 72.0 / info.displayHeight) : 0;
    }
    info.flipX = info.flipY = false;
    info.rotation = 0;
    info.opacity = 1.0f;
    info.imageTitle = picture.path.substr(picture.path.find_last_of('/') + 1);
    return info;
}

// Whether a dash array (of even length: one of odd length repeats, so its gaps are dashes too)
// holds gaps and no dash of any length.
bool dashesHaveNoLength(const std::vector<double>& dashes) {
    if (dashes.empty() || dashes.size() % 2) return false;
    bool gap = false;
    for (size_t i = 0; i < dashes.size(); ++i) {
        if (i % 2 == 0 && !(dashes[i] <= 0)) return false;
        if (i % 2 == 1 && dashes[i] > 0) gap = true;
    }
    return gap;
}

}  // namespace

void KXPPTXPDFExporter::didScanPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) {
    KXPPTXPage* slide = currentSlide();
    const KXPDFRenderState* state = topState();
    if (!slide || !state || path.isEmpty()) return;
    // A line whose dashes are all of no length shows nothing with butt caps (the other caps make a
    // dot of each): no line, where a dash preset would draw a dashed one.
    if (stroke && state->lineCapStyle() == 0 && dashesHaveNoLength(state->lineDashPattern())) {
        if (!fill) return;
        stroke = false;
    }
    const kx::AffineTransform paint = paintTransform();
    const double width = std::max(0.1, KXLineUtilites::LineWidthApplyTransform(state->lineWidth(), paint));
    if (!isPathInsideClip(path, width)) return;
    // Dots, strokes that go nowhere (a bullet, the dots of a dotted rule), show what their caps
    // paint: a disc as wide as the line under round caps, nothing under butt or projecting caps.
    // They are one freeform of discs, filled in the stroke's colour: a reader draws little or
    // nothing of a line of no length. The dots of a stroke that draws lines as well are a freeform
    // of their own, painted after the lines.
    std::optional<kx::DisplayPath> shown;
    bool dot = false;
    if (stroke) {
        const KXLineUtilites::Dots dots = KXLineUtilites::DotsOfPath(path, currentPageTransform());
        if (!dots.centres.empty() && dots.drawsMore) {
            const auto [dotsPath, rest] = KXLineUtilites::PathDotsApart(path, currentPageTransform());
            didScanPath(parser, rest, stroke, fill);
            didScanPath(parser, dotsPath, true, false);
            return;
        }
        if (!dots.centres.empty()) {
            kx::Path caps = KXLineUtilites::PathOfDotCaps(dots.centres, width, state->lineCapStyle());
            if (caps.isEmpty()) return;
            const kx::Rect box = caps.pathBoundingBox();
            shown = kx::DisplayPath{std::move(caps), box};
            dot = true;
        }
    }
    // A path without width takes the line width across, else one without height takes it down (a
    // dot takes it across only), filled or stroked.
    if (!shown) shown = displayPathOf(path, true, width, 0.0001);
    if (!shown) return;
    const kx::Rect& b = shown->box;
    const kx::Size slideSize = pageSize();
    const kx::Color fillColor = state->currentFillColor();
    if (fill && !stroke && fillColor.red == 1 && fillColor.green == 1 && fillColor.blue == 1 && b.origin.x < 1 &&
        b.origin.y < 1 && b.size.width > slideSize.width - 1 && b.size.height > slideSize.height - 1)
        return;  // the page's white background

    KXPPTXFreeformInfo info;
    info.setDisplayRect(b);
    info.setFillAlpha(static_cast<float>(state->currentFillAlpha()));
    info.setStrokeAlpha(static_cast<float>(state->currentStrokeAlpha()));
    info.setStroked(stroke && !dot);
    info.setFilled(fill || dot);
    info.setEvenOdd(fill && !dot && state->usesEvenOddFillRule());
    info.setStrokeweight(width);
    // Dash lengths as drawn on the slide.
    const double scale = std::sqrt(std::fabs(paint.a * paint.d - paint.b * paint.c));
    std::vector<double> dashes = state->lineDashPattern();
    for (double& d : dashes) d = kx::finiteOr(d * scale, 0.0);
    info.setStrokeDashPattern(std::move(dashes));
    info.setStrokeDashPhase(state->lineDashPhase());
    info.setLineCap(state->lineCapStyle());
    info.setStrokecolor(stroke ? state->currentStrokeColor() : kx::Color::rgb(1, 1, 1));
    info.setFillcolor(fill ? fillColor : kx::Color::rgb(1, 1, 1));
    if (dot) {
        info.setFillcolor(state->currentStrokeColor());
        info.setFillAlpha(static_cast<float>(state->currentStrokeAlpha()));
    }
    if (!dot) keepRules(shown->path, stroke, stroke ? width : 0.0);
    closeTextForPicture();
    if (fill) paintedOverText(b);
    // A path seen through a soft mask is a picture of it through the mask; one the mask hides
    // wholly is not seen. (A shape is painted as it is: its blend mode is not drawn.)
    bool hidden = false;
    kx::PictureEffects effects = pictureEffects(b, &hidden);
    effects.blendMode = 0;
    if (hidden) return;
    if (!effects.masks.empty()) {
        KXDocxPathInfo paint;
        paint.setFilled(info.filled());
        paint.setEvenOdd(info.evenOdd());
        paint.setFillcolor(info.fillcolor());
        paint.setFillAlpha(info.fillAlpha());
        paint.setStroked(info.stroked());
        paint.setStrokecolor(info.strokecolor());
        paint.setStrokeAlpha(info.strokeAlpha());
        paint.setStrokeweight(width);
        paint.setStrokeDashPattern(info.strokeDashPattern());
        paint.setStrokeDashPhase(info.strokeDashPhase());
        const kx::Rect area = b.insetBy(-(width / 2 + 1), -(width / 2 + 1))
                                  .intersection(kx::Rect(0, 0, slideSize.width, slideSize.height));
        if (std::optional<kx::CapturedPicture> picture = writePathPicture(shown->path, paint, area, kPictureScale, effects))
            addPicture(picture->path, drawnPictureInfo(paintTransform(), *state, *picture, true));
        return;
    }

    // A path its clip cuts shows only what the clip lets show: a freeform would stand whole,
    // beyond the clip (a line of a stamp running out of its circle across the page). A stroke
    // reaching half its width past the clip (a frame drawn on it, as a form's border on its box)
    // is no cut path.
    const kx::ClipPathChain& clips = state->clipBezierPaths();
    const kx::Rect reach = b.insetBy(info.stroked() ? -width / 2 : 0, info.stroked() ? -width / 2 : 0);
    if (!clips.empty() && !pathPicture_ && !isShownWholeByClip(b)) {
        const std::optional<kx::Rect> bounds = clipDisplayBounds();
        const kx::Rect area = bounds ? reach.intersection(*bounds).intersection(kx::Rect(0, 0, slideSize.width, slideSize.height))
                                     : reach;
        // Nothing of it shows.
        if (area.isNull() || !(area.width() > 0) || !(area.height() > 0)) return;
        if (placeClippedPath(shown->path, info, clips, area)) return;
    }

    const std::size_t elements = shown->path.elements().size();
    if (pathPicture_ || freeformsOnSlide_ >= kMostFreeforms || elements > kMostFreeformElements ||
        pathElementsOnSlide_ + elements > kMostPathElements) {
        // Without a picture the slide keeps its shapes.
        if (pathPicture_ || startPathPicture(*slide)) {
            drawOnPathPicture(shown->path, info, &state->clipBezierPaths());
            return;
        }
    }
    ++freeformsOnSlide_;
    pathElementsOnSlide_ += elements;
    auto shape = std::make_unique<KXPPTXFreeform>();
    shape->setRunCGPath(std::move(shown->path));
    shape->setSpInfo(info);
    shape->paragraphs().push_back(std::make_unique<KXPPTXParagraph>());
    // A highlight (or a paint that multiplies) goes under the first box of text it meets, which the
    // page drew before it: laid over the box, it hid the words it marks.
    std::vector<std::unique_ptr<KXPPTXShape>>& shapes = slide->sharepsArr();
    auto at = shapes.end();
    if (paintsUnderText(parser))
        at = std::find_if(shapes.begin(), shapes.end(), [&](const std::unique_ptr<KXPPTXShape>& s) {
            const auto* box = dynamic_cast<const KXPPTXTextbox*>(s.get());
            return box && textBoxArea(box->spInfo()).intersects(b);
        });
    shapes.insert(at, std::move(shape));
}

int KXPPTXPDFExporter::pictureDPI() const {
    return std::clamp(moreOptions() ? moreOptions()->imageDPI() : 144, 72, 600);
}

double KXPPTXPDFExporter::softMaskResolution() const { return kPictureScale; }

bool KXPPTXPDFExporter::startPathPicture(KXPPTXPage& slide) {
    const int dpi = pictureDPI();
    const kx::Size size = pageSize();
    pathPicture_ = KXDocxPathCanvas::createOver(kx::Rect(0, 0, size.width, size.height), dpi);
    if (!pathPicture_) return false;
    std::vector<std::unique_ptr<KXPPTXShape>>& shapes = slide.sharepsArr();
    pathPictureAt_ = shapes.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (auto* freeform = dynamic_cast<const KXPPTXFreeform*>(shapes[i].get())) {
            if (pathPictureAt_ == shapes.size()) pathPictureAt_ = kept;
            drawOnPathPicture(freeform->runCGPath(), freeform->spInfo());
            continue;
        }
        shapes[kept++] = std::move(shapes[i]);
    }
    shapes.resize(kept);
    pathPictureAt_ = std::min(pathPictureAt_, kept);
    return true;
}

namespace {

// The paint of a freeform, for drawing it into a picture.
KXDocxPathInfo paintOf(const KXPPTXFreeformInfo& info) {
    KXDocxPathInfo paint;
    paint.setFilled(info.filled());
    paint.setEvenOdd(info.evenOdd());
    paint.setFillcolor(info.fillcolor());
    paint.setFillAlpha(info.fillAlpha());
    paint.setStroked(info.stroked());
    paint.setStrokecolor(info.strokecolor());
    paint.setStrokeAlpha(info.strokeAlpha());
    paint.setStrokeweight(info.strokeweight());
    paint.setStrokeDashPattern(info.strokeDashPattern());
    paint.setStrokeDashPhase(info.strokeDashPhase());
    return paint;
}

}  // namespace

void KXPPTXPDFExporter::drawOnPathPicture(const kx::Path& displayPath, const KXPPTXFreeformInfo& info,
                                          const kx::ClipPathChain* clips) {
    pathPicture_->drawPath(displayPath, paintOf(info), clips && !clips->empty() ? clips : nullptr,
                           currentPageTransform());
}

bool KXPPTXPDFExporter::placeClippedPath(const kx::Path& displayPath, const KXPPTXFreeformInfo& info,
                                         const kx::ClipPathChain& clips, const kx::Rect& area) {
    const int dpi = static_cast<int>(kClipDPI);
    std::unique_ptr<KXDocxPathCanvas> canvas = KXDocxPathCanvas::createOver(area, dpi);
    if (!canvas || !canvas->drawPath(displayPath, paintOf(info), &clips, currentPageTransform())) return false;
    const double scale = canvas->scale();
    const kx::Rect pixels =
        kx::Rect(area.minX() * scale, area.minY() * scale, area.width() * scale, area.height() * scale).integral();
    KXPPTXImageInfo picture;
    picture.pixelWidth = canvas->pixelWidth();
    picture.pixelHeight = canvas->pixelHeight();
    picture.setDisplayRect(kx::Rect(pixels.minX() / scale, pixels.minY() / scale, picture.pixelWidth / scale,
                                    picture.pixelHeight / scale));
    picture.horizontalResolution = picture.verticalResolution = std::round(scale * 72.0);
    std::optional<std::string> file = canvas->writePicture();
    if (!file) return false;
    picture.imageTitle = file->substr(file->find_last_of('/') + 1);
    addPicture(*file, picture);
    return true;
}

bool KXPPTXPDFExporter::isCrowdedWithPictures(KXPPTXPage& slide) {
    return picturesOnSlide_ >= kMostPictures && (pathPicture_ || startPathPicture(slide));
}

kx::ImageRef KXPPTXPDFExporter::pictureOfFile(const std::string& file) {
    if (file != lastPictureFile_) {
        lastPicture_ = kx::readImageFile(file);
        lastPictureFile_ = file;
    }
    return lastPicture_;
}

void KXPPTXPDFExporter::placePathPicture() {
    freeformsOnSlide_ = pathElementsOnSlide_ = picturesOnSlide_ = 0;
    lastPicture_.reset();
    lastPictureFile_.clear();
    if (!pathPicture_) return;
    std::unique_ptr<KXDocxPathCanvas> canvas = std::move(pathPicture_);
    KXPPTXPage* slide = currentSlide();
    KXPPTXWriter* writer = pdfWriter();
    if (!slide || !writer) return;
    const double scale = canvas->scale();
    KXPPTXImageInfo info;
    info.pixelWidth = canvas->pixelWidth();
    info.pixelHeight = canvas->pixelHeight();
    info.setDisplayRect(kx::Rect(0, 0, info.pixelWidth / scale, info.pixelHeight / scale));
    info.horizontalResolution = info.verticalResolution = std::round(scale * 72.0);
    std::optional<std::string> file = canvas->writePicture();
    std::optional<std::string> id = file ? writer->collectImageWithPath(*file) : std::nullopt;
    if (!id) return;
    info.imageID = *id;
    info.imageTitle = file->substr(file->find_last_of('/') + 1);
    auto picture = std::make_unique<KXPPTXPicture>();
    picture->setPictInfo(info);
    picture->setRunImageID(*id);
    std::vector<std::unique_ptr<KXPPTXShape>>& shapes = slide->sharepsArr();
    shapes.insert(shapes.begin() + static_cast<std::ptrdiff_t>(std::min(pathPictureAt_, shapes.size())),
                  std::move(picture));
}

void KXPPTXPDFExporter::addPicture(const std::string& file, const KXPPTXImageInfo& info) {
    paintedOverText(kx::Rect(info.displayX, info.displayY, info.displayWidth, info.displayHeight));
    placePicture(file, info);
}

void KXPPTXPDFExporter::placePicture(const std::string& file, const KXPPTXImageInfo& info) {
    KXPPTXPage* slide = currentSlide();
    if (!slide) return;
    if (isCrowdedWithPictures(*slide)) {
        // Upright and unflipped, as the drawn pictures that come here are.
        if (kx::ImageRef picture = pictureOfFile(file))
            pathPicture_->drawImage(*picture,
                                    kx::AffineTransform{info.displayWidth, 0, 0, -info.displayHeight, info.displayX,
                                                        info.displayY + info.displayHeight},
                                    info.opacity);
        return;
    }
    std::optional<std::string> id = pdfWriter() ? pdfWriter()->collectImageWithPath(file) : std::nullopt;
    if (!id) return;
    ++picturesOnSlide_;
    auto picture = std::make_unique<KXPPTXPicture>();
    KXPPTXImageInfo placed = info;
    placed.imageID = *id;
    picture->setPictInfo(placed);
    picture->setRunImageID(*id);
    slide->addShape(std::move(picture));
    if (const KXPDFRenderState* state = topState(); state && state->paintedBlendMode() != 0)
        liftLettersOver(*slide, kx::Rect(info.displayX, info.displayY, info.displayWidth, info.displayHeight),
                        state->paintedBlendMode());
}

namespace {

// Whether a box holds a run whose letters show through a paint in `blendMode` as they are.
bool holdsKeptLetters(const KXPPTXTextbox& box, int blendMode) {
    for (const auto& paragraph : box.paragraphs())
        for (const auto& run : paragraph->runArray()) {
            if (!run || !run->rProperty.rgbColor || run->rProperty.noFill) continue;
            const std::string hex = kx::detail::hexColor(*run->rProperty.rgbColor);
            if (hex.empty()) continue;
            const unsigned long rgb = std::stoul(hex, nullptr, 16);
            const double colour[3] = {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
            if (kx::keepsLetters(blendMode, colour)) return true;
        }
    return false;
}

}  // namespace

void KXPPTXPDFExporter::liftLettersOver(KXPPTXPage& slide, const kx::Rect& area, int blendMode) {
    std::vector<std::unique_ptr<KXPPTXShape>>& shapes = slide.sharepsArr();
    if (shapes.empty()) return;
    std::vector<std::unique_ptr<KXPPTXShape>> lifted;
    const auto lifts = [&](const std::unique_ptr<KXPPTXShape>& shape) {
        const auto* box = dynamic_cast<const KXPPTXTextbox*>(shape.get());
        return box && textBoxArea(box->spInfo()).intersects(area) && holdsKeptLetters(*box, blendMode);
    };
    const auto last = std::prev(shapes.end());
    // The picture of the slide's paths goes in before the shape it stood before: as many places
    // nearer the front as boxes before it are lifted.
    std::size_t liftedBeforePaths = 0;
    for (auto it = shapes.begin(); it != last; ++it)
        if (lifts(*it)) {
            if (static_cast<std::size_t>(it - shapes.begin()) < pathPictureAt_) ++liftedBeforePaths;
            lifted.push_back(std::move(*it));
        }
    if (lifted.empty()) return;
    if (pathPicture_) pathPictureAt_ -= liftedBeforePaths;
    shapes.erase(std::remove(shapes.begin(), last, nullptr), last);
    for (auto& box : lifted) shapes.push_back(std::move(box));
}

void KXPPTXPDFExporter::removePicturesRepeatingText() {
    std::unordered_set<const KXPPTXShape*> echoes;
    for (const std::size_t n : picturesRepeatingText())
        if (n < picturesUnderText_.size() && picturesUnderText_[n]) echoes.insert(picturesUnderText_[n]);
    picturesUnderText_.clear();
    KXPPTXPage* slide = currentSlide();
    if (echoes.empty() || !slide) return;
    std::vector<std::unique_ptr<KXPPTXShape>>& shapes = slide->sharepsArr();
    // The picture of the slide's paths goes in as many places nearer the front as shapes before
    // it leave.
    std::size_t kept = 0, before = 0;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (echoes.count(shapes[i].get())) {
            if (i < pathPictureAt_) ++before;
            continue;
        }
        if (kept != i) shapes[kept] = std::move(shapes[i]);
        ++kept;
    }
    shapes.resize(kept);
    pathPictureAt_ -= std::min(pathPictureAt_, before);
}

void KXPPTXPDFExporter::didScanXObjectImage(KXPDFConentParser&, const std::shared_ptr<KXPDFXObject>& object) {
    const KXPDFRenderState* state = topState();
    if (!state || !object || object->getType() != KXPDFXObject::Image || failsPageForImage(*object)) return;
    const auto& image = static_cast<const KXPDFImageXObject&>(*object);
    std::string file = image.cachedImagePath();
    if (file.empty()) return;
    // An image beyond the decode budget was decoded at a lower resolution than it has.
    noteReducedImage(image);
    closeTextForPicture();
    // A picture thinner than a pixel on the slide (a rule drawn as an image) is shown a pixel
    // across.
    const kx::AffineTransform t = atLeastAcross(paintTransform(), 72.0 / pictureDPI());
    paintedOverText(placementOf(t).bounds());
    KXPPTXImageInfo info(t, *state);
    // What shows through the soft masks, blended as painted; nothing where a mask hides it all.
    bool hidden = false;
    const kx::PictureEffects effects = pictureEffects(placementOf(t).bounds(), &hidden);
    if (hidden) return;
    if (KXPPTXPage* slide = currentSlide(); slide && isCrowdedWithPictures(*slide)) {
        if (kx::ImageRef picture = pictureOfFile(file))
            pathPicture_->drawImage(*picture, t, info.opacity, &state->clipBezierPaths(), currentPageTransform());
        return;
    }
    if (!state->clipBezierPaths().empty() || effects.any()) {
        kx::ImageRef image = kx::readImageFile(file);
        if (!image) {
            // The cut-out of a picture that cannot be read shows nothing.
            std::fprintf(stderr, "didScanXObjectImage: image with path is null:%s!\n", file.c_str());
            image = kx::Image::make(1, 1, kx::PixelFormat::RGBA8);
        }
        const kx::Rect rect(info.displayX, info.displayY, info.displayWidth, info.displayHeight);
        if (std::optional<kx::CapturedPicture> cut = writeClippedImage(image, t, rect, kClipDPI, "Clip", effects)) {
            file = cut->path;
            info.setDisplayRect(cut->displayRect);
            info.pixelWidth = cut->pixelWidth;
            info.pixelHeight = cut->pixelHeight;
            info.horizontalResolution = info.displayWidth > 0 ? std::round(info.pixelWidth * 72.0 / info.displayWidth) : 0;
            info.verticalResolution = info.displayHeight > 0 ? std::round(info.pixelHeight * 72.0 / info.displayHeight) : 0;
            info.flipX = info.flipY = false;
            info.rotation = 0;
        } else if (effects.any()) {
            // Nothing of it shows through its masks.
            return;
        }
    }
    // Its area was counted where it was placed, turned as it is: the frame of a turned picture is
    // not the area it covers.
    const std::size_t placed = picturesOnSlide_;
    placePicture(file, info);
    KXPPTXPage* slide = currentSlide();
    // Placed as a picture of its own, in front (a paint that blends lifts the letters before it over
    // it: those are no text over it).
    if (!slide || picturesOnSlide_ == placed || slide->sharepsArr().empty() ||
        !dynamic_cast<const KXPPTXPicture*>(slide->sharepsArr().back().get()))
        return;
    if (const std::optional<std::size_t> n = keepPictureUnderText(image.cachedImagePath(), image.pixelSize(), t)) {
        if (picturesUnderText_.size() <= *n) picturesUnderText_.resize(*n + 1, nullptr);
        picturesUnderText_[*n] = slide->sharepsArr().back().get();
    }
}


void KXPPTXPDFExporter::closeTextUnder(const kx::Rect& area) {
    KXPPTXPage* slide = currentSlide();
    if (!slide || !slide->isUsingTextBox()) return;
    KXPPTXTextBoxInfo info = slide->cachedTextBoxInfo();
    const bool turned = isTurned(info.rotation);
    const double along = slide->cachedTextBoxWidthMax() + 10.0, across = slide->cachedTextBoxHeight();
    info.displayWidth = turned ? across : along;
    info.displayHeight = turned ? along : across;
    if (textBoxArea(info).intersects(area)) closeTextForPicture();
}

void KXPPTXPDFExporter::didScanPaintShading(KXPDFConentParser&, const std::shared_ptr<KXPDFShading>& shading) {
    const KXPDFRenderState* state = topState();
    if (!state || !shading) return;
    std::optional<kx::CapturedPicture> picture = writeShadingPicture(*shading, kPictureScale);
    if (!picture) return;
    closeTextUnder(picture->displayRect);
    addPicture(picture->path, drawnPictureInfo(paintTransform(), *state, *picture, true));
}

void KXPPTXPDFExporter::didScanPatternPath(KXPDFConentParser&, const kx::Path& path, bool stroke, bool fill) {
    const KXPDFRenderState* state = topState();
    if (!state || path.isEmpty()) return;
    std::optional<kx::CapturedPicture> picture = writePatternPicture(path, stroke, fill, kPictureScale);
    if (!picture) return;
    closeTextUnder(picture->displayRect);
    addPicture(picture->path, drawnPictureInfo(paintTransform(), *state, *picture, false));
}
