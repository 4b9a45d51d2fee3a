/*
 * Runs a content stream through a shared, table-driven scanner, keeping a stack of render states
 * and the resource collections (fonts, colour spaces, XObjects, graphics states, shadings,
 * patterns, properties) that operators look up, and passes what it finds to a delegate.
 * startParser builds the collections from the content dictionary, scans, reports held text, closes
 * replacement text left open, drops the collections and may then replay annotations. Forms run
 * through runNestedParser as child interpreters sharing the caller's state stack, delegate and
 * NestingState, which holds the forms being run, the work spent against a page's budget and any
 * open replacement text. A stack floor keeps a child from popping its caller's states.
 */
#include "pdf/interpreter/KXPDFConentParser.h"

#include <algorithm>
#include <string>

#include "pdf/color/KXPDFColorSpaceCollection.h"
#include "pdf/interpreter/KXPDFConentParser_p.h"
#include "pdf/state/KXPDFExtGStateCollection.h"
#include "pdf/interpreter/KXPDFPropertiesCollection.h"
#include "pdf/page/KXPDFPageGeometry.h"
#include "platform/LeftOut.h"
#include "platform/Numeric.h"

KXPDFConentParser::KXPDFConentParser() = default;

// A parser built with content treats it as page content and replays annotations after the scan;
// runNestedParser turns the replay off for the forms it runs.
KXPDFConentParser::KXPDFConentParser(kx::PDFObject contentDict, kx::PDFContentStream contentStream)
    : contentDict_(std::move(contentDict)),
      contentStream_(std::move(contentStream)),
      isParserAnnots_(1),
      contentStreamType_(PageContent) {}

// Releases the resource and annotation collections and forgets the delegate, which it never owned.
KXPDFConentParser::~KXPDFConentParser() {
    cleanResourcesCollection();
    dropAnnotCollection();
    delegate_ = nullptr;
}

// The marked-content stack is reset so that a second run of the same parser starts with no open
// sequences; the collections must exist before the scan, whose operators look them up.
void KXPDFConentParser::startParser() {
    markedContentStack_ = KXPDFMarkedContentStack();
    collectResourcesWithDict(contentDict_);
    scanOperatorIndex_BegainText_ = 0;
    scanOperatorIndex_ShowText_ = 0;
    // What a form or an annotation's appearance loses to a break in its data is said as the page's
    // own is (the scan of the page's content says that).
    if (!contentStream_.isPage()) contentStream_.noteIfBrokenOff();
    {
        kx::PDFScanner scanner(contentStream_, operatorTable(), this);
        // A nested run reads what is left of the page's budget of nested work; any other at most
        // what a page's content is read to (the scanner's own bound).
        const bool nested = formDepth_ > 0 && nesting_;
        // The bound is what is left of the shared budget, zero once it is spent, so the unsigned
        // subtraction never wraps: a budget of 100 with 30 spent lets this run read 70 bytes.
        if (nested) scanner.setMostBytes(nesting_->work < nesting_->budget ? nesting_->budget - nesting_->work : 0);
        // A scan that stops early (damaged data) still ends the run normally.
        scanner.scan();
        // Kept so that runNestedParser can add what this run read to the page's nested work.
        bytesRead_ = scanner.bytesRead();
        // The note names the bound that stopped the scan: the shared budget in a nested run, the
        // scanner's own byte limit otherwise.
        if (scanner.reachedTheBound()) {
            static const std::string kPastBudget = "uses of forms past the " + std::to_string(kMaxNestedWork >> 20) +
                                                   " MB of form content a page runs";
            // Ties the wording below to the scanner's limit: if the limit changes, the build fails
            // until the text is made to match.
            static_assert(kx::PDFScanner::kMostBytes == 536'870'912);
            static const std::string kPastContent = "content past the 536,870,912 bytes a page reads of its content";
            kx::LeftOut::note(nested ? kPastBudget : kPastContent);
        }
    }
    // Held text is reported before the collections are dropped, while what it refers to is still
    // there.
    reportHeldText();
    // A sequence with replacement text that this content opened and never closed ends with it: it
    // takes no text of the content that runs this one, nor of the annotations after the page.
    for (const KXPDFMarkedContent& entry : markedContentStack_.stack())
        if (entry.opensReplacementText()) closeReplacementText();
    // The collections are released before annotations replay, so the annotation pass starts with
    // none of the content's collections held.
    cleanResourcesCollection();
    if (isParserAnnots_ != 0) runAnnotationPass();
    // After a run both operator indexes hold the largest 64-bit value; during a run they count up
    // from zero.
    scanOperatorIndex_BegainText_ = ~std::uint64_t{0};
    scanOperatorIndex_ShowText_ = ~std::uint64_t{0};
}

