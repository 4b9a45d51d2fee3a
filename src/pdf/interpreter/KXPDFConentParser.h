#pragma once
// The content interpreter of one content stream: a page, a form XObject or an annotation
// appearance. It runs the stream through the platform's content scanner with its own operator
// table, keeps the graphics and text state on a KXPDFRenderStateStack shared with the caller, turns
// the stream's resources into collections, and reports what the content shows to its delegate.
//
// The implementation is split by subject: this object, its resources, the operator table and nested
// runs (KXPDFConentParser.cpp); paths, colours, clipping, painting, graphics states and marked
// content (KXPDFConentParser_Graphics.cpp); text (KXPDFConentParser_Text.cpp); XObjects, inline
// images and appearance streams (KXPDFConentParser_XObject.cpp); shadings and patterns
// (KXPDFConentParser_Shading.cpp); the annotation pass (KXPDFConentParser_Annot.cpp).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/annot/KXPDFAnnotDelegate.h"
#include "pdf/interpreter/KXPDFConentParserDelegate.h"
#include "pdf/interpreter/KXPDFMarkedContentStack.h"
#include "pdf/interpreter/KXPDFRenderStateStack.h"
#include "pdf/page/KXPDFPageGeometry.h"
#include "platform/Geometry.h"
#include "platform/pdf/PDFContentScanner.h"
#include "platform/pdf/PDFObject.h"

class KXPDFAnnot;
class KXPDFAnnotCollection;
class KXPDFExtGState;
class KXPDFFunction;
class KXPDFSoftMask;
class KXPDFColorSpaceCollection;
class KXPDFExtGStateCollection;
class KXPDFFontCollection;
class KXPDFPattern;
class KXPDFPatternCollection;
class KXPDFPropertiesCollection;
class KXPDFShading;
class KXPDFShadingCollection;
class KXPDFXObjectCollection;

class KXPDFConentParser : public KXPDFAnnotDelegate {
public:
    // Content stream types.
    enum : std::int64_t { PageContent = 1, AnnotationContent = 2 };

    // Nothing to scan until a dictionary and a stream are set; type and annotation pass 0.
    KXPDFConentParser();
    // The stream with the dictionary that holds its resources (the page dictionary, or the form's
    // stream); type 1 (page content), annotation pass on.
    KXPDFConentParser(kx::PDFObject contentDict, kx::PDFContentStream contentStream);
    ~KXPDFConentParser() override;
    KXPDFConentParser(const KXPDFConentParser&) = delete;
    KXPDFConentParser& operator=(const KXPDFConentParser&) = delete;

    // Runs the stream once: resources, the scan, then the annotation pass when it is on. Afterwards
    // both scan counters read as all ones.
    void startParser();
    // The 69 operator callbacks, built on first use and shared by every interpreter.
    static const kx::PDFOperatorTable& operatorTable();

    // The top state of the stack (an empty stack is given a fresh state first).
    KXPDFRenderState& currentRenderingState();
    // Pushes a copy of the top state (a fresh state on an empty stack) and returns it.
    KXPDFRenderState& pushRenderingState();
    // Pushes a copy of the given state; nullptr behaves as pushRenderingState().
    KXPDFRenderState& pushRenderingState(const KXPDFRenderState* state);
    // Pops the top state. Inside a nested run, the states the caller had when the run began are
    // never popped: unbalanced Qs of a form cannot reach them.
    void popRenderingState();
    // The q and Q operators. A q that would take the stack past kMaxSavedStates saves nothing, and
    // the Q that matches it restores nothing: a page of nested q would otherwise keep a state for
    // each, as many as its content stream can say.
    void saveRenderingState();
    void restoreRenderingState();
    static constexpr std::size_t kMaxSavedStates = 16384;
    // The most elements a path under construction takes (the path operators drop the rest, and the
    // end of the path notes how many it dropped on the page's record of what was left out, when the
    // path clips or its receiver keeps paths painted as it was: see keepsPaths).
    static constexpr std::size_t kMaxPathElements = std::size_t{1} << 19;
    // The elements the path under construction has dropped so far.
    std::uint64_t droppedPathElements = 0;

    // The annotation of the annotation pass with that index; nullptr when there is none.
    KXPDFAnnot* annotForPDFAnnotionIndex(std::int64_t index) const;

