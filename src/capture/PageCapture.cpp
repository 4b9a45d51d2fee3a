/*
 * Turns a PDF document into a written document one page at a time: begainConvertPDF opens the
 * writer, convertPDFPage runs beginPage, interpretPage and endPage for each page, and
 * endConvertPDF finishes and packs the output. interpretPage hands the page to a KXPDFConentParser
 * with this capture as its delegate (through a BackdropTee when blended pictures need what lies
 * under them), and the parser reports shown text, paths, shadings and images back. Shown text goes
 * to the main text, an open text box or an open text path, chosen by openText_ and by the rotation
 * of the text on the page. The render state stack, the held top state and the colour, pattern and
 * style caches are set up per page by beginPage, so every page report needs a page begun first.
 */
#include "capture/PageCapture.h"

#include "pdf/state/KXPDFSoftMask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "capture/CaptureDocument.h"
#include "capture/ShownMediaBox.h"
#include "fonts/KXPDFFont.h"
#include "pdf/annot/KXPDFAnnot.h"
#include "pdf/interpreter/KXPDFConentParser.h"
#include "pdf/color/KXPDFColorSpace.h"
#include "pdf/interpreter/KXPDFRenderStateStack.h"
#include "pdf/shading/KXPDFPattern.h"
#include "pdf/state/KXPDFRenderState.h"
#include "pdf/xobject/KXPDFImageXObject.h"
#include "platform/LeftOut.h"
#include "platform/pdf/PDFContentScanner.h"
#include "platform/pdf/PDFDocument.h"

namespace kx {

PageCapture::PageCapture() = default;

PageCapture::~PageCapture() = default;

// ---- The engine's operations ----

void PageCapture::begainConvertPDF(const std::string& destPath, const std::shared_ptr<kx::PDFDocument>& document) {
    // The previous document is let go before the next one is opened, so the old one is not held
    // while the new one opens.
    document_ = nullptr;
    scanIndexCounter_ = 0;
    document_ = openDocument(destPath, document);
    setIsShouldCancel(false);
    // With no document, begainWriteDocument is skipped, and convertPDFPage and endConvertPDF
    // return at once because document_ stays null.
    if (!document_) {
        failOutput(kOutputWriteFailure);
        return;
    }
    document_->begainWriteDocument();
    // A document that fails as it begins is reported here; convertPDFPage then refuses every page
    // because hasFailed stays true.
    if (document_->hasFailed()) failDocument();
}

void PageCapture::failDocument() {
    // A failure inside the work folder is reported as one of temporary files; any other failure is
    // reported as an output write failure with the document's reason.
    if (document_->failedInWorkFolder())
        failTemporaryFiles(document_->failureReason());
    else
        failOutput(kOutputWriteFailure, document_->failureReason());
}

// False both when the document is missing or has failed and when this page was failed while it was
// read (for example by failsPageForImage); a failed page is still begun, read and ended.
bool PageCapture::convertPDFPage(const kx::PDFPage& page) {
    if (!document_ || document_->hasFailed()) return false;
    const KXPDFPageGeometry geometry = pageGeometryOf(page);
    beginPage(geometry, pageSizeOf(geometry));
    interpretPage(page);
    endPage();
    return !pageFailed_;
}

void PageCapture::endConvertPDF(const std::shared_ptr<kx::PDFDocument>&) {
    if (!document_) return;
    document_->endWriteDocument();
    // Packing can still fail the whole document after every page was written.
    if (!document_->packetZipFileIfNeed()) failDocument();
}

// Only sets the flag: didScanText checks it and drops the text reported after it.
void PageCapture::cancelConvertPDF() { setIsShouldCancel(true); }

void PageCapture::cleanConvertPDF() {
    if (document_) document_->cancelDocument();
}

// ---- The page ----

KXPDFPageGeometry PageCapture::pageGeometryOf(const kx::PDFPage& page) const { return KXPDFPageGeometry::ofPage(page); }

// `again` is true when the same page is read a second time; the positions, caches and render state
// below are reset either way.
void PageCapture::beginPage(const KXPDFPageGeometry& geometry, kx::Size pageSize, bool again) {
    pageGeometry_ = geometry;
    pageSize_ = pageSize;
    // The positions start at identity and size 1, so the first text of a page does not continue a
    // line left by the page before.
    nextCharFontSize_ = mainTextFontSize_ = 1.0;
    nextCharTransform_ = mainTextTransform_ = kx::AffineTransform::identity();
    // A fresh stack for each page; endPage drops it, so topState is null between pages.
    renderingStateStack_ = std::make_shared<KXPDFRenderStateStack>();
    // A page read a second time goes on from where its first reading left the page's first text,
    // and stays failed when its first reading failed it.
    if (!again) {
        isNotScanTextYet_ = true;
        pageFailed_ = false;
    }
    // The tilted line, the style records, the fill and pattern colour caches and the echo pictures
    // all refer to the last page's fonts, patterns and places, and would give wrong hits here.
    tiltedLine_.reset();
    styleCache_.clear();
    echoPictures_.clear();
    clip_.beginPage(pageSize_, pageGeometry_.pageTransform);
    fillCache_ = {};
    patternColorCache_.reset();
    scanIndexCounter_ = 0;
    // The writer is told whether this is a rewrite of a page it has begun before.
    if (again)
        document_->beginWritePageAgain(pageSize_);
    else
        document_->begainWritePage(pageSize_);
}

namespace {

// Hands each report to the capture and then draws it into the page's backdrop: what the capture
// makes of a paint sees what the page painted before it.
class BackdropTee : public KXPDFConentParserDelegate {
public:
    // Holds both by reference: it must not outlive the capture or the backdrop it is given.
    BackdropTee(KXPDFConentParserDelegate& capture, PageBackdrop& backdrop) : capture_(capture), backdrop_(backdrop) {}

