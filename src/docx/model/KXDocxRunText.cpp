#include "docx/model/KXDocxRunText.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "docx/model/KXDocxFontStandIn_p.h"
#include "docx/model/KXDocxManager.h"
#include "docx/model/KXDocxUtilities.h"
#include "fonts/KXPDFFontUtilities.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/Format.h"
#include "platform/Numeric.h"
#include "platform/TextBreaks.h"
#include "platform/Unicode.h"
#include "util/KXConverterUtilities.h"

namespace {

constexpr std::string_view W = KXOpenXMLNameSpace::nameSpace_w();
constexpr std::string_view kXMLNamespace = "http://www.w3.org/XML/1998/namespace";

// The width a face sets a text at: as its character map gives it, else as its glyphs are drawn
// (characters the face lacks come from a fallback face).
double widthInFace(const std::string& face, double size, std::u16string_view text) {
    const double width = KXPDFFontUtilities::SystemFontNameWidthOfString(face, size, text);
    return width > 0 ? width : KXPDFFontUtilities::SystemFontNameWidthOfStringAsDrawn(face, size, text);
}

// The width a face sets a text at in small capitals: each stretch of small letters as capitals at
// four fifths of the size (as the word processors draw them), the rest at the size.
double smallCapitalsWidth(const std::string& face, double size, std::u16string_view text) {
    double width = 0;
    std::u16string piece;
    bool small = false;
    auto flush = [&] {
        if (!piece.empty()) width += widthInFace(face, small ? 0.8 * size : size, piece);
        piece.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const char32_t c = kx::nextCodePoint(text, i);
        const char32_t capital = kx::capitalOf(c);
        if ((capital != c) != small) {
            flush();
            small = capital != c;
        }
        kx::appendUtf16(piece, capital);
    }
    flush();
    return width;
}

// The most LibreOffice condenses a character, as a part of its size.
constexpr double kCondensingLimit = 1.0 / 6.0;

// White space and line breaks are all in the Basic Multilingual Plane: one UTF-16 unit each.
bool isBlankUnit(char16_t c) { return kx::isWhitespaceOrNewline(c); }

// The width of the blank of a font that shows none and that no face measures, per point of size.
constexpr double kBlankShareOfSize = 0.25;

// A style whose face sets its text wider than the page by more than a twentieth is narrowed by
// scale: condensed by spacing, its letters would touch. Closer than that, spacing takes the
// difference unseen, and the face keeps its shape.
constexpr double kFittedShare = 0.95;
// Condensed by more than this share of its size a character, a word's letters close up.
constexpr double kSeenCondensing = 1.0 / 30.0;

}  // namespace

std::shared_ptr<KXDocxRun> KXDocxRunText::copy() const {
    return std::shared_ptr<KXDocxRunText>(new KXDocxRunText(*this));
}

std::string KXDocxRunText::description() const {
    const KXPDF_CTMInfo& g = ctmInfo();
    const KXDocx_RPr& r = rProperty();
    return kx::format(
        "<KXDocxRunText: %p:[pdfScanIndex:%llu~%llu][textScanIndex:%llu~%llu][annot:%lld][yBase:%f]"
        "[topLeft:%f,%f][frame:%f,%f,%f,%f][fontSize:%f,%f][textWidth:%f][spaceWidth:%f][inside:%f][outside:%f]"
        "[font:%s][sz:%f][b:%d][i:%d][script:%d][text:%s]>",
        static_cast<const void*>(this), static_cast<unsigned long long>(pdfScanIndex()),
        static_cast<unsigned long long>(pdfScanLength()), static_cast<unsigned long long>(textScanIndex_),
        static_cast<unsigned long long>(textScanLength_), static_cast<long long>(pdfAnnotionIndex()), g.yBase,
        g.topLeft.x, g.topLeft.y, g.frame.origin.x, g.frame.origin.y, g.frame.size.width, g.frame.size.height,
        g.fontSize.width, g.fontSize.height, textWidth_, spaceWidth_, insideSpacing_, outsideSpacing_,
        r.rFonts.ascii.c_str(), r.sz, r.b, r.i, r.scrpit, kx::utf16ToUtf8(runText_).c_str());
}

