// Text that is not upright on the page, and the text of free-text annotations, as floating text.
//
// Text turned by about 90, 180 or 270 degrees gathers in one open text box, line by line, each line
// a paragraph of the box; text at any other angle, or mirrored, gathers along one text path, a
// single string drawn along a straight line. Both close when a string does not fit and become
// page objects, written as VML shapes in front of the text.
//
// The box is measured in its own frame: along its baseline (u) and across its lines (v, growing
// from one line to the next), whatever way it is turned on the page. Its frame on the page is
// anchored at the corner where its text starts (the top of its first glyph); the box writer places
// it from there by its rotation.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "docx/model/KXDocxCounters.h"
#include "docx/model/KXDocxUtilities.h"
#include "docx/page/KXDocxPDFExporter.h"
#include "docx/page/KXDocxPage.h"
#include "fonts/KXPDFFont.h"
#include "fonts/KXPDFFontDescriptor.h"
#include "fonts/KXPDFFontUtilities.h"
#include "pdf/interpreter/KXPDFConentParser.h"
#include "pdf/state/KXPDFRenderState.h"
#include "platform/Numeric.h"
#include "platform/TextBreaks.h"
#include "platform/Unicode.h"
#include "util/WordGaps.h"

namespace {

// Inside a box, a gap of more blanks than this is a gap of this many: a hostile advance or a font
// with a hair-thin blank would otherwise fill the box with blanks.
constexpr double kMaxGapBlanks = 64;
// A line step this large or larger is no longer the box's next line.
constexpr double kMaxLineStep = 96;
// How far off its line, across it or back along it, a glyph may stand and still go on along the
// open text path, in ems of the glyph.
constexpr double kTextPathTolerance = 0.25;

// The box's frame: the direction of its baseline and the direction from one line to the next.
struct BoxFrame {
    kx::Point along, across;