    // Text is handed to the capture only: the backdrop draws no text.
    void didScanTextBox(KXPDFConentParser& parser, const kx::Rect& rect, const std::u16string& text,
                        const std::string& fontName, const KXPDFColor& fontColor, double fontSize, std::int64_t alignment,
                        bool borderStroke, bool borderFill) override {
        capture_.didScanTextBox(parser, rect, text, fontName, fontColor, fontSize, alignment, borderStroke, borderFill);
    }
    void didScanText(KXPDFConentParser& parser, const std::u16string& text, kx::Size offset) override {
        capture_.didScanText(parser, text, offset);
    }
    // The capture goes first, so the picture it makes of this paint sees the backdrop as it was
    // before this paint, and the paint is not blended with itself; the backdrop then takes it for
    // the paints after it.
    void didScanPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) override {
        capture_.didScanPath(parser, path, stroke, fill);
        backdrop_.paintPath(parser, path, stroke, fill);
    }
    void didScanPatternPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) override {
        capture_.didScanPatternPath(parser, path, stroke, fill);
        backdrop_.paintPatternPath(parser, path, stroke, fill);
    }
    void didScanPaintShading(KXPDFConentParser& parser, const std::shared_ptr<KXPDFShading>& shading) override {
        capture_.didScanPaintShading(parser, shading);
        backdrop_.paintShading(parser, shading);
    }
    void didScanXObjectImage(KXPDFConentParser& parser, const std::shared_ptr<KXPDFXObject>& image) override {
        capture_.didScanXObjectImage(parser, image);
        backdrop_.paintImage(parser, image);
    }
    // Every question the parser asks is answered by the capture alone, so the parser reads the
    // page as it would with no tee.
    bool usesImagePixels() const override { return capture_.usesImagePixels(); }
    bool keepsPaths(bool stroke, bool fill) const override { return capture_.keepsPaths(stroke, fill); }
    double softMaskResolution() const override { return capture_.softMaskResolution(); }
    bool wantsTransparentPaint() const override { return capture_.wantsTransparentPaint(); }
    bool drawsGlyphsWithoutText() const override { return capture_.drawsGlyphsWithoutText(); }

private:
    KXPDFConentParserDelegate& capture_;
    PageBackdrop& backdrop_;
};

// The backdrop's pixels a point: the resolution the pictures of blended paints are drawn at.
constexpr double kBackdropScale = 2;

}  // namespace

void PageCapture::interpretPage(const kx::PDFPage& page) {
    // Any backdrop left by an earlier reading is dropped before this one.
    backdrop_.reset();
    // Only a capture that draws pictures, and only a page that blends, needs the backdrop.
    if (usesImagePixels() && PageBackdrop::pageSetsBlendModes(page))
        backdrop_ = std::make_unique<PageBackdrop>(pageGeometry_.mediaBox, kBackdropScale);
    {
        // The braces end the parser and the tee before the backdrop is dropped below: the tee
        // holds a reference to *backdrop_.
        KXPDFConentParser parser(page.dictionary(), kx::PDFContentStream::forPage(page));
        std::optional<BackdropTee> tee;
        if (backdrop_) tee.emplace(*this, *backdrop_);
        // The tee exists only when there is a backdrop; otherwise the parser reports straight to
        // this capture.
        parser.setDelegate(tee ? static_cast<KXPDFConentParserDelegate*>(&*tee) : this);
        parser.setRenderingStateStack(renderingStateStack_);
        parser.setPageGeometry(pageGeometry_);
        // Annotations are interpreted as the job's options say.
        parser.setIsParserAnnots(moreOptions() ? moreOptions()->isParserAnnots() : 1);
        parser.startParser();
    }
    // A text box or text path still open when the page's content ends is closed here, so its text
    // is written before endPage.
    endTextBoxWritingIfNeed();
    endTextPathWritingIfNeed();
    backdrop_.reset();
}

void PageCapture::endPage() {
    // The stack is dropped after the page is written, so a stray report after the page finds no
    // state.
    document_->endWritePage();
    renderingStateStack_.reset();
}

// Only image XObjects over the pixel budget fail the page; the page goes on being read, and
// convertPDFPage returns false for it.
bool PageCapture::failsPageForImage(const KXPDFXObject& image) {
    if (image.getType() != KXPDFXObject::Image || !static_cast<const KXPDFImageXObject&>(image).isOverPixelBudget())
        return false;
    const kx::Size size = static_cast<const KXPDFImageXObject&>(image).pixelSize();
    std::fprintf(stderr, "didScanXObjectImage: Image is too large to decode:%s (%.0f x %.0f)\n", image.objectID().c_str(),
                 size.width, size.height);
    pageFailed_ = true;
    return true;
}

void PageCapture::noteReducedImage(const KXPDFImageXObject& image) {
    // Built once, from the capture's most picture resolution, so every reduced image notes the
    // same message.
    static const std::string kReduced =
        "images reduced below " + std::to_string(static_cast<int>(KXPDFImageXObject::kMaxPictureDPI)) +
        " dpi of their size on the page to fit the memory bound";
    if (image.isReducedBelowShownResolution()) LeftOut::note(kReduced);
}

// ---- Shown text ----