bool KXDocxRunText::isDuplicateRunText(const KXDocxRunText& other) const {
    // Text drawn over itself lies within a fraction of its width of itself; the same letter twice
    // in a row ("ll" in small type) stands a whole letter further on, which may be less than the
    // 1.5 points allowed.
    // The colour is not compared: a page whose transparency was flattened draws its text a second
    // time in another colour where it crosses a tinted box, and both copies stood in the line, the
    // text twice over.
    const double dx = std::fabs(ctmInfo().xLeft - other.ctmInfo().xLeft), point = pagePoint_;
    KXDocx_RPr otherProperty = other.rProperty();
    otherProperty.color = rProperty().color;
    return runText_ == other.runText_ && dx <= 1.5 * point && dx < 0.5 * ctmInfo().frame.width() &&
           std::fabs(ctmInfo().yBase - other.ctmInfo().yBase) <= 1.0 * point &&
           KXDocxRPrIsEqual(rProperty(), otherProperty);
}

bool KXDocxRunText::isBankSpaceRunText() const {
    return rProperty().u == 0 && rProperty().strikethrough == 0 && KXConverterUtilities::isBlankString(runText_);
}

kx::Rect KXDocxRunText::trimBehindTextRect() const {
    kx::Rect frame = ctmInfo().frame;
    for (auto it = runText_.rbegin(); it != runText_.rend() && isBlankUnit(*it); ++it) frame.size.width -= spaceWidth_;
    return frame;
}

std::shared_ptr<KXDocxRunText> KXDocxRunText::splitBlackSpaceRunTextBehind() {
    if (pdfScanLength() < 2) return nullptr;
    // The blank takes the last position of the run's range; at position 0 there is none before it
    // to step back to (an unsigned index would wrap round to the end of the page).
    if (pdfScanIndex() > 0) setPdfScanIndex(pdfScanIndex() - 1);

    double gap = 0;
    if (!runText_.empty() && isBlankUnit(runText_.back())) {
        std::u16string text = runText_;
        text.pop_back();
        setRunText(std::move(text));
        updateToNewFontWidth(textWidth_ - spaceWidth_);
        gap = spaceWidth_;
    }

    auto blank = std::make_shared<KXDocxRunText>();
    blank->setIsAnnotion(isAnnotion());
    blank->setPdfAnnotionIndex(pdfAnnotionIndex());
    blank->setPdfScanIndex(pdfScanIndex() + pdfScanLength());
    blank->setPdfScanLength(1);
    blank->setPdfScanIndex_BegainText(pdfScanIndex_BegainText_);
    blank->setPdfScanIndex_ShowText(pdfScanIndex_ShowText_);
    blank->setPagePoint(pagePoint_);
    blank->drawnShare_ = drawnShare_;
    blank->fittedScale_ = fittedScale_;
    blank->measuredInFace_ = measuredInFace_;
    // A blank of the run's face and size is as high a line as the run: of unknown height, it made
    // its whole line's height unknown.
    blank->wordSingleLineHeight_ = wordSingleLineHeight_;
    blank->wordSingleLineBlankTop_ = wordSingleLineBlankTop_;
    KXDocx_RPr property = rProperty();
    property.spacing = 0;
    blank->setRProperty(property);
    blank->setRunText(u" ");
    blank->setTextWidth(spaceWidth_);
    blank->setSpaceWidth(spaceWidth_);
    blank->setInsideSpacing(0);
    blank->setOutsideSpacing(gap);

    const kx::Rect frame = ctmInfo().frame;
    const double right = frame.origin.x + frame.size.width;
    const double top = frame.origin.y;
    const double bottom = frame.origin.y + frame.size.height;
    KXPDF_CTMInfo g = ctmInfo();
    g.xLeft = right;
    g.xRight = right + spaceWidth_;
    g.yTop = top;
    g.yDescent = bottom;
    g.yBottom = bottom;
    g.frame = kx::Rect(right, top, spaceWidth_, frame.size.height);
    g.topLeft = {right, top};
    g.bottomLeft = {right, bottom};
    blank->setCtmInfo(g);
    return blank;
}