    explicit BoxFrame(double degrees) {
        const double r = kx::finiteOr(degrees) * std::numbers::pi / 180.0;
        along = {std::cos(r), std::sin(r)};
        // Display space runs y downward: the next line lies a quarter turn clockwise of the baseline.
        across = {-along.y, along.x};
    }
    double u(kx::Point p) const { return p.x * along.x + p.y * along.y; }
    double v(kx::Point p) const { return p.x * across.x + p.y * across.y; }
};

kx::Point baseOf(const KXPDF_CTMInfo& g) { return {g.xBase, g.yBase}; }
// The top of the glyph above its baseline origin: where a line of the box starts.
kx::Point topOf(const KXPDF_CTMInfo& g) { return {g.xTop, g.yTop}; }

// The rotation a text box takes for a glyph rotation.
double bucketOf(double r) {
    if (r < 5) return 0;
    if (r > 85 && r < 95) return 90;
    if (r > 175 && r < 185) return 180;
    if (r > 265 && r < 275) return 270;
    return r;
}

// The blanks that stand for a gap of `dx` along a line whose blank is `sw` wide and whose type is
// `size` along the line: one for each whole blank's width (counted in single precision), at most
// kMaxGapBlanks. A narrower gap that still parts two words (kx::separatesWords) is one blank, unless
// a blank already stands where the two pieces meet: words set apart by a move of the pen a little
// narrower than the font's blank (a TJ number), or in a font that gives no blank width, would
// otherwise run together.
size_t gapBlanks(double dx, double sw, double size, bool blankAtJoin) {
    if (!std::isfinite(dx)) return 0;
    const double blanks = sw > 0 ? std::floor(static_cast<float>(dx / sw)) : 0;
    if (blanks >= 1) return static_cast<size_t>(std::min(blanks, kMaxGapBlanks));
    return !blankAtJoin && kx::separatesWords(dx, size) ? 1 : 0;
}

// The room a box turned a quarter keeps around its text, on the sides where its text ends: the
// word processor sets its lines in its own faces and inside margins of its own.
// - Along its lines, up to half as long again as the longest (indent and text), as far as the page
//   goes: a narrow face's wide stand-in sets a line longer than the page's face does, and a box as
//   long as the line on the page wrapped it, its second line, outside the box, not seen.
// - Across them, 10 points more than the lines' heights, as along them: a reader may keep a margin
//   inside a turned box on either side of its lines whatever inset the box gives (about 3.5 points
//   each side), and the line of a margin note or an axis title in a box only as broad as the line is
//   high lost its glyphs' feet past the box's edge, or showed as a few specks.
// The room past the text is empty: a turned box is neither filled nor stroked, and its text stands
// at its start. (A box upside down keeps its size: a reader that turns the box about its middle and
// sets the text from the corner it knows moved its text by all the room given.)
constexpr double kStandInLengthRoom = 1.5;
constexpr double kTurnedBoxMargin = 10;

// The length and breadth of a box turned a quarter: its longest line and its lines' heights, with
// the room above as far as the page goes from where its text starts.
kx::Size quarterTurnedBoxSize(const KXDocxTextBoxInfo& box, double longest, double lines, const KXDocx_PgSz& page) {
    const double w = page.w, h = page.h, x = box.displayX, y = box.displayY;
    // Reading down, the lines run to the page's foot and follow one another leftward; reading up,
    // they run to its head and follow one another rightward.
    const kx::Point room = box.rotation == 90 ? kx::Point{h - y, x} : kx::Point{y, w - x};
    const double along = std::min(longest * kStandInLengthRoom + kTurnedBoxMargin, kx::finiteOr(room.x));
    const double across = std::min(lines + kTurnedBoxMargin, kx::finiteOr(room.y));
    return {std::max(longest + 10, along), std::max(lines, across)};
}

bool isBlankAt(const std::u16string& text, bool atEnd) {
    return !text.empty() && kx::isWhitespaceOrNewline(atEnd ? text.back() : text.front());
}

// The line properties of a text-box paragraph.
KXDocx_PPr textBoxLine(KXDocx_PPr p, double lineHeight, double indent) {
    p.spacing.before = 0;
    p.spacing.after = 0;
    p.spacing.line = static_cast<float>(lineHeight);
    p.spacing.lineRule = "exact";
    p.ind.firstLine = 0;
    p.ind.left = static_cast<float>(indent);
    p.jc = 0;
    return p;
}

}  // namespace

bool KXDocxPDFExporter::isMirroredText() const {
    // Display space runs y downward: a text transform that is not mirrored turns the orientation
    // round, and its determinant is below 0.
    const kx::AffineTransform t = currentDisplayTextTransform();
    return static_cast<float>(t.a * t.d - t.b * t.c) > 0;
}

kx::TextPlace KXDocxPDFExporter::placeOfText(const KXPDF_CTMInfo& g) const {
    // Mirrored text is drawn along a path whatever its angle: a box cannot mirror its text.
    if (g.flip || isMirroredText()) return kx::TextPlace::TextPath;
    // Only text turned by less than 5 degrees is main text; the angle counts clockwise, so a
    // baseline that rises to the right at all (358 degrees) is turned text.
    const double b = bucketOf(g.rotation);
    if (b == 0) return kx::TextPlace::MainText;
    if (b == 90 || b == 180 || b == 270) return kx::TextPlace::TextBox;
    return kx::TextPlace::TextPath;
}

double KXDocxPDFExporter::textBoxAngle(double rotation) const { return bucketOf(rotation); }

bool KXDocxPDFExporter::opensTextBox(const std::u16string& text) const { return !(text.size() == 1 && text[0] < 0x20); }