void PageCapture::didScanText(KXPDFConentParser& parser, const std::u16string& text, kx::Size offset) {
    // A cancelled job and a capture with no document take no text.
    if (isShouldCancel() || !document_) return;
    // Holds the top state for the rest of this report, so the many topState calls below do not
    // look it up in the stack each time; it is released when the report ends.
    const TopStateScope scope(*this);
    const double setBack = parser.textSetBackByAdjustment();
    // The indices of the operators that began the text and showed it, and the setback of a
    // positive adjustment as a width along the line in display space (0 when there is none).
    showPlace_ = {parser.scanOperatorIndex_BegainText(), parser.scanOperatorIndex_ShowText(),
                  setBack > 0 ? displayWidthAt(currentDisplayTextTransform(), setBack) : 0.0};
    if (!acceptsText(text)) return;
    // The advance along the line goes through drawnWidth (horizontal scaling and the sign of the
    // text space); across it only the sign of the font size is applied.
    const kx::Size advance{drawnWidth(offset.width), textSpaceSigns().d * offset.height};
    // Only families that drop text outside the clip pay for the clip test.
    if (dropsTextOutsideClip() && isOutsideClip(advance)) return;
    // A glyph box is reported to the pictures under text only when some are kept and the text
    // leaves ink.
    if (!echoPictures_.empty() && showsInk(text)) echoPictures_.shown(glyphBoxAt(currentDisplayTextTransform(), advance));
    // Text keeps going to whatever is open; each handler decides when to close it and send the
    // text elsewhere.
    switch (openText_) {
        case OpenText::Box: usingDocxTextBox(text, advance); break;
        case OpenText::Path: usingDocxTextPath(text, advance); break;
        case OpenText::None: usingDocxMainText(text, advance); break;
    }
}

bool PageCapture::showsInk(const std::u16string& text) const {
    const KXPDFRenderState* state = topState();
    if (!state) return false;
    const int mode = state->textRenderMode();
    if (mode == 3 || mode == 7 || textAlpha() < KXPDFConentParser::kLeastShownAlpha) return false;
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0x20 && c != 0xA0; });
}

std::optional<std::size_t> PageCapture::keepPictureUnderText(const std::string& file, kx::Size pixels,
                                                             const kx::AffineTransform& imageTransform) {
    // A picture of a line is neither large in pixels nor tall on the page: a photo or a scan is not
    // read for it.
    constexpr double kMostPixels = 1 << 22, kTallestLine = 288;
    // 1 << 22 is 4,194,304 pixels, so 2048 by 2048 still passes; the negated tests also turn away
    // a NaN size or height.
    if (!(pixels.width * pixels.height <= kMostPixels) || !(placementOf(imageTransform).bounds().height() <= kTallestLine))
        return std::nullopt;
    const std::optional<kx::Rect> ink = echoPictures_.letteringInkOfFile(file, imageTransform);
    return ink ? echoPictures_.keep(*ink) : std::nullopt;
}

// Level text is main text; text within five degrees of 90 or 270 (88 or 272, say) goes in a text
// box; any other angle (45, say) in a text path. Dropped is never returned here.
TextPlace PageCapture::placeOfText(const KXPDF_CTMInfo& g) const {
    const double angle = g.rotation;
    if (isHorizontal(angle)) return TextPlace::MainText;
    if ((angle > 85 && angle < 95) || (angle > 265 && angle < 275)) return TextPlace::TextBox;
    return TextPlace::TextPath;
}

// Snaps the angle to the one chosen for it by placeOfText: 88 becomes 90, 1 (if isHorizontal takes
// it) becomes 0, and 45 stays.
double PageCapture::textBoxAngle(double angle) const {
    if (angle > 85 && angle < 95) return 90;
    if (angle > 265 && angle < 275) return 270;
    if (isHorizontal(angle)) return 0;
    return angle;
}

bool PageCapture::opensTextBox(const std::u16string& text) const { return !isLoneBlank(text); }

void PageCapture::usingDocxMainText(const std::u16string& text, kx::Size offset) {
    // Until the page's first text is kept, a lone blank is skipped, so the page does not begin
    // with a blank.
    if (isNotScanTextYet_ && isLoneBlank(text)) return;
    const kx::AffineTransform t = currentDisplayTextTransform();
    const KXPDF_CTMInfo g = geometry(t);
    switch (placeOfText(g)) {
        case TextPlace::MainText: makeMainTextRun(text, offset, t, g); break;
        case TextPlace::TextBox: newDocxTextBox(text, offset); break;
        case TextPlace::TextPath: newDocxTextPath(text, offset); break;
        case TextPlace::Dropped: break;
    }
}

// A lone blank opens no box: openText_ stays as it was and the blank is lost.
void PageCapture::newDocxTextBox(const std::u16string& text, kx::Size offset) {
    if (!opensTextBox(text)) return;
    const KXPDF_CTMInfo g = geometry(currentDisplayTextTransform());
    openText_ = OpenText::Box;
    openTextBoxAngle_ = textBoxAngle(g.rotation);
    openTextBox(text, offset, g, openTextBoxAngle_);
}

void PageCapture::usingDocxTextBox(const std::u16string& text, kx::Size offset) {
    const KXPDF_CTMInfo g = geometry(currentDisplayTextTransform());
    switch (continueTextBox(text, offset, g)) {
        case TextBoxStep::Kept: return;
        case TextBoxStep::OpensAnotherBox:
            endTextBoxWritingIfNeed();
            newDocxTextBox(text, offset);
            return;
        // The position goes back to where the main text stopped before the text is routed again,
        // so the main text does not go on from the box's last glyph.
        case TextBoxStep::LeavesTheBox:
            endTextBoxWritingIfNeed();
            restoreMainTextPosition();
            usingDocxMainText(text, offset);
            return;
    }
}