double KXDocxRunText::addBlankSpaceTextBehind() {
    runText_.push_back(u' ');
    textWidth_ += spaceWidth_;
    setCtmInfo(KXCTMInfoWidenRight(ctmInfo(), spaceWidth_));
    return spaceWidth_;
}

void KXDocxRunText::addDrawnCharacterBehind(char16_t character, double right) {
    const double width = std::max(0.0, right - ctmInfo().xRight);
    runText_.push_back(character);
    isSpaceLast_ = false;
    textWidth_ += width;
    setCtmInfo(KXCTMInfoWidenRight(ctmInfo(), width));
}

void KXDocxRunText::updateToNewFontWidth(double width) {
    textWidth_ = width;
    KXPDF_CTMInfo g = ctmInfo();
    g.frame.size.width = width;
    g.xRight = g.xLeft + width;
    setCtmInfo(g);
}

kx::Rect KXDocxRunText::displayRect() const { return ctmInfo().frame; }

double KXDocxRunText::doubleBottomLine() const {
    const kx::Rect& frame = ctmInfo().frame;
    double h = wordSingleLineHeight_ > 0 ? wordSingleLineHeight_ : frame.size.height;
    return frame.origin.y + 1.5 * h + 1;
}

void KXDocxRunText::setRunText(std::u16string text) {
    runText_ = std::move(text);
    if (runText_.empty()) {
        isSpaceFirst_ = false;
        isSpaceLast_ = false;
        return;
    }
    if (runText_.front() == u' ') isSpaceFirst_ = true;
    if (runText_.back() == u' ') isSpaceLast_ = true;
}

KXDocxRunText::OptimizedStyle KXDocxRunText::optimizedStyle(const KXDocx_RPr& original, bool replaceFont) {
    OptimizedStyle style;
    KXDocx_RPr property = original;
    const float s = property.sz;
    // Word sets sizes in half points. A size that is no number, or none at all, stays as it is:
    // there is no width to give back.
    const bool sized = std::isfinite(s) && s > 0;
    const float s2 = sized ? std::floor(2.0f * s) / 2.0f : s;
    style.size = s;
    style.roundedSize = s2;
    style.scale = sized && s2 > 0 ? s2 / s : 1.0f;

    // The face Word's metrics are taken from.
    std::string fontName = property.rFonts.ascii;
    if (replaceFont) {
        if (KXPDFFontUtilities::SystemFontNameIsExist(fontName)) {
            style.measuringFace = fontName;
        } else if (KXPDFFontUtilities::SystemFontNameIsExist(property.rFonts_replace.ascii)) {
            style.measuringFace = property.rFonts_replace.ascii;
            property.rFonts = property.rFonts_replace;
            fontName = property.rFonts.ascii;
        } else if (const kx::detail::FontStandIn& standIn =
                       kx::detail::fontStandIn(property.rFonts_replace.ascii, property.b, property.i);
                   !standIn.installedFace.empty()) {
            // Neither font is installed, but the word processor's font for the replacement has a
            // metric-compatible stand-in here: the document names the one, the other measures.
            style.measuringFace = standIn.installedFace;
            property.rFonts = {standIn.wordName, standIn.wordName, standIn.wordName, standIn.wordName};
            fontName = standIn.installedFace;
        }
    }
    property.sz = s2;
    property.szCs = s2;
    property.spacing = 0;
    style.record = std::make_shared<const KXDocx_RPr>(std::move(property));
    // The same for every run of the style: measured once here.
    if (!style.measuringFace.empty())
        style.blankWidth = KXPDFFontUtilities::SystemFontNameWidthOfString(style.measuringFace, s2, u" ");
    style.metricsFace = KXPDFFontUtilities::SystemFontNameIsExist(fontName);
    if (style.metricsFace) {
        style.lineHeightFactor = KXDocxManager::WordLineHeight(fontName);
        if (style.lineHeightFactor > 0) style.ascentFactor = KXDocxManager::WordLineAscentFactor(fontName);
    }
    return style;
}