    // Page information and fresh resource collections from a page or form dictionary.
    void collectResourcesWithDict(const kx::PDFObject& dict);
    // Rotation, media box and page transform of a page dictionary (inherited through the page tree).
    void collectionPageInfoIfNeed(const kx::PDFObject& dict);
    std::shared_ptr<KXPDFFontCollection> fontCollectionWithDict(const kx::PDFObject& dict);
    std::shared_ptr<KXPDFColorSpaceCollection> colorSpaceCollectionWithDict(const kx::PDFObject& dict);
    std::shared_ptr<KXPDFXObjectCollection> xObjectCollectionWithDict(const kx::PDFObject& dict);
    std::shared_ptr<KXPDFExtGStateCollection> extGStateCollectionWithDict(const kx::PDFObject& dict);
    std::shared_ptr<KXPDFShadingCollection> shadingCollectionWithDict(const kx::PDFObject& dict);
    std::shared_ptr<KXPDFPatternCollection> patternCollectionWithDict(const kx::PDFObject& dict);
    std::shared_ptr<KXPDFPropertiesCollection> propertiesCollectionWithDict(const kx::PDFObject& dict);
    std::shared_ptr<KXPDFAnnotCollection> annotCollectionWithDict(const kx::PDFObject& dict);
    // The ColorSpace dictionary of the content's resources, or the null object.
    kx::PDFObject currentColorSpaceDict() const;
    // The Resources dictionary the content runs with: its own, or, for a form that has none, that of
    // the content that runs it. Null when there is none.
    kx::PDFObject resourcesInUse() const;
    void cleanResourcesCollection();

    // The Resources dictionary of a page or form dictionary: its own, or the nearest one up the page
    // tree. Null when there is none.
    static kx::PDFObject resourcesOfDictionary(const kx::PDFObject& dict);
    // A sub-dictionary (Font, ColorSpace, XObject ...) of those resources.
    static kx::PDFObject resourceSubDictionary(const kx::PDFObject& dict, const char* key);

    // Runs a form or appearance stream in a nested interpreter that shares this one's delegate,
    // state stack and page index, with the given stream type and owning annotation; the stream's
    // own dictionary holds its resources. A form with no Resources dictionary of its own (older
    // writers leave it out) runs with this interpreter's resource collections, shared, not built
    // again, when `usesCallersResources` is set: the Do of a form sets it, an annotation's
    // appearance, which belongs to no content, does not. The caller sets up the state (CTM, clip)
    // first. The states
    // the stack had before the run are restored afterwards. A stream that is already running further
    // up the chain is refused (false): it would never end. So are a nesting deeper than
    // kMaxNestingDepth and the runs past the page's budget of nested work, and those are noted on
    // the page's record of what was left out.
    bool runNestedParser(const kx::PDFObject& stream, std::int64_t contentStreamType,
                         std::shared_ptr<KXPDFAnnot> annot, bool usesCallersResources);
    static constexpr std::int32_t kMaxNestingDepth = 32;
    // The work the nested runs under one page may do, in all: the bytes of content they read, and
    // kNestedRunWork for each run besides (the interpreter it starts and the resources it looks
    // up: a run costs what reading some 500 bytes does). Forms drawn from forms drawn from forms
    // multiply their work without a cycle (a form that draws the next eight times, 12 deep, is 8^12
    // runs in a few kilobytes); the budget holds that to what a page of 256 MB of content would do
    // (a second or two), and the runs past it are left out. An ordinary page stays below it: a plot
    // of 400,000 markers, each a use of a form of a few dozen bytes, takes 215 MB of it; a round
    // marker of 450 bytes may be used 280,000 times.
    static constexpr std::uint64_t kMaxNestedWork = std::uint64_t{256} << 20;
    static constexpr std::uint64_t kNestedRunWork = 512;
    // The work this interpreter and those nested in it may do (kMaxNestedWork unless set before
    // the run).
    void setNestedWorkBudget(std::uint64_t work);