double KXDocxPDFExporter::textBoxSpaceWidth() const {
    // The font's word space as it advances along the baseline. (Measured across the page, as for
    // upright text, the advance of text reading up or down the page is nothing, or the height of
    // its glyphs, and every word gap of such text would come out as no blank at all.)
    const KXPDFFont* font = currentFont();
    const kx::AffineTransform t = currentDisplayTextTransform();
    const double width = font ? drawnWidth(font->widthOfSpace() * fontSize()) * std::hypot(t.a, t.b) : 0;
    return width > 0 && std::isfinite(width) ? width : 0;
}

void KXDocxPDFExporter::openTextBox(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g, double angle) {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    const KXPDFRenderState* state = topState();
    if (!page || !state) return;
    KXDocxTextBoxInfo info;
    const kx::Point start = topOf(g);
    info.displayX = start.x;
    info.displayY = start.y;
    // Until the box closes and takes the size of its text: as far as the page goes.
    info.displayWidth = std::fabs(page->sectProperty().pgSz.w - start.x);
    info.displayHeight = std::fabs(page->sectProperty().pgSz.h - start.y);
    info.stroked = false;
    info.filled = false;
    info.strokeweight = 1.0;
    info.strokeDashPattern = state->lineDashPattern();
    info.strokeDashPhase = state->lineDashPhase();
    info.strokecolor = state->currentStrokeColor();
    info.fillcolor = state->currentFillColor();
    info.rotation = angle;
    page->setIsUsingTextBox(true);
    page->setCachedTextBoxInfo(info);
    page->cachedTextBoxParagraphs().clear();
    std::shared_ptr<KXDocxParagraph> first = page->cachedTextBoxNewParagraph();
    first->setPProperty(textBoxLine(first->pProperty(), g.fontSize.height, 0));
    appendDocxTextBox(text, offset, g);
}

void KXDocxPDFExporter::appendDocxTextBox(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g,
                                          double gap) {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    if (!page) return;
    std::shared_ptr<KXDocxParagraph> paragraph = page->cachedTextBoxLastParagraph();
    if (!paragraph) paragraph = page->cachedTextBoxNewParagraph();
    // The run properties of a style are made once and shared, as the main text's are.
    const std::shared_ptr<const KXDocx_RPr> r = sharedRProperty(currentDisplayTextTransform());

    // The paragraph's last run grows while the style stays; a change of style starts a run.
    std::shared_ptr<KXDocxRunText> run;
    if (const auto line = paragraph->firstRunLineText(); line && !line->runTextArray().empty())
        if (KXDocxRPrIsEqual(line->runTextArray().back()->rProperty(), *r)) run = line->runTextArray().back();
    if (run) {
        run->appendRunText(text);
    } else {
        run = newTextRun();
        run->setRProperty(r);
        run->setRunText(text);
        paragraph->addRunTextArray({run});
        KXDocx_PPr p = paragraph->pProperty();
        if (g.fontSize.height > p.spacing.line) {
            p.spacing.line = static_cast<float>(g.fontSize.height);
            paragraph->setPProperty(p);
        }
    }
    advanceNextChar(offset);
    // The box and the run grow with the text: a box reading down the page as far right, and one
    // reading up as far left, as its text reaches.
    const KXPDF_CTMInfo& n = nextCharCTMInfo();
    KXDocxTextBoxInfo& info = page->cachedTextBoxInfo();
    double advance = 0;
    if (info.rotation == 90) {
        if (std::isfinite(n.xRight)) info.displayX = std::max(info.displayX, n.xRight);
        advance = std::fabs(n.topLeft.y - g.topLeft.y);
    } else if (info.rotation == 270) {
        if (std::isfinite(n.topLeft.x)) info.displayX = std::min(info.displayX, n.topLeft.x);
        advance = std::fabs(n.topLeft.y - g.topLeft.y);
    } else {
        advance = std::fabs(n.topLeft.x - g.topLeft.x);
    }
    // The gap before the string counts too: the blanks that stand for it take its place in the
    // line, and a box shorter than its line would have the word processor wrap the line and push
    // the box's last lines out of it.
    if (std::isfinite(advance)) run->setTextWidth(run->textWidth() + advance + std::max(0.0, gap));
}