void PageCapture::endTextBoxWritingIfNeed() {
    if (openText_ != OpenText::Box) return;
    closeTextBox();
    openText_ = OpenText::None;
}

// The path starts at the top left of its first glyph, at that glyph's rotation.
KXDocxTextPathInfo PageCapture::textPathInfoAt(const KXPDF_CTMInfo& g) {
    KXDocxTextPathInfo info;
    info.displayX = g.topLeft.x;
    info.displayY = g.topLeft.y;
    info.rotation = g.rotation;
    return info;
}

void PageCapture::newDocxTextPath(const std::u16string& text, kx::Size offset) {
    const KXPDF_CTMInfo g = geometry(currentDisplayTextTransform());
    cachedTextPathInfo_ = textPathInfoAt(g);
    cachedTextPathString_.clear();
    openText_ = OpenText::Path;
    appendDocxTextPath(text, offset);
}

// Both tests compare angles exactly: the glyph must have the path's rotation and lie along the
// line from the path's start at that very angle.
bool PageCapture::continuesTextPath(const KXPDF_CTMInfo& g) const {
    return g.rotation == nextCharCTMInfo_.get().rotation &&
           KXAngleOfLine({cachedTextPathInfo_.displayX, cachedTextPathInfo_.displayY}, g.topLeft) == g.rotation;
}

void PageCapture::usingDocxTextPath(const std::u16string& text, kx::Size offset) {
    const KXPDF_CTMInfo g = geometry(currentDisplayTextTransform());
    if (continuesTextPath(g)) {
        // The gap from the last glyph is filled with blanks ahead of the text.
        const size_t blanks = textPathGapBlanks(text, g);
        appendDocxTextPath(blanks > 0 ? std::u16string(blanks, u' ') + text : text, offset);
        return;
    }
    endTextPathWritingIfNeed();
    restoreMainTextPosition();
    usingDocxMainText(text, offset);
}

void PageCapture::appendDocxTextPath(const std::u16string& text, kx::Size offset) {
    cachedTextPathString_ += text;
    advanceNextChar(offset);
}

// The cached start and text are cleared, so the next path does not begin with the last one's.
void PageCapture::endTextPathWritingIfNeed() {
    if (openText_ != OpenText::Path) return;
    closeTextPath();
    openText_ = OpenText::None;
    cachedTextPathInfo_ = {};
    cachedTextPathString_.clear();
}

// ---- Transforms, state and positions ----

kx::AffineTransform PageCapture::currentDisplayTextTransform() const { return displayTextTransformAt(textMatrix()); }

// The offset is taken in text space, with the signs of the text space applied, before it is
// carried to display space.
kx::AffineTransform PageCapture::nextDisplayTextTransform(kx::Size offset) const {
    const kx::AffineTransform signs = textSpaceSigns();
    return displayTextTransformAt(textMatrix().translated(signs.a * offset.width, signs.d * offset.height));
}

// Composed from the glyph orientation and the text space's signs, then the text matrix, the CTM
// and the page transform; every display position of text is taken through it.
kx::AffineTransform PageCapture::displayTextTransformAt(const kx::AffineTransform& textMatrix) const {
    return kx::concat(kx::concat(glyphOrientation(), textSpaceSigns()),
                      kx::concat(kx::concat(textMatrix, ctm()), pageGeometry_.pageTransform));
}

// Each axis is -1 where text space is flipped: a font size of -12 at horizontal scaling 1 gives -1
// across and -1 down, a size of 12 at scaling -1 gives -1 across only.
kx::AffineTransform PageCapture::textSpaceSigns() const {
    const KXPDFRenderState* state = topState();
    if (!state) return kx::AffineTransform::identity();
    const double size = state->fontSize(), across = size * state->horizontalScaling();
    return {across < 0 ? -1.0 : 1.0, 0, 0, size < 0 ? -1.0 : 1.0, 0, 0};
}

kx::AffineTransform PageCapture::glyphOrientation() const {
    const KXPDFFont* font = currentFont();
    return font ? font->glyphOrientation() : kx::AffineTransform::identity();
}

// The width is how far x moves in display space over `width` of text space; the height is that of
// the glyph box made from the font's ascent and descent.
kx::Size PageCapture::convertToDisplaySpaceWidth(double width) const {
    const KXPDFFont* font = currentFont();
    const kx::AffineTransform before = currentDisplayTextTransform();
    const kx::AffineTransform after = displayTextTransformAt(textMatrix().translated(width, 0));
    kx::Rect rect =
        KXDisplaySpaceRect(before, after, shownFontSize(), font ? font->ascent() : 0, font ? font->descent() : 0);
    return {std::fabs(after.tx - before.tx), rect.size.height};
}

// Only the horizontal move counts: a move straight down gives 0.
double PageCapture::displayWidthAt(const kx::AffineTransform& t, double width) {
    return std::fabs(t.translated(width, 0).tx - t.tx);
}

const KXPDFRenderState* PageCapture::findTopState() const {
    if (!renderingStateStack_ || renderingStateStack_->depth() == 0) return nullptr;
    return &renderingStateStack_->stack().back();
}

// heldTopState_ holds a pointer even when it is null, so inside a TopStateScope a missing state
// stays missing without looking at the stack again.
const KXPDFRenderState* PageCapture::topState() const {
    if (heldTopState_) return *heldTopState_;
    return findTopState();
}

PageCapture::TopStateScope::TopStateScope(const PageCapture& c) : capture(c) {
    capture.heldTopState_ = capture.findTopState();
}

PageCapture::TopStateScope::~TopStateScope() { capture.heldTopState_.reset(); }

