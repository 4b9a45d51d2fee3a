// XObjects, inline images and annotation appearance streams: the Do and EI operators, forms run
// in nested interpreters, and the appearance streams that annotations hand over.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "util/KXConverterUtilities.h"
#include "pdf/annot/KXPDFAnnot.h"
#include "pdf/interpreter/KXPDFConentParser.h"
#include "pdf/interpreter/KXPDFConentDrawer.h"
#include "pdf/interpreter/KXPDFConentParser_p.h"
#include "pdf/function/KXPDFFunction.h"
#include "pdf/state/KXPDFExtGState.h"
#include "pdf/state/KXPDFSoftMask.h"
#include "pdf/xobject/KXPDFFormXObject.h"
#include "pdf/xobject/KXPDFImageXObject.h"
#include "pdf/xobject/KXPDFPostScriptXObject.h"
#include "pdf/xobject/KXPDFXObjectCollection.h"
#include "platform/Format.h"
#include "platform/LeftOut.h"

namespace {

// `prefix`, the time in seconds and four random capital letters: generated object names differ
// even when made within the same second.
std::string generatedObjectID(const std::string& prefix) {
    auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return prefix + std::to_string(s.count()) + "-" + KXConverterUtilities::Random4BigLetter();
}

void reportXObjectImage(KXPDFConentParser& p, const std::shared_ptr<KXPDFXObject>& image) {
    if (KXPDFConentParserDelegate* d = p.delegate()) d->didScanXObjectImage(p, image);
}

// Decodes the image as the current state paints it (a stencil mask takes the fill colour), for the
// size the CTM shows its unit square at.
void decodeImage(KXPDFConentParser& p, KXPDFImageXObject& image) {
    if (p.delegate() && !p.delegate()->usesImagePixels()) return;
    kx::Color fill = p.currentRenderingState().currentFillColor();
    const kx::AffineTransform& ctm = p.currentRenderingState().ctm();
    const kx::Size shown{std::hypot(ctm.a, ctm.b), std::hypot(ctm.c, ctm.d)};
    image.parseImage(image.xObjectStream(), p.currentColorSpaceDict(), image.isStencilMask() ? &fill : nullptr, shown);
}

// The form's content in a nested interpreter, its matrix applied to the top state's CTM, cut to the
// form's box as the page shows it: what a form paints outside its box (a figure's white ground
// reaching over the text around it) is not seen. A transparency group is painted as a whole: its
// content starts afresh with the alpha, mask and blend mode it is painted with handed down
// (KXPDFRenderState::beginTransparencyGroup). A form drawn by content (not an annotation's appearance) without
// resources of its own runs with those of that content.
void runFormXObject(KXPDFConentParser& p, KXPDFFormXObject& form, std::int64_t streamType, bool drawnByContent) {
    KXPDFRenderState& state = p.currentRenderingState();
    state.setCtm(form.matrixTransform().concat(state.ctm()));
    // An appearance is cut to its annotation's rectangle instead; a form without a box of some
    // size is not cut.
    const kx::Rect box =
        kx::Rect{form.bbox[0], form.bbox[1], form.bbox[2] - form.bbox[0], form.bbox[3] - form.bbox[1]}.standardized();
    if (drawnByContent && !box.isNull() && box.width() > 0 && box.height() > 0 && std::isfinite(box.width()) &&
        std::isfinite(box.height())) {
        kx::Path clip;
        clip.addRect(box);
        state.clipState(clip.transformed(state.ctm()), KXPDFRenderState::ClipNonZero);
    }
    if (form.transpGroup) state.beginTransparencyGroup();
    if (form.transpGroup && form.knockout)
        if (std::shared_ptr<const KXPDFSoftMask> cutOuts = p.drawKnockoutCutOuts(form.xObjectStream()))
            state.addGroupSoftMask(std::move(cutOuts));
    p.runNestedParser(form.xObjectStream(), streamType, form.annot(), drawnByContent);
}

// Maps the appearance box (after the form's matrix) onto the annotation rectangle; a plain move to
// the rectangle's corner when the box is unusable.
kx::AffineTransform appearanceTransform(const KXPDFFormXObject& form, const kx::Rect& rect) {
    kx::AffineTransform move = kx::AffineTransform::makeTranslation(rect.origin.x, rect.origin.y);
    kx::Rect box = kx::Rect{form.bbox[0], form.bbox[1], form.bbox[2] - form.bbox[0], form.bbox[3] - form.bbox[1]}.standardized();
    kx::Rect placed = form.matrixTransform().apply(box);
    kx::Rect target = rect.standardized();
    if (box.isEmpty() || placed.isEmpty() || target.isEmpty() || !std::isfinite(placed.size.width) ||
        !std::isfinite(placed.size.height))
        return move;
    double sx = target.size.width / placed.size.width, sy = target.size.height / placed.size.height;
    return kx::AffineTransform::makeTranslation(-placed.origin.x, -placed.origin.y)
        .concat(kx::AffineTransform::makeScale(sx, sy))
        .concat(kx::AffineTransform::makeTranslation(target.origin.x, target.origin.y));
}

void doXObject(KXPDFConentParser& p, const std::shared_ptr<KXPDFXObject>& object) {
    if (p.contentStreamType() == KXPDFConentParser::AnnotationContent) object->setAnnot(p.contentAnnot());
    switch (object->getType()) {
        case KXPDFXObject::Image: {
            decodeImage(p, static_cast<KXPDFImageXObject&>(*object));
            reportXObjectImage(p, object);
            break;
        }
        case KXPDFXObject::Form: {
            p.pushRenderingState();
            object->setCtm(p.currentRenderingState().ctm());
            p.pushRenderingState();
            runFormXObject(p, static_cast<KXPDFFormXObject&>(*object), p.contentStreamType(), true);
            p.popRenderingState();
            p.popRenderingState();
            break;
        }
        case KXPDFXObject::PostScript:
            // Never drawn.
            p.pushRenderingState();
            p.popRenderingState();
            break;
        default: break;
    }
}

}  // namespace