// A function-local static is initialised once, even when several threads ask for it first.
const kx::PDFOperatorTable& KXPDFConentParser::operatorTable() {
    // Built once and shared: a page may start hundreds of thousands of nested interpreters (a plot
    // whose markers are each a use of one form), each of which would build its own.
    static const kx::PDFOperatorTable kTable = buildOperatorTable();
    return kTable;
}

kx::PDFOperatorTable KXPDFConentParser::buildOperatorTable() {
    using namespace kx::detail;
    // Each operator's plain callback; operators whose names are not here have no callback in the
    // table.
    static constexpr std::pair<const char*, kx::PDFOperatorCallback> kOperators[] = {
        {"BT", opBT},   {"ET", opET},   {"Tj", opTj},     {"'", opQuote},  {"\"", opDoubleQuote},
        {"TJ", opTJ},   {"Tm", opTm},   {"Td", opTd},     {"TD", opTD},    {"T*", opTStar},
        {"Tw", opTw},   {"Tc", opTc},   {"TL", opTL},     {"Tz", opTz},    {"Ts", opTs},
        {"Tf", opTf},   {"Tr", opTr},   {"MP", opMP},     {"DP", opDP},    {"BMC", opBMC},
        {"BDC", opBDC}, {"EMC", opEMC}, {"CS", opCS},     {"cs", opcs},    {"G", opG},
        {"g", opg},     {"K", opK},     {"k", opk},       {"RG", opRG},    {"rg", oprg},
        {"ri", opri},   {"SC", opSC},   {"sc", opsc},     {"SCN", opSCN},  {"scn", opscn},
        {"gs", opgs},   {"cm", opcm},   {"q", opq},       {"Q", opQ},      {"BX", opBX},
        {"EX", opEX},   {"b", opb},     {"B", opB},       {"b*", opbStar}, {"B*", opBStar},
        {"f", opf},     {"F", opF},     {"f*", opfStar},  {"sh", opsh},    {"i", opi},
        {"d", opd},     {"w", opw},     {"j", opj},       {"J", opJ},      {"M", opM},
        {"re", opre},   {"l", opl},     {"m", opm},       {"h", oph},      {"s", ops},
        {"S", opS},     {"n", opn},     {"W", opW},       {"W*", opWStar}, {"c", opc},
        {"v", opv},     {"y", opy},     {"Do", opDo},     {"EI", opEI},
    };
    // Guards the list against an entry lost or added unnoticed.
    static_assert(std::size(kOperators) == 69);
    // Text held back for its reading order is reported before anything else the content does.
    static constexpr std::pair<const char*, kx::PDFOperatorCallback> kReportingHeldText[] = {
        {"MP", afterHeldText<opMP>},   {"DP", afterHeldText<opDP>},   {"BMC", afterHeldText<opBMC>},
        {"BDC", afterHeldText<opBDC>}, {"EMC", afterHeldText<opEMC>}, {"ri", afterHeldText<opri>},
        {"gs", afterHeldText<opgs>},   {"BX", afterHeldText<opBX>},   {"EX", afterHeldText<opEX>},
        {"b", afterHeldText<opb>},     {"B", afterHeldText<opB>},     {"b*", afterHeldText<opbStar>},
        {"B*", afterHeldText<opBStar>}, {"f", afterHeldText<opf>},     {"F", afterHeldText<opF>},
        {"f*", afterHeldText<opfStar>}, {"sh", afterHeldText<opsh>},   {"i", afterHeldText<opi>},
        {"d", afterHeldText<opd>},     {"w", afterHeldText<opw>},     {"j", afterHeldText<opj>},
        {"J", afterHeldText<opJ>},     {"M", afterHeldText<opM>},     {"re", afterHeldText<opre>},
        {"l", afterHeldText<opl>},     {"m", afterHeldText<opm>},     {"h", afterHeldText<oph>},
        {"s", afterHeldText<ops>},     {"S", afterHeldText<opS>},     {"n", afterHeldText<opn>},
        {"W", afterHeldText<opW>},     {"W*", afterHeldText<opWStar>}, {"c", afterHeldText<opc>},
        {"v", afterHeldText<opv>},     {"y", afterHeldText<opy>},     {"Do", afterHeldText<opDo>},
        {"EI", afterHeldText<opEI>},
    };
    kx::PDFOperatorTable table;
    for (auto& [name, callback] : kOperators) table.setCallback(name, callback);
    // The wrapped callbacks are set after the plain ones, for the names that both lists hold.
    for (auto& [name, callback] : kReportingHeldText) table.setCallback(name, callback);
    return table;
}