const KXPDFFont* PageCapture::currentFont() const { return topState() ? topState()->font().get() : nullptr; }

double PageCapture::fontSize() const { return topState() ? topState()->fontSize() : 0.0; }

double PageCapture::shownFontSize() const {
    const KXPDFFont* font = currentFont();
    // Always positive: a negative font size or glyph size gives the same size.
    return std::fabs(font ? fontSize() * font->glyphSize() : fontSize());
}

// Vertical writing is not scaled horizontally; other text is: a width of 10 at scaling 0.8 along
// an unflipped line is drawn 8 wide, and -8 where the line is flipped.
double PageCapture::drawnWidth(double width) const {
    const KXPDFRenderState* state = topState();
    const KXPDFFont* font = currentFont();
    if (!state) return width;
    const double along = textSpaceSigns().a;
    if (font && font->isVerticalWriting()) return width * along;
    return width * state->horizontalScaling() * along;
}

// Without a state, all-zero matrices stand for the text matrix and the CTM.
kx::AffineTransform PageCapture::textMatrix() const {
    return topState() ? topState()->textMatrix() : kx::AffineTransform{0, 0, 0, 0, 0, 0};
}

kx::AffineTransform PageCapture::ctm() const {
    return topState() ? topState()->ctm() : kx::AffineTransform{0, 0, 0, 0, 0, 0};
}

// Computed on the first call and kept, so a pending geometry that is never read costs nothing.
const KXPDF_CTMInfo& PageCapture::PendingGeometry::get() const {
    if (!info) info = KXMakeCTMInfo(t, fontSize, ascent, descent, drawnShare);
    return *info;
}

// The geometry's horizontal size is the type's size along the line as drawn (drawnWidth of it):
// every format reads the gap that parts two words against it. Taken at the full width, the narrow
// move that sets the words of a condensed heading apart was read as no gap, and the words ran together.
PageCapture::PendingGeometry PageCapture::pendingGeometry(const kx::AffineTransform& t) const {
    const KXPDFFont* font = currentFont();
    return {t, shownFontSize(), font ? font->ascent() : 0, font ? font->descent() : 0, std::fabs(drawnWidth(1.0)),
            std::nullopt};
}

KXPDF_CTMInfo PageCapture::geometry(const kx::AffineTransform& t) const { return pendingGeometry(t).get(); }

kx::Rect PageCapture::glyphBoxAt(const kx::AffineTransform& t, kx::Size advance) const {
    // The box holds the top and bottom points of the glyph at its start and at its end, so it
    // covers a rotated glyph too.
    const KXPDF_CTMInfo start = geometry(t), end = geometry(t.translated(advance.width, advance.height));
    const kx::Point corners[4] = {{start.xTop, start.yTop}, {start.xBottom, start.yBottom},
                                  {end.xTop, end.yTop}, {end.xBottom, end.yBottom}};
    return kx::boundsOfPoints(corners);
}

bool PageCapture::isOutsideClip(kx::Size advance) const {
    const auto* paths = clipPaths();
    if (!paths) return false;
    const kx::Rect box = glyphBoxAt(currentDisplayTextTransform(), advance);
    // A glyph the matrix puts nowhere is left to the family's own rules.
    if (!std::isfinite(box.origin.x) || !std::isfinite(box.origin.y) || !std::isfinite(box.size.width) ||
        !std::isfinite(box.size.height))
        return false;
    // The glyph counts as outside only when it meets none of the clip.
    return !clip_.meetsRect(*paths, box);
}

// With no clip the rect shows whole; with one, every region of the clip must cover it.
bool PageCapture::isShownWholeByClip(const kx::Rect& rect) const {
    const auto* paths = clipPaths();
    if (!paths) return true;
    for (const PaintedRegion& region : clip_.regionsOf(*paths))
        if (!region.covers(rect)) return false;
    return true;
}

void PageCapture::advanceNextChar(kx::Size offset) { advanceNextCharTo(nextDisplayTextTransform(offset)); }

// The font size is taken now, while the geometry is only worked out when it is read.
void PageCapture::advanceNextCharTo(const kx::AffineTransform& next) {
    nextCharTransform_ = next;
    nextCharFontSize_ = fontSize();
    nextCharCTMInfo_ = pendingGeometry(nextCharTransform_);
}

// Marks that the page has kept text, so lone blanks are no longer skipped by usingDocxMainText.
void PageCapture::keepMainTextPosition() {
    isNotScanTextYet_ = false;
    mainTextTransform_ = nextCharTransform_;
    mainTextFontSize_ = nextCharFontSize_;
    mainTextCTMInfo_ = nextCharCTMInfo_;
}

// Undoes the moves made in a box or path, so the main text goes on from its own last glyph.
void PageCapture::restoreMainTextPosition() {
    nextCharFontSize_ = mainTextFontSize_;
    nextCharTransform_ = mainTextTransform_;
    nextCharCTMInfo_ = mainTextCTMInfo_;
}