namespace kx::detail {

void paintImageXObject(KXPDFConentParser& p, const PDFObject& stream, const std::string& name,
                       const kx::AffineTransform& ctm) {
    std::shared_ptr<KXPDFXObject> object = KXPDFXObject::XObjectWithObject(stream, name);
    if (!object || object->getType() != KXPDFXObject::Image) return;
    const kx::AffineTransform saved = p.currentRenderingState().ctm();
    p.currentRenderingState().setCtm(ctm);
    doXObject(p, object);
    p.currentRenderingState().setCtm(saved);
}

PDFObject popInlineImageDictionary(PDFScanner& s) {
    PDFObject stream;
    if (!s.popStream(stream)) {
        std::fputs("Couldn't create stream from inline image!\n", stderr);
        return {};
    }
    PDFObject dict = stream.streamDictionary();
    if (!dict.isDictionary()) {
        std::fputs("Couldn't get dict from inline image stream!\n", stderr);
        return {};
    }
    return dict;
}

void opDo(PDFScanner& s, void* info) {
    KXPDFConentParser& p = parserOf(info);
    std::string name;
    if (!s.popName(name) || p.currentRenderingState().isStateTextClip()) return;
    const auto& collection = p.xObjectCollection();
    if (!collection) return;
    if (std::shared_ptr<KXPDFXObject> object = collection->xObjectWithNamed(name)) doXObject(p, object);
}

void opEI(PDFScanner& s, void* info) {
    KXPDFConentParser& p = parserOf(info);
    kx::PDFObject stream;
    if (!s.popStream(stream)) {
        std::fputs("Couldn't create stream from inline image!\n", stderr);
        return;
    }
    if (!stream.streamDictionary().isDictionary()) std::fputs("Couldn't get dict from inline image stream!\n", stderr);
    if (p.currentRenderingState().isStateTextClip()) return;
    // An inline image never belongs to an annotation, also inside appearance content.
    auto image = std::make_shared<KXPDFImageXObject>(stream);
    image->setObjectID(generatedObjectID("EI-"));
    decodeImage(p, *image);
    reportXObjectImage(p, image);
}

}  // namespace kx::detail