void KXDocxRunText::optimizePropertyAtStart(bool replaceFont, PropertyCache* cache) {
    OptimizedStyle local;
    const OptimizedStyle* style = nullptr;
    std::unordered_map<std::u16string, double>* widths = nullptr;
    if (cache) {
        const KXDocx_RPr* key = sharedRProperty().get();
        auto it = cache->styles.find(key);
        if (it == cache->styles.end()) it = cache->styles.emplace(key, optimizedStyle(rProperty(), replaceFont)).first;
        style = &it->second;
        if (!style->measuringFace.empty()) widths = &cache->textWidths[key];
    } else {
        local = optimizedStyle(rProperty(), replaceFont);
        style = &local;
    }
    const float s2 = style->roundedSize, q = style->scale;
    measuredSize_ = s2;

    double inside = insideSpacing_ + (1.0 - q) * textWidth_;
    double blankWidth = q * spaceWidth_;
    if (!style->measuringFace.empty()) {
        // The text takes the width it has in the font Word will set it in, and the spacing spreads
        // the rest of its place on the page over it. Its place stays where the PDF shows it: the
        // gaps between runs, from which lines and words are made, are the page's own. (Widths of
        // another font put into the geometry would open gaps inside words and close them between.)
        // Characters the font lacks (glyph numbers of a font without a character map, letters of
        // another script) are drawn by the word processor in a fallback face with widths of its
        // own: measured as they will be drawn, the spacing and scale bring them back to their
        // place. Left at the page's width, they set the run wider or narrower than its place and
        // its line wraps.
        auto measure = [&] {
            const std::string& face = style->measuringFace;
            if (style->record->capsStyle == KXDocx_RPr::kSmallCaps) return smallCapitalsWidth(face, s2, runText_);
            return widthInFace(face, s2, runText_);
        };
        double width = 0;
        if (widths) {
            auto [known, fresh] = widths->try_emplace(runText_, 0.0);
            if (fresh) known->second = measure();
            width = known->second;
        } else {
            width = measure();
        }
        if (width > 0) {
            inside = insideSpacing_ + ctmInfo().frame.size.width - width;
            textWidth_ = width;
            if (cache) {
                const auto shown = static_cast<std::size_t>(std::count_if(
                    runText_.begin(), runText_.end(), [](char16_t c) { return !isBlankUnit(c); }));
                if (shown > 0) {
                    StyleWidths& sum = cache->widths[style->record.get()];
                    sum.page += ctmInfo().frame.size.width;
                    sum.face += width;
                    sum.characters += shown;
                }
            }
        }
        blankWidth = style->blankWidth > 0 ? style->blankWidth : q * spaceWidth_;
        measuredInFace_ = style->blankWidth > 0;
    }

    // A font that shows no blank (a subset without one, as TeX's fonts are embedded) and that no
    // face measures still has its words parted by blanks the word processor draws, about a quarter
    // of its size wide: Times New Roman's blank, a little under Arial's, the faces that stand in for
    // most such fonts where they are installed. Taken as none, every gap between its words read as
    // a tab on a machine without those faces, lines of it never joined, and a blank put between
    // two words took no width.
    if (!(blankWidth > 0) && s2 > 0) blankWidth = kBlankShareOfSize * s2;
    spaceWidth_ = static_cast<float>(blankWidth);
    insideSpacing_ = static_cast<float>(inside);
    // The record keeps no spacing of its own: a run writes its spacing from insideSpacing and
    // outsideSpacing, and the runs of one style share one record.
    setRProperty(style->record);

    if (style->metricsFace) {
        const double h = style->lineHeightFactor;
        if (h > 0) {
            wordSingleLineHeight_ = h * s2;
            wordSingleLineBlankTop_ = std::max(0.0, h * s2 * style->ascentFactor - s2);
        } else {
            wordSingleLineHeight_ = 0;
            wordSingleLineBlankTop_ = 0;
        }
    }
}