// Gives the runs of one tilted line the top and bottom of its first run, so they line up; level
// text, or a matrix whose angle is not finite, ends the tilted line.
void PageCapture::straightenTiltedRun(const kx::AffineTransform& t, KXPDF_CTMInfo& g) {
    // Level text (most of it) needs no angle.
    const double theta = t.b == 0 ? 0.0 : std::atan2(t.b, t.a);
    const double height = std::fabs(g.bottomLeft.y - g.topLeft.y);
    if (t.b == 0 || !std::isfinite(theta)) {
        tiltedLine_.reset();
        return;
    }
    const kx::Point origin = g.bottomLeft;
    bool continues = false;
    if (tiltedLine_ && tiltedLine_->theta == theta) {
        const double dx = origin.x - tiltedLine_->last.x, dy = origin.y - tiltedLine_->last.y;
        const double across = std::fabs(dx * std::sin(theta) - dy * std::cos(theta));
        const double along = dx * std::cos(theta) + dy * std::sin(theta);
        // A run continues the line when its start lies within a quarter of the line's height
        // across it and no more than one height back along it: with a height of 10, a start 2
        // across continues and 3 across begins a new line.
        continues = across <= 0.25 * tiltedLine_->height && along >= -tiltedLine_->height;
    }
    // A new line keeps the first run's top, bottom and height; every run after it is measured
    // against these.
    if (!continues) tiltedLine_ = TiltedLine{theta, g.topLeft.y, g.bottomLeft.y, origin, height};
    tiltedLine_->last = origin;
    g.topLeft.y = tiltedLine_->top;
    g.bottomLeft.y = tiltedLine_->bottom;
}

// ---- Styles ----

KXPDFRGB PageCapture::fillRGB() const {
    const KXPDFRenderState* state = topState();
    if (!state) return {};
    // The colour is converted again only when the fill colour space or colour changed since the
    // last call.
    if (!fillCache_.valid || fillCache_.space != state->fillColorSpace() || !(fillCache_.color == state->fillColor()))
        fillCache_ = {true, state->fillColorSpace(), state->fillColor(), state->currentFillRGBColor()};
    return fillCache_.rgb;
}