// Made on first use and shared: nested parsers are handed this same stack, so states they push are
// seen by the caller until they are dropped.
const std::shared_ptr<KXPDFRenderStateStack>& KXPDFConentParser::renderingStateStack() {
    if (!renderingStateStack_) renderingStateStack_ = std::make_shared<KXPDFRenderStateStack>();
    return renderingStateStack_;
}

KXPDFRenderState& KXPDFConentParser::currentRenderingState() { return renderingStateStack()->topRenderingState(); }

KXPDFRenderState& KXPDFConentParser::pushRenderingState() { return renderingStateStack()->pushRenderingState(); }

KXPDFRenderState& KXPDFConentParser::pushRenderingState(const KXPDFRenderState* state) {
    if (!state) return pushRenderingState();
    return renderingStateStack()->pushRenderingState(*state);
}

// A nested run cannot pop below the depth at which it started, so an extra Q in a form leaves its
// caller's states in place.
void KXPDFConentParser::popRenderingState() {
    auto& stack = renderingStateStack();
    if (stack->depth() > stackFloor_) stack->popRenderingState();
}

// Past kMaxSavedStates a q is only counted, and restoreRenderingState spends the count before it
// pops, so q and Q stay paired: at the cap, q q Q Q counts 1, 2, 1, 0 and pops no real state.
void KXPDFConentParser::saveRenderingState() {
    if (renderingStateStack()->depth() >= kMaxSavedStates)
        ++unsavedStates_;
    else
        pushRenderingState();
}

void KXPDFConentParser::restoreRenderingState() {
    if (unsavedStates_ > 0)
        --unsavedStates_;
    else
        popRenderingState();
    currentRenderingState();
}

kx::PDFObject KXPDFConentParser::resourcesOfDictionary(const kx::PDFObject& dict) {
    // Null unless a Resources entry found on the dictionary or its ancestors is a dictionary.
    if (!dict.isDictionary()) return {};
    // Pages inherit their resources from any ancestor in the page tree, not only the parent.
    kx::PDFObject resources = dict.inheritedGet("Resources");
    return resources.isDictionary() ? resources : kx::PDFObject();
}

// Null when there are no resources or the entry under `key` is not a dictionary.
kx::PDFObject KXPDFConentParser::resourceSubDictionary(const kx::PDFObject& dict, const char* key) {
    kx::PDFObject resources = resourcesOfDictionary(dict);
    if (resources.isNull()) return {};
    kx::PDFObject sub = resources.dictGet(key);
    return sub.isDictionary() ? sub : kx::PDFObject();
}

// Reads the rotation (an integer, or a real cut to an integer) and the MediaBox, whose missing or
// non-numeric entries stay 0; the page transform is made only for a positive angle and a box whose
// third and fourth numbers are positive, else it is the identity. With Rotate 90 and a MediaBox of
// 0 0 612 792 it is pageTransformForBox of the normalised angle, 612 and 792.
void KXPDFConentParser::collectionPageInfoIfNeed(const kx::PDFObject& dict) {
    pageRotationAngle_ = 0;
    if (dict.isDictionary()) {
        kx::PDFObject rotate = dict.dictGet("Rotate");
        std::int64_t angle = 0;
        double real = 0;
        if (rotate.getInteger(angle)) {
            pageRotationAngle_ = KXPDFPageGeometry::normalizedAngle(angle);
        } else if (rotate.getNumber(real)) {
            pageRotationAngle_ = KXPDFPageGeometry::normalizedAngle(kx::toInt<std::int64_t>(real));
        }
    }
    double box[4] = {0, 0, 0, 0};
    kx::PDFObject mediaBox = dict.isDictionary() ? dict.dictGet("MediaBox") : kx::PDFObject();
    for (size_t i = 0; i < 4; ++i) mediaBox.arrayAt(i).getNumber(box[i]);
    pageMediaBox_ = kx::Rect(box[0], box[1], box[2], box[3]);
    pageTransform_ = kx::AffineTransform::identity();
    if (pageRotationAngle_ > 0 && box[2] > 0 && box[3] > 0)
        pageTransform_ = pageTransformForBox(pageRotationAngle_, box[2], box[3]);
}