void KXDocxRunText::FitFacesEvenly(const KXDocxRunTextArray& runs, const PropertyCache& cache) {
    for (const auto& run : runs) {
        const auto it = cache.widths.find(run->sharedRProperty().get());
        // A style of one character is a glyph, not a face: isScaledToItsPlace decides for it.
        if (it == cache.widths.end() || it->second.characters < 2 || !(it->second.face > 0)) continue;
        const double share = it->second.page / it->second.face;
        if (share < kFittedShare) run->fittedScale_ = static_cast<float>(std::max(1.0, std::round(100.0 * share)));
    }
}

double KXDocxRunText::fittedNarrowing() const {
    if (!(fittedScale_ < 100) || !(textWidth_ > 0)) return 0;
    return (1.0 - fittedScale_ / 100.0) * textWidth_;
}

double KXDocxRunText::narrowedPastCondensingLimit(KXDocx_RPr& property, double total, const SpacedText& n) const {
    // A run of a face fitted to its place as a whole takes the face's scale, and its spacing only
    // the difference of its own words; what is past the limit below narrows it further.
    double base = 100;
    if (const double fitted = fittedNarrowing(); fitted > 0) {
        base = fittedScale_;
        property.w = fittedScale_;
        total += fitted;
    }
    // LibreOffice condenses a character by at most a sixth of its size (in whole twentieths of a
    // point), whatever spacing is written; a run whose font sets it much wider than its place on
    // the page (a condensed face set in a normal one, characters from a fallback font) would keep
    // the rest of its width and push its line past its paragraph. Such a run is scaled narrower
    // to its place instead, which every reader applies, and keeps what the whole percent leaves
    // as spacing: narrowed alike, as a condensed face is, no narrow glyph runs back over the one
    // before it. A lone character is scaled only as far as its face sets it wider than its own
    // place on the page (isScaledToItsPlace): one set over its neighbour (a fraction, an accent)
    // keeps its shape, its overlap is where it stands, not the width of a face.
    // A word its face sets wider than its place by more than a twentieth, and that spacing would
    // condense by more than a thirtieth of its size a character, is narrowed by scale too:
    // condensed by spacing up to the limit, its letters touched beside words scaled past it (a face
    // of capitals wider than the one that stands in for it, a typewriter face set in a
    // proportional one). Less than that (the kern of a pair in a short word) spacing takes unseen.
    const bool lone = !(n.characters >= 2);
    const double each = total / SpacedCharacters(total, n);
    const bool tooWide = !(each >= -condensingLimit(property)) ||
                         (!(total >= -(1.0 - kFittedShare) * base / 100.0 * textWidth_) &&
                          !(each >= -static_cast<double>(property.sz) * kSeenCondensing));
    if (lone ? !isScaledToItsPlace() : !(textWidth_ > 0) || !tooWide) return total;
    const double narrowed =
        lone ? insideSpacing_ + fittedNarrowing() + std::min(kx::finiteOr(outsideSpacing_), 0.0) : total;
    const double scale = std::floor(base + 100.0 * narrowed / textWidth_);
    if (!(scale < base)) return total;
    property.w = static_cast<float>(std::max(scale, 1.0));
    const double left = total - (property.w - base) / 100.0 * textWidth_;
    // A lone character takes all its narrowing in its scale: spacing that condensed it further
    // could set it narrower than nothing, and LibreOffice then breaks its line as if it were wide.
    return lone ? std::max(left, 0.0) : left;
}

bool KXDocxRunText::isScaledToItsPlace() const {
    return spacedText().characters < 2 && textWidth_ > 0 &&
           insideSpacing_ + fittedNarrowing() < -condensingLimit(rProperty());
}

double KXDocxRunText::condensingLimit(const KXDocx_RPr& property) {
    // One twentieth short of LibreOffice's limit: negative spacing is written rounded down.
    return std::max(0.0, std::floor(static_cast<double>(property.sz) * 20.0 * kCondensingLimit) - 1.0) / 20.0;
}