// Stroked text (modes 1 and 5) takes the stroke colour, any other the fill; a pattern colour is
// sampled from the pattern over one em of the glyph and cached for that pattern and box.
KXPDFRGB PageCapture::textRGB() const {
    const KXPDFRenderState* state = topState();
    if (!state) return {};
    const int mode = state->textRenderMode();
    const bool stroked = mode == 1 || mode == 5;
    const auto& space = stroked ? state->strokeColorSpace() : state->fillColorSpace();
    if (!space || space->getMode() != KXPDFColorSpace::ModePattern)
        return stroked ? state->currentStrokeRGBColor() : fillRGB();
    const std::shared_ptr<KXPDFPattern>& pattern = stroked ? state->strokePattern() : state->fillPattern();
    if (!pattern) return {};
    // The glyph's em square where the text stands: from its foot to its top, one em along the line.
    const kx::Rect box = glyphBoxAt(currentDisplayTextTransform(), {drawnWidth(fontSize()), 0});
    if (patternColorCache_ && patternColorCache_->pattern.get() == pattern.get() && patternColorCache_->box == box)
        return patternColorCache_->rgb;
    KXPDFRGB rgb;
    if (std::optional<kx::Color> c = KXPDFExporter::PatternColorInRect(*pattern, box, pageGeometry_.pageTransform)) {
        // Each channel is clamped to 0..1 and scaled to 0..255: 0.5 gives lround(127.5), that is
        // 128.
        auto level = [](double v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
        rgb = {level(c->red), level(c->green), level(c->blue)};
    }
    // The result is cached even when no colour was found, so the same pattern and box are not
    // sampled again.
    patternColorCache_ = PatternColorCache{pattern, box, rgb};
    return rgb;
}

double PageCapture::textAlpha() const {
    const KXPDFRenderState* state = topState();
    if (!state) return 1.0;
    const int mode = state->textRenderMode();
    // Stroked text takes the stroke alpha, any other the fill alpha; a NaN or infinite alpha
    // counts as 1.
    const double alpha = mode == 1 || mode == 5 ? state->currentStrokeAlpha() : state->currentFillAlpha();
    return std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
}

// Fill-and-stroke text (modes 2 and 6) counts as stroked bolder only when the stroke shows and is
// near the fill: fill (0,0,0) with stroke (63,0,0) is bolder, with (64,0,0) it is not.
bool PageCapture::isStrokedBolder() const {
    const KXPDFRenderState* state = topState();
    if (!state) return false;
    const int mode = state->textRenderMode();
    if (mode != 2 && mode != 6) return false;
    if (!(state->currentStrokeAlpha() >= KXPDFConentParser::kLeastShownAlpha)) return false;
    // About the fill's colour: no channel a quarter of the scale away from it.
    constexpr int kSameColourLevels = 64;
    const KXPDFRGB fill = textRGB(), stroke = state->currentStrokeRGBColor();
    return std::abs(fill.r - stroke.r) < kSameColourLevels && std::abs(fill.g - stroke.g) < kSameColourLevels &&
           std::abs(fill.b - stroke.b) < kSameColourLevels;
}

bool PageCapture::isOutlined() const {
    const KXPDFRenderState* state = topState();
    const int mode = state ? state->textRenderMode() : 0;
    // Stroke-only text is outlined whatever its font; otherwise visible text is outlined when its
    // font has an outline face.
    if (mode == 1 || mode == 5) return true;
    const KXPDFFont* font = currentFont();
    return mode != 3 && mode != 7 && font && font->isOutlineFace();
}

PageCapture::StyleKey PageCapture::styleKeyAt(const kx::AffineTransform& t) const {
    const KXPDFRenderState* state = topState();
    const int mode = state ? state->textRenderMode() : 0;
    // Two runs share a style record only when all of font, size, matrix part, mode, bolding,
    // colour and alpha are equal.
    return {currentFont(), fontSize(), t.a, t.b, t.c, t.d, mode, isStrokedBolder(), textRGB(), textAlpha()};
}

// A hit is moved to the front, so the records used most often are found first and the least used
// one is at the back when keepStyle drops it.
std::shared_ptr<const void> PageCapture::findStyle(const StyleKey& key, const std::type_info& type) const {
    if (!styleType_ || *styleType_ != type) return nullptr;
    for (auto it = styleCache_.begin(); it != styleCache_.end(); ++it) {
        if (!(it->key == key)) continue;
        std::rotate(styleCache_.begin(), it, it + 1);
        return styleCache_.front().record;
    }
    return nullptr;
}

void PageCapture::keepStyle(const StyleKey& key, const std::type_info& type, std::shared_ptr<const void> record) const {
    // The records of one type only: a family that changed its type would find the other's.
    if (!styleType_ || *styleType_ != type) {
        styleCache_.clear();
        styleType_ = &type;
    }
    // At kStyleCacheSize the last (least recently found or kept) record is dropped before the new
    // one goes first.
    if (styleCache_.size() == kStyleCacheSize) styleCache_.pop_back();
    styleCache_.insert(styleCache_.begin(), StyleEntry{key, std::move(record)});
}

// ---- Paths and pictures ----

kx::AffineTransform PageCapture::paintTransform() const { return kx::concat(ctm(), pageGeometry_.pageTransform); }

kx::Rect PicturePlacement::bounds() const { return kx::boundsOfPoints(vertices); }

// Maps the unit square through the transform: the four corners, the lengths of two sides, a rect
// of that size about the centre, and the angle of the bottom side in degrees in [0, 360), 0 when
// it is not finite.
PicturePlacement PageCapture::placementOf(const kx::AffineTransform& t) {
    PicturePlacement p;
    p.vertices[0] = t.apply(kx::Point{0, 0});
    p.vertices[1] = t.apply(kx::Point{1, 0});
    p.vertices[2] = t.apply(kx::Point{1, 1});
    p.vertices[3] = t.apply(kx::Point{0, 1});
    p.displayWidth = std::hypot(p.vertices[1].x - p.vertices[0].x, p.vertices[1].y - p.vertices[0].y);
    p.displayHeight = std::hypot(p.vertices[2].x - p.vertices[1].x, p.vertices[2].y - p.vertices[1].y);
    const double cx = p.vertices[0].x + (p.vertices[2].x - p.vertices[0].x) / 2.0;
    const double cy = p.vertices[0].y + (p.vertices[2].y - p.vertices[0].y) / 2.0;
    p.displayRect = kx::Rect(cx - p.displayWidth / 2.0, cy - p.displayHeight / 2.0, p.displayWidth, p.displayHeight);
    float angle = std::atan2(static_cast<float>(p.vertices[1].y - p.vertices[0].y),
                             static_cast<float>(p.vertices[1].x - p.vertices[0].x)) *
                  180.0f / static_cast<float>(M_PI);
    if (std::isfinite(angle)) {
        angle = std::fmod(angle, 360.0f);
        if (angle < 0) angle += 360.0f;
        if (angle >= 360.0f) angle = 0;
    } else {
        angle = 0;
    }
    p.angle = angle;
    // Set when the determinant, taken as a float, is positive.
    p.mirrored = static_cast<float>(t.a * t.d - t.b * t.c) > 0.0f;
    return p;
}

// Widens a side thinner than `pixel`: with an across of 0.2 and a pixel of 1, f is 5, a and b grow
// fivefold and the origin moves back by twice a and b, so the centre stays.
kx::AffineTransform PageCapture::atLeastAcross(const kx::AffineTransform& t, double pixel) {
    kx::AffineTransform out = t;
    const double across = std::hypot(t.a, t.b), down = std::hypot(t.c, t.d);
    // Each side grows about the middle of the picture: its centre stays where it was.
    if (across > 0 && across < pixel && std::isfinite(across)) {
        const double f = pixel / across;
        out.tx -= t.a * (f - 1) / 2;
        out.ty -= t.b * (f - 1) / 2;
        out.a *= f;
        out.b *= f;
    }
    if (down > 0 && down < pixel && std::isfinite(down)) {
        const double f = pixel / down;
        out.tx -= t.c * (f - 1) / 2;
        out.ty -= t.d * (f - 1) / 2;
        out.c *= f;
        out.d *= f;
    }
    return out;
}

const CaptureClip::ClipPaths* PageCapture::clipPaths() const {
    const KXPDFRenderState* state = topState();
    // An empty clip counts as no clip.
    if (!state || state->clipBezierPaths().empty()) return nullptr;
    return &state->clipBezierPaths();
}

std::optional<kx::Rect> PageCapture::visibleClipRect() const {
    const auto* paths = clipPaths();
    if (!paths) return std::nullopt;
    return clip_.visibleRect(*paths);
}

std::optional<kx::Rect> PageCapture::clipDisplayBounds() const {
    const auto* paths = clipPaths();
    if (!paths) return std::nullopt;
    return clip_.displayBounds(*paths);
}

bool PageCapture::isPathInsideClip(const kx::Path& path, double lineWidth, kx::Rect* clipBound) const {
    const auto* paths = clipPaths();
    // With no clip every path is inside.
    return !paths || clip_.showsPath(*paths, path, lineWidth, clipBound);
}

std::optional<DisplayPath> PageCapture::displayPathOf(const kx::Path& path, bool stroke, double lineWidth,
                                                                   double hairline) const {
    // Paths that have no finite, non-null box in display space give nothing.
    DisplayPath d{path.transformed(pageGeometry_.pageTransform), {}};
    d.box = d.path.pathBoundingBox();
    if (d.box.isNull() || d.box.isInfinite()) return std::nullopt;
    // A stroked line thinner than `hairline` gets a box one line width across, centred on it; only
    // the width or, failing that, the height is widened.
    if (stroke) {
        if (d.box.size.width < hairline) {
            d.box.origin.x -= lineWidth / 2.0;
            d.box.size.width = lineWidth;
        } else if (d.box.size.height < hairline) {
            d.box.origin.y -= lineWidth / 2.0;
            d.box.size.height = lineWidth;
        }
    }
    return d;
}

bool PageCapture::paintsUnderText(KXPDFConentParser& parser) const {
    const KXPDFRenderState* state = topState();
    if (!state) return false;
    // The blend modes as the render state numbers them.
    constexpr std::int32_t kMultiply = 1, kDarken = 4;
    // Multiply and darken paint under the text; otherwise only highlight and widget annotations
    // do.
    if (state->blendMode() == kMultiply || state->blendMode() == kDarken) return true;
    if (!state->isParseringAnnotion()) return false;
    const KXPDFAnnot* annot = parser.annotForPDFAnnotionIndex(state->pdfAnnotionIndex());
    return annot && annot->type() && (*annot->type() == "Highlight" || *annot->type() == "Widget");
}

// A picture ends any open box or path, and the main text goes on from its own place after it.
void PageCapture::closeTextForPicture() {
    if (openText_ == OpenText::None) return;
    endTextBoxWritingIfNeed();
    endTextPathWritingIfNeed();
    restoreMainTextPosition();
}

// Gives the blend mode, the backdrop under a blend that mixes with it, and each soft mask that may
// change the area; `hidden` is set when a mask hides all of it.
PictureEffects PageCapture::pictureEffects(const kx::Rect& displayArea, bool* hidden) const {
    PictureEffects effects;
    if (hidden) *hidden = false;
    const KXPDFRenderState* state = topState();
    if (!state) return effects;
    effects.blendMode = state->paintedBlendMode();
    const kx::AffineTransform& t = pageGeometry_.pageTransform;
    const kx::Rect area = displayArea.standardized();
    // Without an invertible page transform or an area, no backdrop is taken and every mask counts
    // as varying.
    const bool placed = !area.isNull() && t.isInvertible();
    const kx::Rect pageArea = placed ? t.inverted().apply(area).standardized() : kx::Rect::null();
    if (mixesWithBackdrop(effects.blendMode) && backdrop_ && placed) effects.backdrop = backdrop_->over(pageArea);
    if (!state->hasSoftMasks()) return effects;
    for (const std::shared_ptr<const KXPDFSoftMask>& mask : state->softMasks()) {
        if (!mask) continue;
        const KXPDFSoftMask::Over over = placed ? mask->over(pageArea) : KXPDFSoftMask::Over::Varies;
        // A mask that lets all of the area show changes nothing there.
        if (over == KXPDFSoftMask::Over::ShowsAll) continue;
        // A mask that hides all still goes into the effects; the caller decides from `hidden`.
        if (over == KXPDFSoftMask::Over::HidesAll && hidden) *hidden = true;
        effects.masks.push_back(mask);
    }
    return effects;
}

std::optional<CapturedPicture> PageCapture::writeClippedImage(const kx::ImageRef& image,
                                                              const kx::AffineTransform& imageTransform,
                                                              const kx::Rect& imageRect, double dpi,
                                                              const std::string& name,
                                                              const PictureEffects& effects) const {
    const auto* paths = clipPaths();
    // Nothing is written when there is neither a clip nor an effect, nor at a resolution that is
    // not positive; the caller draws the image as it is.
    if ((!paths && !effects.any()) || !(dpi > 0)) return std::nullopt;
    // An empty clip stands in when only effects ask for a picture.
    static const CaptureClip::ClipPaths kNoClip;
    return clip_.writeClippedImage(paths ? *paths : kNoClip, image, imageTransform, imageRect, dpi, name, effects);
}

std::optional<CapturedPicture> PageCapture::writeShadingPicture(const KXPDFShading& shading, double scale) const {
    const KXPDFRenderState* state = topState();
    if (!state) return std::nullopt;
    // What the masks do is known over the area the shading shows, once it is drawn.
    const std::optional<kx::Rect> bounds = clipDisplayBounds();
    bool hidden = false;
    const PictureEffects effects =
        pictureEffects(bounds ? *bounds : kx::Rect(0, 0, pageSize_.width, pageSize_.height), &hidden);
    // A shading that a mask hides wholly is not written at all.
    if (hidden) return std::nullopt;
    return clip_.writeShadingPicture(state->clipBezierPaths(), paintTransform(), shading, scale,
                                     state->currentFillAlpha(), effects);
}

std::optional<CapturedPicture> PageCapture::writePatternPicture(const kx::Path& path, bool stroke, bool fill,
                                                                double scale) const {
    const KXPDFRenderState* state = topState();
    if (!state) return std::nullopt;
    bool hidden = false;
    // The masks are judged over the path's box in display space.
    const PictureEffects effects = pictureEffects(path.transformed(pageGeometry_.pageTransform).boundingBox(), &hidden);
    if (hidden) return std::nullopt;
    return clip_.writePatternPicture(*state, paintTransform(), path, stroke, fill, scale, effects);
}

std::optional<CapturedPicture> PageCapture::writePathPicture(const kx::Path& displayPath, const KXDocxPathInfo& paint,
                                                             const kx::Rect& area, double scale,
                                                             const PictureEffects& effects) const {
    const KXPDFRenderState* state = topState();
    if (!state) return std::nullopt;
    // The effects are taken as the caller made them, and the clip from the top state.
    return clip_.writePathPicture(state->clipBezierPaths(), displayPath, paint, area, scale, effects);
}

}  // namespace kx
