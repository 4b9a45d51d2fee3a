/*
 * Builds a geometry annotation from its dictionary: interior colour from /IC, border style from
 * /BS, an optional border effect from /BE, and an inner rectangle from /RD inside the bounds.
 * Drawn without an appearance, it becomes an ellipse for type Circle and otherwise a rectangle,
 * and is set on the current render state. It is stroked only with a border colour and a positive
 * line width, filled only with a non-null interior colour, then passed to the receiver.
 */
#include "pdf/annot/KXPDFAnnotGeometry.h"

#include "pdf/annot/KXPDFAnnotDelegate.h"
#include "pdf/annot/KXPDFAnnot_p.h"
#include "pdf/annot/KXPDFBorderBS.h"
#include "pdf/state/KXPDFRenderState.h"

KXPDFAnnotGeometry::KXPDFAnnotGeometry() : interiorColor_(kx::detail::annotNullColor()) {}

KXPDFAnnotGeometry::KXPDFAnnotGeometry(const kx::PDFObject& dictionary)
    : KXPDFAnnot(dictionary), interiorColor_(kx::detail::annotNullColor()) {
    interiorColor_ = kx::detail::annotColorFromArray(dictionary.dictGet("IC"));
    // Without a colour the border is not drawn (the shape is its interior alone), as a page shows
    // it: an empty or absent /C is no colour.
    const kx::PDFObject c = dictionary.dictGet("C");
    hasBorderColor_ = c.isArray() && c.arrayCount() > 0;
    setBorder(kx::detail::annotBorderStyle(dictionary.dictGet("BS")));
    kx::PDFObject be = dictionary.dictGet("BE");
    if (be.isDictionary()) borderEffect_ = KXPDFBorderEffect(be);
    geometryRect_ = kx::detail::annotInnerRect(dictionary.dictGet("RD"), bounds());
}

KXPDFColor KXPDFAnnotGeometry::displayInteriorColor() const {
    // The interior colour is combined with the annotation's opacity, as it is drawn.
    return kx::detail::annotOpacityForm(interiorColor_, opacity());
}

void KXPDFAnnotGeometry::drawWithoutAppearance(KXPDFAnnotDelegate& receiver) {
    KXPDFRenderState* state = receiver.KXPDFAnnotCurrentRenderingState();
    // Without a current render state nothing is drawn and the receiver is not called.
    if (!state) return;
    auto rgb = kx::detail::annotRGBSpace("KXPDFAnnotGeometry");

    kx::Path path;
    if (type() == "Circle")
        path.addEllipseInRect(bounds());
    else
        path.addRect(bounds());
    state->setCgPath(path);

    bool stroke = false;
    if (hasBorderColor_ && border() && border()->lineWidth() > 0) {
        kx::detail::annotSetStroke(*state, rgb, displayColor(), border());
        stroke = true;
    }
    bool fill = false;
    if (!interiorColor_.isNull) {
        kx::detail::annotSetFill(*state, rgb, displayInteriorColor());
        fill = true;
    }
    receiver.didScanPath(*this, path, stroke, fill);
}