    // Resource lookups of the operators (nullptr when the name is unknown).
    std::shared_ptr<KXPDFShading> shadingNamed(const std::string& name) const;
    std::shared_ptr<KXPDFPattern> patternNamed(const std::string& name) const;
    // The soft mask of a graphics state whose mask's group is `group`, set where the state is set
    // (the top state's CTM) and drawn over what is painted under it, at the delegate's
    // softMaskResolution. Null where the delegate draws none and for a group that is no form; past
    // the page's budget of masks it is not drawn and lets all show (which the page's record of what
    // was left out notes). The same group set under the same CTM again is the same mask.
    std::shared_ptr<const KXPDFSoftMask> drawSoftMask(const kx::PDFObject& group, const KXPDFExtGState& state);
    // The cut-outs of a knockout group `group` painted under the top state's CTM, as a mask on what
    // the group paints: hiding where the group's content paints at opacity 0 (such a paint takes
    // away what the group painted before it there, and paints nothing), showing all elsewhere. What
    // the group paints after a cut-out is taken as painted before it. Null where drawSoftMask
    // gives none, or where the group cuts nothing out.
    std::shared_ptr<const KXPDFSoftMask> drawKnockoutCutOuts(const kx::PDFObject& group);
    // The pixels the masks of one page are drawn with, in all: the pixels of their drawings.
    static constexpr double kMaxSoftMaskPixelsPerPage = 64.0 * 1024 * 1024;
    // The least opacity a paint shows with; one below it paints nothing (and in a knockout group
    // cuts its shape out of what the group painted before it).
    static constexpr double kLeastShownAlpha = static_cast<double>(0.01f);

    // The annotation side of the interpreter.
    void KXPDFAnnotPushRenderingState(const KXPDFRenderState* state) override;
    void KXPDFAnnotPopRenderingState() override;
    KXPDFRenderState* KXPDFAnnotCurrentRenderingState() override;
    void didScanTextBox(KXPDFAnnot& annot, const kx::Rect& rect, const std::u16string& text,
                        const std::string& fontName, const KXPDFColor& fontColor, double fontSize,
                        std::int64_t alignment, bool borderStroke, bool borderFill) override;
    void didScanStream(KXPDFAnnot& annot, const kx::PDFObject& stream, const std::string& streamKey) override;
    void didScanPath(KXPDFAnnot& annot, const kx::Path& path, bool stroke, bool fill) override;