kx::TextBoxStep KXDocxPDFExporter::continueTextBox(const std::u16string& text, kx::Size offset, const KXPDF_CTMInfo& g) {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    if (!page) return kx::TextBoxStep::LeavesTheBox;
    const double b = textBoxAngle(g.rotation);
    const bool mirrored = g.flip || isMirroredText();
    if (b != openTextBoxAngle() || mirrored)
        return (b == 90 || b == 270) && !mirrored ? kx::TextBoxStep::OpensAnotherBox : kx::TextBoxStep::LeavesTheBox;

    // Where this string starts against where the box's text ended, in the box's own frame: along
    // its lines and across them in the direction its next line goes, whichever way the box is
    // turned. (Measured on the page as for upright text, the step of a line reading down the page
    // to its next line, which lies to its left, would read as a step back, and a line shown to the
    // right of it would join the box as its next line and stand on the wrong side of it.)
    const KXDocxTextBoxInfo& info = page->cachedTextBoxInfo();
    const BoxFrame frame(info.rotation);
    const KXPDF_CTMInfo& p = nextCharCTMInfo();
    const double dx = frame.u(baseOf(g)) - frame.u(baseOf(p));
    const double dy = frame.v(baseOf(g)) - frame.v(baseOf(p));
    if (!std::isfinite(dx) || !std::isfinite(dy)) return kx::TextBoxStep::LeavesTheBox;
    const double sw = textBoxSpaceWidth();

    // Text further along the line than the most blanks a box writes reach, less than a line
    // across from it and still on the page, is a line of its own at its own place (two notes in
    // one margin, one low and one high): joined on as the box's next line, indented that far, or
    // after the blanks, it stood apart from its place, and the line, longer than the page's room,
    // wrapped out of the box and was not seen.
    const KXDocx_PgSz& size = page->sectProperty().pgSz;
    const kx::Point at = baseOf(g);
    if (sw > 0 && dx > kMaxGapBlanks * sw && std::fabs(dy) < g.fontSize.height && at.x >= 0 && at.y >= 0 &&
        at.x <= size.w && at.y <= size.h)
        return kx::TextBoxStep::OpensAnotherBox;

    if (dy > 1.0) {
        // The box's next line, unless it is far below or starts before the box along its lines
        // (its indent is measured along them too, not across the page).
        const double indent = frame.u(topOf(g)) - frame.u({info.displayX, info.displayY});
        if (dy >= kMaxLineStep || indent < -0.5) return kx::TextBoxStep::LeavesTheBox;
        std::shared_ptr<KXDocxParagraph> paragraph = page->cachedTextBoxNewParagraph();
        paragraph->setPProperty(textBoxLine(paragraph->pProperty(), dy, std::max(0.0, indent)));
        appendDocxTextBox(text, offset, g);
        return kx::TextBoxStep::Kept;
    }
    // The same line: text that runs back by more than a blank, or climbs, is not the box's.
    if (dx < -sw || dy <= -1.0) return kx::TextBoxStep::LeavesTheBox;
    const std::shared_ptr<KXDocxParagraph> paragraph = page->cachedTextBoxLastParagraph();
    const auto line = paragraph ? paragraph->firstRunLineText() : nullptr;
    const bool blankAtJoin = isBlankAt(text, false) ||
                             (line && !line->runTextArray().empty() && isBlankAt(line->runTextArray().back()->runText(), true));
    if (const size_t blanks = gapBlanks(dx, sw, g.fontSize.width, blankAtJoin); blanks > 0) {
        std::u16string spaced(blanks, u' ');
        spaced += text;
        appendDocxTextBox(spaced, offset, g, sw > 0 ? std::min(dx, kMaxGapBlanks * sw) : dx);
    } else {
        appendDocxTextBox(text, offset, g, dx);
    }
    return kx::TextBoxStep::Kept;
}