void KXPDFConentParser::collectResourcesWithDict(const kx::PDFObject& dict) {
    collectionPageInfoIfNeed(dict);
    // Only a content with a source and no resources of its own borrows; one with a Resources
    // dictionary builds its own collections even when nested.
    if (resourceSource_ && resourcesOfDictionary(dict).isNull()) {
        // A form without resources of its own uses those of the content that runs it. The
        // collections are shared: a form used a hundred thousand times builds nothing.
        fontCollection_ = resourceSource_->fontCollection_;
        colorSpaceCollection_ = resourceSource_->colorSpaceCollection_;
        xObjectCollection_ = resourceSource_->xObjectCollection_;
        extGStateCollection_ = resourceSource_->extGStateCollection_;
        shadingCollection_ = resourceSource_->shadingCollection_;
        patternCollection_ = resourceSource_->patternCollection_;
        propertiesCollection_ = resourceSource_->propertiesCollection_;
        return;
    }
    fontCollection_ = fontCollectionWithDict(dict);
    colorSpaceCollection_ = colorSpaceCollectionWithDict(dict);
    xObjectCollection_ = xObjectCollectionWithDict(dict);
    extGStateCollection_ = extGStateCollectionWithDict(dict);
    shadingCollection_ = shadingCollectionWithDict(dict);
    patternCollection_ = patternCollectionWithDict(dict);
    propertiesCollection_ = propertiesCollectionWithDict(dict);
}

// Null when the dictionary has no resources at all; with resources but no ColorSpace dictionary
// the collection is built over a null object.
std::shared_ptr<KXPDFColorSpaceCollection> KXPDFConentParser::colorSpaceCollectionWithDict(const kx::PDFObject& dict) {
    if (resourcesOfDictionary(dict).isNull()) return nullptr;
    return std::make_shared<KXPDFColorSpaceCollection>(resourceSubDictionary(dict, "ColorSpace"));
}

std::shared_ptr<KXPDFExtGStateCollection> KXPDFConentParser::extGStateCollectionWithDict(const kx::PDFObject& dict) {
    if (resourcesOfDictionary(dict).isNull()) return nullptr;
    return std::make_shared<KXPDFExtGStateCollection>(resourceSubDictionary(dict, "ExtGState"));
}

std::shared_ptr<KXPDFPropertiesCollection> KXPDFConentParser::propertiesCollectionWithDict(
    const kx::PDFObject& dict) {
    if (resourcesOfDictionary(dict).isNull()) return nullptr;
    return std::make_shared<KXPDFPropertiesCollection>(resourceSubDictionary(dict, "Properties"));
}

// Goes through resourcesInUse, so a form without resources reports the ColorSpace dictionary of
// the content that runs it.
kx::PDFObject KXPDFConentParser::currentColorSpaceDict() const {
    kx::PDFObject resources = resourcesInUse();
    kx::PDFObject sub = resources.isNull() ? kx::PDFObject() : resources.dictGet("ColorSpace");
    return sub.isDictionary() ? sub : kx::PDFObject();
}

kx::PDFObject KXPDFConentParser::resourcesInUse() const {
    kx::PDFObject own = resourcesOfDictionary(contentDict_);
    // Follows the chain of sources up until one has resources of its own; null when none does.
    if (own.isNull() && resourceSource_) return resourceSource_->resourcesInUse();
    return own;
}

void KXPDFConentParser::cleanResourcesCollection() {
    dropAnnotCollection();
    fontCollection_.reset();
    xObjectCollection_.reset();
    extGStateCollection_.reset();
    shadingCollection_.reset();
    colorSpaceCollection_.reset();
    patternCollection_.reset();
    propertiesCollection_.reset();
}