double KXDocxRunText::SpacedCharacters(double total, const SpacedText& n) {
    // LibreOffice spaces every character of a stretch of alike runs but its last; Word spaces every
    // one. Condensing is spread over all but the last character, so that a run comes out no wider
    // than its place in either reader: LibreOffice applies all of it, and Word condenses the last
    // character too and sets the run narrower by that character's share. Spacing that widens a
    // run is spread over every character: the reader that leaves the last one out sets it narrower.
    // A character is what the reader spaces as one: a letter with the marks set on it (a Thai vowel
    // or tone mark, an accent written apart) is spaced once, so condensing is spread over such
    // characters; counted a unit each, each mark's share was never applied and a line of them came
    // out wider than its place. Widening stays spread over every unit: a reader that spaced a mark
    // on its own would set the run wider than its place.
    if (total < 0 && n.characters >= 2) return n.characters - 1;
    return total < 0 && n.units >= 2 ? n.units - 1 : n.units;
}

KXDocxRunText::SpacedText KXDocxRunText::spacedText() const {
    const double units = static_cast<double>(runText_.size());
    return {units, static_cast<double>(kx::composedCharacterCount(runText_))};
}

double KXDocxRunText::writtenTextWidth(const KXDocx_RPr& property) const {
    // A run set in a smaller type than it was measured in (no larger than its line) is that much
    // narrower.
    const double size =
        measuredSize_ > 0 && property.sz > 0 && property.sz < measuredSize_ ? property.sz / measuredSize_ : 1.0;
    return kx::finiteOr((property.w > 0 ? property.w / 100.0 : 1.0) * size * textWidth_);
}

double KXDocxRunText::spacingGoingNoFurtherBack(const KXDocx_RPr& property, double total, double spaced) const {
    const double spacing = kx::finiteOr(total / spaced);
    if (!(spacing < 0)) return spacing;
    // A run whose next one begins before it (a mark set back over the letters, text drawn from
    // right to left) is never written narrower than nothing: LibreOffice breaks the line of a run
    // that goes back at every character, as if each were as wide as the line. Negative spacing is
    // written rounded down, so what is left of the run's width is taken in whole twentieths, less
    // one for the reader's own rounding.
    const double most = std::floor(20.0 * writtenTextWidth(property) / spaced) - 1.0;
    if (!(most > 0)) return 0;
    return std::max(spacing, -(most - 0.5) / 20.0);
}

KXDocx_RPr KXDocxRunText::writtenRProperty() const {
    KXDocx_RPr property = rProperty();
    SpacedText n = spacedText();
    if (n.units < 1) n = {1, 1};
    const double total = narrowedPastCondensingLimit(property, kx::finiteOr(insideSpacing_ + outsideSpacing_), n);
    property.spacing = static_cast<float>(spacingGoingNoFurtherBack(property, total, SpacedCharacters(total, n)));
    return property;
}

KXDocx_RPr KXDocxRunText::writtenRProperty(double& carried) const {
    KXDocx_RPr property = rProperty();
    const SpacedText n = spacedText();
    if (n.units == 0) return writtenRProperty();
    const double total =
        narrowedPastCondensingLimit(property, kx::finiteOr(insideSpacing_ + outsideSpacing_ + carried), n);
    const double spaced = SpacedCharacters(total, n);
    // What the run cannot go back is carried into the runs after it, as its rounding is.
    property.spacing = static_cast<float>(spacingGoingNoFurtherBack(property, total, spaced));
    carried = kx::finiteOr(total - spaced * KXDocxUtilities::SpacingTwips(property.spacing) / 20.0);
    return property;
}

void KXDocxRunText::writeWithXMLWriter(XMLFileWriter& writer) {
    writeWithRProperty(writtenRProperty(), writer);
}