void KXDocxPDFExporter::closeTextBox() {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    if (!page || !page->isUsingTextBox()) return;
    KXDocxTextBoxInfo info = page->cachedTextBoxInfo();
    const double w = page->cachedTextBoxWidthMax(), h = page->cachedTextBoxHeight();
    if (info.rotation == 90 || info.rotation == 270) {
        // The longest line with its indent: an indented line longer than the others reached past a
        // box only as long as the longest text.
        double longest = w;
        for (const auto& paragraph : page->cachedTextBoxParagraphs())
            longest = std::max(longest, std::max(0.0f, paragraph->pProperty().ind.left) + paragraph->firstLineTextWidth());
        const kx::Size size = quarterTurnedBoxSize(info, longest, h, page->sectProperty().pgSz);
        info.displayWidth = size.height;
        info.displayHeight = size.width;
    } else {
        info.displayWidth = w + 10;
        info.displayHeight = h;
    }
    if (std::shared_ptr<KXDocxParagraph> last = page->cachedTextBoxLastParagraph()) last->resolvePProperty();

    const KXPDFRenderState* state = topState();
    auto box = std::make_shared<KXDocxRunTextBox>();
    box->setIsAnnotion(state && state->isParseringAnnotion());
    box->setPdfAnnotionIndex(state ? state->pdfAnnotionIndex() : 0);
    box->setPdfScanIndex(nextScanIndex());
    box->setPictZIndex(KXDocxCounters::sharedInstance().nextPictZIndex());
    box->paragraphArray() = std::move(page->cachedTextBoxParagraphs());
    box->setPictInfo(info);
    page->allRunTextBoxArray().push_back(std::move(box));

    page->setIsUsingTextBox(false);
    page->setCachedTextBoxInfo({});
    page->cachedTextBoxParagraphs().clear();
}

KXDocxTextPathInfo KXDocxPDFExporter::textPathInfoAt(const KXPDF_CTMInfo& g) {
    KXDocxTextPathInfo info;
    const KXPDFRenderState* state = topState();
    // The path starts where its first glyph does, at the glyph's top (up from the baseline's start
    // as the glyph stands, not straight up the page: at 45 degrees the corner straight above the
    // baseline's start lay a third of the type's size along the line and off it); its box is one
    // line high.
    const kx::Point start = topOf(g);
    info.displayX = start.x;
    info.displayY = start.y;
    info.displayWidth = g.fontSize.width;
    info.displayHeight = g.fontSize.height;
    info.stroked = false;
    info.filled = true;
    info.strokeweight = 1.0;
    if (state) {
        info.strokecolor = state->currentStrokeColor();
        // The path is drawn by filling its text: it takes the colour the text is seen in with the
        // text's opacity.
        const KXPDFRGB rgb = textRGB();
        info.fillcolor = kx::Color::rgb(rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0);
        info.fillcolor->alpha = std::clamp(kx::finiteOr(state->currentFillAlpha(), 1.0), 0.0, 1.0);
    }
    info.rotation = g.rotation;
    info.flipY = g.flip || isMirroredText();
    info.trim = true;
    info.fitpath = false;
    const kx::AffineTransform t = currentDisplayTextTransform();
    info.rProperty = *sharedRProperty(t);
    // The path's type is as tall as its glyphs stand across its baseline. (Measured along the
    // baseline, as a line's type is, the type of a matrix that stretches or slants its glyphs came
    // out as wide as its em is long there: twice as tall as drawn, or more.)
    const double across = shownFontSize() * std::fabs(t.a * t.d - t.b * t.c) / std::hypot(t.a, t.b);
    if (std::isfinite(across) && across > 0) info.rProperty.sz = static_cast<float>(std::max(1.0, across));
    return info;
}