std::shared_ptr<KXPDFXObjectCollection> KXPDFConentParser::xObjectCollectionWithDict(const kx::PDFObject& dict) {
    return std::make_shared<KXPDFXObjectCollection>(resourceSubDictionary(dict, "XObject"));
}

std::shared_ptr<const KXPDFSoftMask> KXPDFConentParser::drawSoftMask(const kx::PDFObject& group,
                                                                     const KXPDFExtGState& state) {
    const double resolution = delegate_ ? delegate_->softMaskResolution() : 0;
    if (!(resolution > 0) || !group.isStream() || !group.streamDictionary().dictGet("Subtype").isName("Form"))
        return nullptr;
    const auto& values = state.gStateValue();
    KXPDFConentDrawer::SoftMaskGroup mask;
    mask.form = group;
    if (auto s = values.find("SMask-S"); s != values.end() && s->second.string()) mask.luminosity = *s->second.string() != "Alpha";
    if (auto bc = values.find("SMask-BC"); bc != values.end() && bc->second.numbers()) mask.backdrop = *bc->second.numbers();
    std::uintptr_t transferID = 0;
    if (auto tr = values.find("SMask-TR"); tr != values.end() && tr->second.object()) {
        mask.transfer = KXPDFFunction::FuntionWithObject(*tr->second.object());
        transferID = tr->second.object()->identity();
    }
    return drawGroupMask(mask.form, mask.luminosity, false, mask.backdrop, mask.transfer, transferID);
}

std::shared_ptr<const KXPDFSoftMask> KXPDFConentParser::drawKnockoutCutOuts(const kx::PDFObject& group) {
    const double resolution = delegate_ ? delegate_->softMaskResolution() : 0;
    if (!(resolution > 0) || !group.isStream()) return nullptr;
    return drawGroupMask(group, false, true, {}, nullptr, 0);
}

namespace {

// Whether a drawing of cut-outs cuts anything out.
bool cutsAnything(const KXPDFSoftMask& cutOuts) {
    if (!cutOuts.coverage()) return false;
    const kx::Image& coverage = *cutOuts.coverage();
    for (int y = 0; y < coverage.height; ++y) {
        const std::uint8_t* row = coverage.row(y);
        if (std::any_of(row, row + coverage.width, [](std::uint8_t c) { return c < 255; })) return true;
    }
    return false;
}

}  // namespace