// Runs a form or appearance as a child interpreter. Returns false without running for a
// non-stream, a nesting too deep, a form already being run or a spent budget; true once it has
// run. Each run charges a fixed kNestedRunWork before it starts and the bytes it read afterwards;
// the budget is tested before the charge, so a run that begins just under the budget still runs,
// with its read bound cut to what is left.
bool KXPDFConentParser::runNestedParser(const kx::PDFObject& stream, std::int64_t contentStreamType,
                                        std::shared_ptr<KXPDFAnnot> annot, bool usesCallersResources) {
    if (!stream.isStream()) return false;
    if (formDepth_ >= kMaxNestingDepth) {
        static const std::string kTooDeep =
            "forms nested deeper than the " + std::to_string(kMaxNestingDepth) + " levels a page runs";
        kx::LeftOut::note(kTooDeep);
        return false;
    }
    if (!nesting_) nesting_ = std::make_shared<NestingState>();
    auto& running = nesting_->running;
    // The stream's identity marks it in the list of forms being run; the same stream reached again
    // through any path counts as a cycle.
    const std::uintptr_t id = stream.identity();
    // A form that draws itself, directly or through others, would never end (and draws nothing
    // more); a form drawn from forms drawn from forms can multiply its work without a cycle, so
    // the work is counted too.
    if (std::find(running.begin(), running.end(), id) != running.end()) return false;
    // Tested before the charge below, so a run begins whenever any of the budget is left.
    if (nesting_->work >= nesting_->budget) {
        static const std::string kPastBudget = "uses of forms past the " + std::to_string(kMaxNestedWork >> 20) +
                                               " MB of form content a page runs";
        kx::LeftOut::note(kPastBudget);
        return false;
    }
    nesting_->work += kNestedRunWork;
    running.push_back(id);

    // A copy of the shared stack, kept for the cleanup after the child is gone.
    std::shared_ptr<KXPDFRenderStateStack> stack = renderingStateStack();
    const size_t depth = stack->depth();
    {
        // Built with an empty content stream, replaced below once resourceSource_ is set, since
        // resourcesInUse depends on it.
        KXPDFConentParser nested(stream, {});
        if (usesCallersResources) nested.resourceSource_ = this;
        nested.setContentStream(kx::PDFContentStream::forStream(stream, nested.resourcesInUse()));
        nested.setDelegate(delegate_);
        nested.setRenderingStateStack(stack);
        nested.setPageIndex(pageIndex_);
        nested.setPageGeometry(pageGeometry_);
        nested.setContentAnnot(std::move(annot));
        nested.setContentStreamType(contentStreamType);
        // Annotations belong to pages; a form dictionary has none to replay.
        nested.setIsParserAnnots(0);
        nested.setFormDepth(formDepth_ + 1);
        // The child's Q can pop no state the caller holds.
        nested.stackFloor_ = depth;
        nested.nesting_ = nesting_;
        nested.startParser();
        // The child's bytes are charged to the shared work, on top of the fixed charge made before
        // the run.
        nesting_->work += nested.bytesRead_;
    }
    // States the nested content pushed and never popped are dropped; the caller's are untouched.
    while (stack->depth() > depth) stack->popRenderingState();

    // Only forms still running are refused: the same form drawn again by a later sibling runs
    // normally.
    running.pop_back();
    return true;
}

// Points into the shared nesting state, so every nested run of the page sees the same open
// replacement text; null when none is open.
KXPDFConentParser::ReplacementText* KXPDFConentParser::replacementText() {
    return nesting_ && nesting_->replacement ? &*nesting_->replacement : nullptr;
}

// Only one replacement text is open at a time: a second open fails and leaves the first in place.
bool KXPDFConentParser::openReplacementText(std::u16string text) {
    if (!nesting_) nesting_ = std::make_shared<NestingState>();
    if (nesting_->replacement) return false;
    nesting_->replacement = ReplacementText{std::move(text), false};
    return true;
}

void KXPDFConentParser::closeReplacementText() {
    if (nesting_) nesting_->replacement.reset();
}

// Sets the budget on the nesting state that runNestedParser hands on to every child, so all nested
// runs of this content draw on it.
void KXPDFConentParser::setNestedWorkBudget(std::uint64_t work) {
    if (!nesting_) nesting_ = std::make_shared<NestingState>();
    nesting_->budget = work;
}

void KXPDFConentParser::KXPDFAnnotPushRenderingState(const KXPDFRenderState* state) { pushRenderingState(state); }

void KXPDFConentParser::KXPDFAnnotPopRenderingState() { popRenderingState(); }

KXPDFRenderState* KXPDFConentParser::KXPDFAnnotCurrentRenderingState() { return &currentRenderingState(); }

// Forwards to the delegate with this parser as the source; nothing happens without a delegate.
void KXPDFConentParser::didScanTextBox(KXPDFAnnot&, const kx::Rect& rect, const std::u16string& text,
                                       const std::string& fontName, const KXPDFColor& fontColor, double fontSize,
                                       std::int64_t alignment, bool borderStroke, bool borderFill) {
    if (delegate_)
        delegate_->didScanTextBox(*this, rect, text, fontName, fontColor, fontSize, alignment, borderStroke,
                                  borderFill);
}

void KXPDFConentParser::didScanPath(KXPDFAnnot&, const kx::Path& path, bool stroke, bool fill) {
    if (delegate_) delegate_->didScanPath(*this, path, stroke, fill);
}