bool KXDocxPDFExporter::continuesTextPath(const KXPDF_CTMInfo& g) const {
    const KXPDF_CTMInfo& n = nextCharCTMInfo();
    const KXDocxTextPathInfo& info = cachedTextPathInfo();
    if ((g.flip || isMirroredText()) != info.flipY || g.rotation != n.rotation) return false;
    const kx::Point start{info.displayX, info.displayY};
    const kx::Point top = topOf(g);
    // While the pen still stands at the path's start (its first glyph has no advance, as a mark
    // set before its letter), what is shown there goes on along it: from the start to itself a
    // line has no angle, and the path would end as a shape of no length. Text shown back at the
    // start once the path has run on (a string drawn again over itself, as for bold) is not its
    // next text: joined, it ran the two copies together.
    const auto atStart = [&start](kx::Point p) { return std::hypot(p.x - start.x, p.y - start.y) < 0.5; };
    if (atStart(top) && atStart(topOf(n))) return true;
    // Otherwise the glyph goes on along the path when it stands where the path's line goes on:
    // across the line, within a quarter of its em of where the pen stands, and along it, no more
    // than that behind the pen. Charts set each glyph of a turned label as text of its own, at a
    // position rounded to the writer's step; the glyph next to the path's first one then lies a
    // degree or more off the path's angle as seen from its start, and a label measured by that
    // angle came apart into one path per letter.
    const kx::Point pen = baseOf(n), at = baseOf(g);
    const double dx = g.xRight - g.xLeft, dy = g.yRight - g.yLeft;  // the baseline's direction
    const double length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length)) return false;
    const kx::Point step{at.x - pen.x, at.y - pen.y};
    const double along = (step.x * dx + step.y * dy) / length;
    const double across = (step.y * dx - step.x * dy) / length;
    const double tolerance = kTextPathTolerance * g.fontSize.height;
    return std::fabs(across) <= tolerance && along >= -tolerance;
}

size_t KXDocxPDFExporter::textPathGapBlanks(const std::u16string& text, const KXPDF_CTMInfo& g) const {
    // Along the path's line, as a gap along a box's line is: words set apart by a move of the pen
    // (a TJ number) and no blank glyph keep a blank between them, as they do in a box and in the
    // main text, instead of running together along the path.
    const BoxFrame frame(cachedTextPathInfo().rotation);
    return gapBlanks(frame.u(baseOf(g)) - frame.u(baseOf(nextCharCTMInfo())), textBoxSpaceWidth(), g.fontSize.width,
                     isBlankAt(text, false) || isBlankAt(cachedTextPathString(), true));
}

void KXDocxPDFExporter::closeTextPath() {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    if (!page || cachedTextPathString().empty()) return;
    KXDocxTextPathInfo info = cachedTextPathInfo();
    // From where the path starts to where the next glyph would, both at the height of the glyphs'
    // tops: the box is as long as that line, one line high and turned with it. Its middle lies half
    // a line across from the line's middle, on the side the glyphs hang: on the line itself, the
    // box of a string mirrored top to bottom, whose glyphs hang below its baseline, would be drawn
    // a line below them.
    const kx::Point start{info.displayX, info.displayY};
    const kx::Point end = topOf(nextCharCTMInfo());
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double length = std::hypot(dx, dy);
    if (!std::isfinite(length)) return;
    const BoxFrame frame(info.rotation);
    // A mirrored string's glyphs hang on the other side of its baseline.
    const double side = info.flipY ? -0.5 : 0.5;
    const double height = std::fabs(info.displayHeight);
    const kx::Point centre{start.x + dx * 0.5 + frame.across.x * height * side,
                           start.y + dy * 0.5 + frame.across.y * height * side};
    info.displayWidth = length;
    info.displayX = centre.x - length * 0.5;
    info.displayY = centre.y - height * 0.5;
    info.center = centre;

    auto run = std::make_shared<KXDocxRunTextPath>();
    run->setPdfScanIndex(nextScanIndex());
    run->setPictZIndex(KXDocxCounters::sharedInstance().nextPictZIndex());
    run->setRunText(cachedTextPathString());
    run->setRProperty(info.rProperty);
    run->setPictInfo(info);
    page->allRunTextPathArray().push_back(std::move(run));
}