std::shared_ptr<const KXPDFSoftMask> KXPDFConentParser::drawGroupMask(
    const kx::PDFObject& group, bool luminosity, bool cutOuts, const std::vector<double>& backdrop,
    const std::shared_ptr<const KXPDFFunction>& transfer, std::uintptr_t transferID) {
    const double resolution = delegate_ ? delegate_->softMaskResolution() : 0;
    KXPDFConentDrawer::SoftMaskGroup mask;
    mask.form = group;
    mask.luminosity = luminosity;
    mask.cutOuts = cutOuts;
    mask.backdrop = backdrop;
    mask.transfer = transfer;
    const kx::AffineTransform ctm = currentRenderingState().ctm();

    if (!nesting_) nesting_ = std::make_shared<NestingState>();
    std::vector<DrawnSoftMask>& drawn = nesting_->softMasks;
    for (const DrawnSoftMask& d : drawn)
        if (d.group == group.identity() && d.transfer == transferID && d.luminosity == mask.luminosity &&
            d.cutOuts == mask.cutOuts && d.backdrop == mask.backdrop && d.ctm == ctm)
            return d.mask;
    // The page as shown, in page space; the group's own box where there is no page.
    kx::Rect page = kx::Rect::infinite();
    if (pageGeometry_ && pageGeometry_->pageTransform.isInvertible() && pageGeometry_->mediaBox.width() > 0 &&
        pageGeometry_->mediaBox.height() > 0)
        page = pageGeometry_->pageTransform.inverted()
                   .apply(kx::Rect(0, 0, pageGeometry_->mediaBox.width(), pageGeometry_->mediaBox.height()))
                   .standardized();
    static const std::string kPastMasks = "soft masks past the " +
                                          std::to_string(static_cast<long long>(kMaxSoftMaskPixelsPerPage) >> 20) +
                                          " million pixels a page draws them with";
    const std::shared_ptr<double> spent = nesting_->softMaskPixels;
    std::shared_ptr<const KXPDFSoftMask> made;
    if (cutOuts) {
        if (*spent >= kMaxSoftMaskPixelsPerPage) {
            kx::LeftOut::note(kPastMasks);
            return nullptr;
        }
        made = KXPDFConentDrawer::drawSoftMask(mask, ctm, page, resolution);
        // A knockout group that cuts nothing out lets all show: it has no mask, and spends none of
        // the page's pixels.
        if (made && !cutsAnything(*made)) made = nullptr;
        if (made && made->coverage()) *spent += double(made->coverage()->width) * made->coverage()->height;
    } else {
        // Drawn where something is painted under it, over what is painted: the group's box may be
        // the width of the page for a mark of a few points.
        auto draw = [mask, ctm, resolution, spent](const kx::Rect& area) -> std::shared_ptr<const KXPDFSoftMask> {
            if (*spent >= kMaxSoftMaskPixelsPerPage) {
                kx::LeftOut::note(kPastMasks);
                return nullptr;
            }
            std::shared_ptr<const KXPDFSoftMask> drawn = KXPDFConentDrawer::drawSoftMask(mask, ctm, area, resolution);
            if (drawn && drawn->coverage()) *spent += double(drawn->coverage()->width) * drawn->coverage()->height;
            return drawn;
        };
        made = std::make_shared<const KXPDFSoftMask>(std::move(draw), KXPDFConentDrawer::softMaskExtent(mask, ctm, page),
                                                     KXPDFConentDrawer::softMaskOutside(mask));
    }
    constexpr size_t kKeptMasks = 16;
    if (drawn.size() >= kKeptMasks) drawn.erase(drawn.begin());
    drawn.push_back({group.identity(), transferID, mask.luminosity, mask.cutOuts, mask.backdrop, ctm, made});
    return made;
}

void KXPDFConentParser::didScanStream(KXPDFAnnot& annot, const kx::PDFObject& stream, const std::string& streamKey) {
    if (!stream.isStream()) return;
    kx::PDFObject subtype = stream.streamDictionary().dictGet("Subtype");
    std::shared_ptr<KXPDFAnnot> owner = annot.weak_from_this().lock();
    if (subtype.isName("Image")) {
        auto image = std::make_shared<KXPDFImageXObject>(stream);
        image->setObjectID(generatedObjectID("Annot-EI-"));
        image->setAnnot(owner);
        decodeImage(*this, *image);
        reportXObjectImage(*this, image);
    } else if (subtype.isName("Form")) {
        auto form = std::make_shared<KXPDFFormXObject>(stream);
        form->setObjectID(generatedObjectID("Annot-Form-" + streamKey + "-"));
        KXPDFRenderState& state = currentRenderingState();
        form->setCtm(state.ctm());
        // The appearance is placed at the annotation's rectangle and cut to it: its box, transformed
        // by the form's matrix, is mapped onto the rectangle. For a box at the origin with the
        // rectangle's size that is a plain move to the rectangle's corner.
        state.setCtm(appearanceTransform(*form, annot.bounds()));
        kx::Path clip;
        clip.addRect(annot.bounds());
        state.clipState(clip, 1);
        form->setAnnot(owner);
        runFormXObject(*this, *form, AnnotationContent, false);
    } else if (subtype.isName("PS")) {
        KXPDFPostScriptXObject dropped(stream);
        dropped.setObjectID(generatedObjectID("Annot-PostScript-" + streamKey + "-"));
    }
}