    // Properties.
    KXPDFConentParserDelegate* delegate() const { return delegate_; }
    void setDelegate(KXPDFConentParserDelegate* delegate) { delegate_ = delegate; }
    // The four MediaBox numbers in array order in the x, y, width and height slots (so width and
    // height hold the upper-right corner).
    const kx::Rect& pageMediaBox() const { return pageMediaBox_; }
    void setPageMediaBox(const kx::Rect& box) { pageMediaBox_ = box; }
    // Rotate brought into 0 to 359.
    std::int64_t pageRotationAngle() const { return pageRotationAngle_; }
    const kx::AffineTransform& pageTransform() const { return pageTransform_; }
    void setPageTransform(const kx::AffineTransform& t) { pageTransform_ = t; }
    const kx::PDFObject& contentDict() const { return contentDict_; }
    void setContentDict(kx::PDFObject dict) { contentDict_ = std::move(dict); }
    const kx::PDFContentStream& contentStream() const { return contentStream_; }
    void setContentStream(kx::PDFContentStream stream) { contentStream_ = std::move(stream); }
    std::int64_t isParserAnnots() const { return isParserAnnots_; }
    void setIsParserAnnots(std::int64_t v) { isParserAnnots_ = v; }
    // 1 page content, 2 annotation appearance content.
    std::int64_t contentStreamType() const { return contentStreamType_; }
    void setContentStreamType(std::int64_t v) { contentStreamType_ = v; }
    const std::shared_ptr<KXPDFAnnot>& contentAnnot() const { return contentAnnot_; }
    void setContentAnnot(std::shared_ptr<KXPDFAnnot> annot) { contentAnnot_ = std::move(annot); }
    // Created on first use when none was given.
    const std::shared_ptr<KXPDFRenderStateStack>& renderingStateStack();
    void setRenderingStateStack(std::shared_ptr<KXPDFRenderStateStack> stack) { renderingStateStack_ = std::move(stack); }
    KXPDFMarkedContentStack& markedContentStack() { return markedContentStack_; }
    const std::shared_ptr<KXPDFFontCollection>& fontCollection() const { return fontCollection_; }
    void setFontCollection(std::shared_ptr<KXPDFFontCollection> c) { fontCollection_ = std::move(c); }
    const std::shared_ptr<KXPDFColorSpaceCollection>& colorSpaceCollection() const { return colorSpaceCollection_; }
    void setColorSpaceCollection(std::shared_ptr<KXPDFColorSpaceCollection> c) { colorSpaceCollection_ = std::move(c); }
    const std::shared_ptr<KXPDFAnnotCollection>& annotCollection() const { return annotCollection_; }
    void setAnnotCollection(std::shared_ptr<KXPDFAnnotCollection> c) { annotCollection_ = std::move(c); }
    const std::shared_ptr<KXPDFXObjectCollection>& xObjectCollection() const { return xObjectCollection_; }
    void setXObjectCollection(std::shared_ptr<KXPDFXObjectCollection> c) { xObjectCollection_ = std::move(c); }
    const std::shared_ptr<KXPDFExtGStateCollection>& extGStateCollection() const { return extGStateCollection_; }
    void setExtGStateCollection(std::shared_ptr<KXPDFExtGStateCollection> c) { extGStateCollection_ = std::move(c); }
    const std::shared_ptr<KXPDFShadingCollection>& shadingCollection() const { return shadingCollection_; }
    void setShadingCollection(std::shared_ptr<KXPDFShadingCollection> c) { shadingCollection_ = std::move(c); }
    const std::shared_ptr<KXPDFPatternCollection>& patternCollection() const { return patternCollection_; }
    void setPatternCollection(std::shared_ptr<KXPDFPatternCollection> c) { patternCollection_ = std::move(c); }
    const std::shared_ptr<KXPDFPropertiesCollection>& propertiesCollection() const { return propertiesCollection_; }
    void setPropertiesCollection(std::shared_ptr<KXPDFPropertiesCollection> c) { propertiesCollection_ = std::move(c); }
    // BT operators seen in the current run.
    std::uint64_t scanOperatorIndex_BegainText() const { return scanOperatorIndex_BegainText_; }
    void setScanOperatorIndex_BegainText(std::uint64_t v) { scanOperatorIndex_BegainText_ = v; }
    // Text-showing operators (Tj, ', ", TJ) seen in the current run.
    std::uint64_t scanOperatorIndex_ShowText() const { return scanOperatorIndex_ShowText_; }
    void setScanOperatorIndex_ShowText(std::uint64_t v) { scanOperatorIndex_ShowText_ = v; }
    // While a glyph is reported: how far the numbers of its TJ array after the glyph shown before
    // it set the text position back (kerns, which word spacing is not), in text space; 0 when
    // they moved it on or there were none.
    double textSetBackByAdjustment() const { return textSetBackByAdjustment_; }
    void setTextSetBackByAdjustment(double v) { textSetBackByAdjustment_ = v; }
    std::int64_t pageIndex() const { return pageIndex_; }
    void setPageIndex(std::int64_t v) { pageIndex_ = v; }
    // How deep this interpreter is nested in forms and appearances (0 for the page).
    std::int32_t formDepth() const { return formDepth_; }
    void setFormDepth(std::int32_t v) { formDepth_ = v; }
    // The geometry of the page being interpreted, as the caller made it; nothing when none was
    // handed. The interpreter itself does not read it (its own page information comes from the
    // dictionary); it hands it on to the nested runs of forms and appearances, so that a receiver
    // finds the page's geometry on whichever interpreter sends a report.
    const std::optional<KXPDFPageGeometry>& pageGeometry() const { return pageGeometry_; }
    void setPageGeometry(std::optional<KXPDFPageGeometry> geometry) { pageGeometry_ = std::move(geometry); }

    // Shown text held back until its lines are whole: right-to-left text drawn in visual order is
    // reported in the order it is read (KXPDFConentParser_Text.cpp). Every operator other than the
    // text operators, colours and the state stack reports what is held first, and so does the end
    // of the stream.
    struct HeldText;
    // The held text, made on first use.
    HeldText& heldText();
    bool holdsText() const;
    void reportHeldText();