void KXDocxRunText::writeWithRProperty(const KXDocx_RPr& property, XMLFileWriter& writer) const {
    writer.writeStartElementWithNamespace(W, "r");
    KXDocxUtilities::WriteRProperty(property, writer);
    writer.writeStartElementWithNamespace(W, "t");
    // Word drops blanks at either end of a text unless it is told to keep them.
    if (!runText_.empty() && (isBlankUnit(runText_.front()) || isBlankUnit(runText_.back())))
        writer.writeAttributeWithNamespace(kXMLNamespace, "space", "preserve");
    writer.writeCharacters(std::u16string_view(runText_));
    writer.writeEndElement();
    writer.writeEndElement();
}

void KXDocxRunText::UpdateRunTextArrayPDFScanIndex(KXDocxRunTextArray& runs) {
    kx::detail::stableSortByKey(runs, [](const std::shared_ptr<KXDocxRunText>& r) { return r->pdfScanIndex(); });
    std::uint64_t k = 0;
    for (auto& run : runs) {
        run->setTextScanIndex(k);
        run->setTextScanLength(1);
        k += run->textScanLength();
    }
}

kx::Rect KXDocxRunText::FrameOfRunTextArray(const KXDocxRunTextArray& runs) {
    if (runs.empty()) return kx::Rect::zero();
    kx::Rect frame = runs.front()->ctmInfo().frame;
    for (size_t i = 1; i < runs.size(); ++i) frame = frame.unionWith(runs[i]->ctmInfo().frame);
    return frame;
}

std::shared_ptr<KXDocxRunText> KXDocxRunText::FindBottomAfterRunText(const KXDocxRunTextArray& runs) {
    return kx::detail::findByKey(runs, [](const std::shared_ptr<KXDocxRunText>& r) { return r->doubleBottomLine(); },
                                 true);
}

std::shared_ptr<KXDocxRunText> KXDocxRunText::FindMinBaseLineRunText(const KXDocxRunTextArray& runs) {
    return kx::detail::findByKey(runs, [](const std::shared_ptr<KXDocxRunText>& r) { return r->ctmInfo().yBase; });
}

KXDocxRunTextArray KXDocxRunText::CollectSameBaseLineRunTexts(const KXDocxRunTextArray& runs) {
    KXDocxRunTextArray out;
    if (runs.empty()) return out;
    const double base = runs.front()->ctmInfo().yBase;
    out.push_back(runs.front());
    for (size_t i = 1; i < runs.size(); ++i)
        if (std::fabs(runs[i]->ctmInfo().yBase - base) < 1.0) out.push_back(runs[i]);
    return out;
}

KXDocxRunTextArray KXDocxRunText::FindSameAnnotionRunText(const KXDocxRunTextArray& runs) {
    KXDocxRunTextArray out;
    if (runs.empty()) return out;
    const std::int64_t index = runs.front()->pdfAnnotionIndex();
    out.push_back(runs.front());
    for (size_t i = 1; i < runs.size(); ++i)
        if (runs[i]->isAnnotion() && runs[i]->pdfAnnotionIndex() == index) out.push_back(runs[i]);
    return out;
}

std::vector<KXDocxRunTextArray> KXDocxRunText::FindGroupSameAnnotionRunText(KXDocxRunTextArray& runs) {
    // Each group is the first run left and the later annotation runs of its annotation; the runs of
    // one annotation are found through an index instead of a search of everything left.
    std::unordered_map<std::int64_t, std::vector<size_t>> byAnnotation;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i]->isAnnotion()) byAnnotation[runs[i]->pdfAnnotionIndex()].push_back(i);
    std::vector<bool> taken(runs.size(), false);
    std::vector<KXDocxRunTextArray> groups;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (taken[i]) continue;
        taken[i] = true;
        KXDocxRunTextArray group{runs[i]};
        auto it = byAnnotation.find(runs[i]->pdfAnnotionIndex());
        if (it != byAnnotation.end()) {
            for (size_t p : it->second) {
                if (p <= i || taken[p]) continue;
                taken[p] = true;
                group.push_back(runs[p]);
            }
            // Every run before i is taken already (each began a group or joined one), and those
            // after it have just joined this group: nothing of this annotation is left.
            it->second.clear();
        }
        groups.push_back(std::move(group));
    }
    runs.clear();
    return groups;
}