void KXDocxPDFExporter::didScanTextBox(KXPDFConentParser&, const kx::Rect& rect, const std::u16string& text,
                                       const std::string& fontName, const KXPDFColor& fontColor, double fontSize,
                                       std::int64_t alignment, bool borderStroke, bool borderFill) {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    const KXPDFRenderState* state = topState();
    if (!page || !state || isShouldCancel() || state->textRenderMode() == 3) return;
    const kx::Rect box = currentPageTransform().apply(state->ctm().apply(rect)).standardized();
    if (box.isNull() || box.isInfinite() || !std::isfinite(box.origin.x) || !std::isfinite(box.origin.y) ||
        !std::isfinite(box.size.width) || !std::isfinite(box.size.height))
        return;

    KXDocxTextBoxInfo info;
    info.setDisplayFrame(box);
    info.stroked = borderStroke;
    info.filled = borderFill;
    info.strokeweight = state->lineWidth();
    info.strokeDashPattern = state->lineDashPattern();
    info.strokeDashPhase = state->lineDashPhase();
    info.strokecolor = state->currentStrokeColor();
    info.fillcolor = state->currentFillColor();
    info.rotation = 0;

    const std::string name = kx::truncateUtf8(fontName.empty() ? std::string("Arial Unicode MS") : fontName, 127);
    const KXPDFFont* font = currentFont();
    const KXPDFFontDescriptor* descriptor = font ? font->fontDescriptor() : nullptr;

    KXDocx_RPr r = KXDocxUtilities::defaultRProperty();
    r.rFonts = {name, name, name, name};
    r.b = KXPDFFontUtilities::isBoldFontName(name);
    r.i = KXPDFFontUtilities::isItalicFontName(name) || (descriptor && descriptor->isItalic());
    const KXPDFRGB rgb = KXPDFRenderState::RGBColorForPDFColor(fontColor);
    r.color = {rgb.r, rgb.g, rgb.b, 255};
    // The size as the annotation gives it, however small (the writer holds what it writes to the
    // schema's measures).
    r.sz = static_cast<float>(fontSize);
    r.spacing = 0;
    r.w = 100;
    r.u = 0;
    r.noProof = true;

    KXDocx_PPr p = textBoxLine(KXDocxUtilities::defaultPProperty(), r.sz, 0);
    p.jc = alignment == 1 ? 1 : alignment == 2 ? 2 : 0;

    auto run = std::make_shared<KXDocxRunText>();
    run->setIsAnnotion(state->isParseringAnnotion());
    run->setPdfAnnotionIndex(state->pdfAnnotionIndex());
    const std::uint64_t index = nextScanIndex();
    run->setPdfScanIndex(index);
    run->setTextScanIndex(index);
    // No operator of the content stream showed it.
    run->setPdfScanIndex_BegainText(~std::uint64_t{0});
    run->setPdfScanIndex_ShowText(~std::uint64_t{0});
    run->setRProperty(r);
    run->setRunText(text.empty() ? std::u16string(u" ") : text);

    auto paragraph = std::make_shared<KXDocxParagraph>();
    paragraph->setPProperty(p);
    paragraph->addRunTextArray({run});

    auto textBox = std::make_shared<KXDocxRunTextBox>();
    textBox->setIsAnnotion(state->isParseringAnnotion());
    textBox->setPdfAnnotionIndex(state->pdfAnnotionIndex());
    textBox->setPdfScanIndex(nextScanIndex());
    textBox->setPictZIndex(KXDocxCounters::sharedInstance().nextPictZIndex());
    textBox->paragraphArray().push_back(std::move(paragraph));
    textBox->setPictInfo(info);
    page->allRunTextBoxArray().push_back(std::move(textBox));
}