    // The replacement text (ActualText) of a marked-content sequence: the words its glyphs stand
    // for, reported once, at the first glyph shown inside it (in that glyph's font and place), while
    // its other glyphs report no text; an empty replacement takes the text of all its glyphs away.
    // The outermost open sequence with replacement text is in force, also for the forms it runs;
    // the sequence's EMC ends it, and so does the end of the content that opened it.
    struct ReplacementText {
        std::u16string text;
        bool reported = false;
    };
    // The replacement text in force; nullptr when none is.
    ReplacementText* replacementText();
    // Puts `text` in force (false, changing nothing, when a replacement is in force already).
    bool openReplacementText(std::u16string text);
    void closeReplacementText();

private:
    static kx::PDFOperatorTable buildOperatorTable();

    // Shared by an interpreter and every interpreter nested in it.
    // A soft mask drawn for the page, and what it was drawn from.
    // A mask drawn from a group (KXPDFConentDrawer::SoftMaskGroup's fields), kept by the page.
    std::shared_ptr<const KXPDFSoftMask> drawGroupMask(const kx::PDFObject& form, bool luminosity, bool cutOuts,
                                                       const std::vector<double>& backdrop,
                                                       const std::shared_ptr<const KXPDFFunction>& transfer,
                                                       std::uintptr_t transferID);
    struct DrawnSoftMask {
        std::uintptr_t group = 0;
        std::uintptr_t transfer = 0;
        bool luminosity = true;
        bool cutOuts = false;
        std::vector<double> backdrop;
        kx::AffineTransform ctm;
        std::shared_ptr<const KXPDFSoftMask> mask;
    };
    struct NestingState {
        std::vector<std::uintptr_t> running;  // streams whose nested runs are in progress
        std::uint64_t work = 0;               // done by the nested runs so far
        std::uint64_t budget = kMaxNestedWork;
        // The masks drawn last, the latest last, and the pixels drawn for masks so far (by the
        // masks themselves too, where what is painted under them draws them).
        std::vector<DrawnSoftMask> softMasks;
        std::shared_ptr<double> softMaskPixels = std::make_shared<double>(0);
        // The replacement text in force.
        std::optional<ReplacementText> replacement;
    };

    void dropAnnotCollection();
    void runAnnotationPass();

    KXPDFConentParserDelegate* delegate_ = nullptr;
    kx::Rect pageMediaBox_;
    std::int64_t pageRotationAngle_ = 0;
    kx::AffineTransform pageTransform_;
    kx::PDFObject contentDict_;
    kx::PDFContentStream contentStream_;
    std::int64_t isParserAnnots_ = 0;
    std::int64_t contentStreamType_ = 0;
    std::shared_ptr<KXPDFAnnot> contentAnnot_;
    std::shared_ptr<KXPDFRenderStateStack> renderingStateStack_;
    KXPDFMarkedContentStack markedContentStack_;
    std::shared_ptr<KXPDFFontCollection> fontCollection_;
    std::shared_ptr<KXPDFColorSpaceCollection> colorSpaceCollection_;
    std::shared_ptr<KXPDFAnnotCollection> annotCollection_;
    std::shared_ptr<KXPDFXObjectCollection> xObjectCollection_;
    std::shared_ptr<KXPDFExtGStateCollection> extGStateCollection_;
    std::shared_ptr<KXPDFShadingCollection> shadingCollection_;
    std::shared_ptr<KXPDFPatternCollection> patternCollection_;
    std::shared_ptr<KXPDFPropertiesCollection> propertiesCollection_;
    std::uint64_t scanOperatorIndex_BegainText_ = 0;
    std::uint64_t scanOperatorIndex_ShowText_ = 0;
    double textSetBackByAdjustment_ = 0;
    std::int64_t pageIndex_ = 0;
    std::int32_t formDepth_ = 0;
    std::optional<KXPDFPageGeometry> pageGeometry_;
    // States below this depth belong to the caller of a nested run.
    std::size_t stackFloor_ = 0;
    // The qs of this content that saved nothing and wait for their Q.
    std::size_t unsavedStates_ = 0;
    // The bytes of content the last startParser read.
    std::uint64_t bytesRead_ = 0;
    std::shared_ptr<NestingState> nesting_;
    // The interpreter whose resources a form without its own runs with (it outlives the nested
    // run); nullptr when the content's own dictionary is to be read alone.
    const KXPDFConentParser* resourceSource_ = nullptr;
    std::unique_ptr<HeldText, void (*)(HeldText*)> heldText_{nullptr, nullptr};
};
