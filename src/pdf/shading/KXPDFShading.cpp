/*
 * Builds a shading from a PDF shading dictionary or stream, and holds the entries that every
 * shading type shares. ShadingWithObject checks the object kind against ShadingType and makes the
 * subclass for types 1 to 7. It sets the type before calling initWithDictionary, and for a stream
 * it hands the stream to the mesh afterwards. initWithDictionary reads ColorSpace, Background and
 * BBox. The base drawInContext fills the context's clip with the Background colour, converted
 * through deviceColor.
 */
#include "pdf/shading/KXPDFShading.h"

#include "pdf/shading/KXPDFShadingAxial.h"
#include "pdf/shading/KXPDFShadingFunction.h"
#include "pdf/shading/KXPDFShadingGouraudTriangleFree.h"
#include "pdf/shading/KXPDFShadingGouraudTriangleLattice.h"
#include "pdf/shading/KXPDFShadingPatchMeshCoons.h"
#include "pdf/shading/KXPDFShadingPathMeshTensor.h"
#include "pdf/shading/KXPDFShadingRadial.h"
#include "platform/Numeric.h"

// The key is stored even when the method then returns false for a missing ColorSpace.
bool KXPDFShading::initWithDictionary(const kx::PDFObject& dict, const std::string& objectKey) {
    objectKey_ = objectKey;
    kx::PDFObject space = dict.dictGet("ColorSpace");
    if (space.isNull()) return false;
    colorSpace_ = KXPDFColorSpace::ColorSpaceWithObject(space, std::string("KXPDFShading"));

    background_ = KXPDFColor{};
    hasBackground_ = false;
    kx::PDFObject bg = dict.dictGet("Background");
    // Background is taken only when there is a colour space, the entry is an array whose length
    // equals the space's component count, and the array fits in background_.c; otherwise
    // hasBackground_ stays false.
    if (colorSpace_ && bg.isArray() && static_cast<int>(bg.arrayCount()) == colorSpace_->getNComps() &&
        bg.arrayCount() <= background_.c.size()) {
        hasBackground_ = true;
        for (size_t i = 0; i < bg.arrayCount(); ++i)
            background_.c[i] = kx::toInt<std::int16_t>(bg.arrayAt(i).numberOr(0) * 255.0);
        background_.length = static_cast<std::int32_t>(bg.arrayCount());
    }

    // The bounds are reset first so a second init does not keep an old box. The box is kept only
    // when all four entries are numbers, stored in the order given.
    xMin_ = yMin_ = xMax_ = yMax_ = 0;
    hasBBox_ = false;
    kx::PDFObject box = dict.dictGet("BBox");
    double v[4];
    if (box.isArray() && box.arrayCount() == 4 && box.arrayAt(0).getNumber(v[0]) && box.arrayAt(1).getNumber(v[1]) &&
        box.arrayAt(2).getNumber(v[2]) && box.arrayAt(3).getNumber(v[3])) {
        xMin_ = v[0];
        yMin_ = v[1];
        xMax_ = v[2];
        yMax_ = v[3];
        hasBBox_ = true;
    }
    return true;
}

kx::Color KXPDFShading::deviceColor(const KXPDFColor& color) const {
    if (!colorSpace_) return kx::Color::rgb(0, 0, 0);
    // getRGB gives components on a 0..255 scale, divided here into the 0..1 range kx::Color takes.
    KXPDFRGB rgb = colorSpace_->getRGB(color);
    return kx::Color::rgb(rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0);
}

void KXPDFShading::drawInContext(kx::BitmapContext& context, const kx::AffineTransform&) const {
    // Nothing is painted without a Background or when the clip is empty.
    if (!hasBackground_) return;
    kx::Rect box = context.clipBoundingBox();
    if (box.isNull()) return;
    context.setFillColor(deviceColor(background_));
    context.fillRect(box);
}

std::shared_ptr<KXPDFShading> KXPDFShading::ShadingWithObject(const kx::PDFObject& object,
                                                              const std::string& objectKey) {
    // Mesh shadings are streams, the others plain dictionaries.
    const bool stream = object.type() == kx::PDFObjectType::Stream;
    if (!stream && object.type() != kx::PDFObjectType::Dictionary) return nullptr;
    const kx::PDFObject dict = stream ? object.streamDictionary() : object;
    std::int64_t type = 0;
    if (!dict.dictGet("ShadingType").getInteger(type)) return nullptr;
    // Types 4 to 7 must come as streams and types 1 to 3 as dictionaries; a mismatch either way,
    // such as a dictionary with ShadingType 5, gives nullptr.
    if (stream != (type >= 4 && type <= 7)) return nullptr;
    std::shared_ptr<KXPDFShading> shading;
    switch (type) {
        case 1: shading = std::make_shared<KXPDFShadingFunction>(); break;
        case 2: shading = std::make_shared<KXPDFShadingAxial>(); break;
        case 3: shading = std::make_shared<KXPDFShadingRadial>(); break;
        case 4: shading = std::make_shared<KXPDFShadingGouraudTriangleFree>(); break;
        case 5: shading = std::make_shared<KXPDFShadingGouraudTriangleLattice>(); break;
        case 6: shading = std::make_shared<KXPDFShadingPatchMeshCoons>(); break;
        case 7: shading = std::make_shared<KXPDFShadingPathMeshTensor>(); break;
        default: return nullptr;
    }
    // The type is set before initWithDictionary because the mesh subclass chooses between
    // VerticesPerRow and BitsPerFlag by it.
    shading->setType(type);
    if (!shading->initWithDictionary(dict, objectKey)) return nullptr;
    // The cast holds because only types 4 to 7 reach here as streams, and each of them is made as
    // a KXPDFShadingMesh subclass.
    if (stream) static_cast<KXPDFShadingMesh&>(*shading).setMeshStream(object);
    return shading;
}
