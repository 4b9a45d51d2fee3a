#include "capture/PageBackdrop.h"

#include <cmath>
#include <set>
#include <vector>

#include "pdf/interpreter/KXPDFConentDrawer.h"
#include "platform/pdf/PDFDocument.h"

namespace kx {

namespace {

// The most pixels the drawing has; a larger page is drawn at a lower resolution.
constexpr double kMostPixels = 8.0 * 1024 * 1024;
// The most dictionaries looked through for a blend mode; a page with more is taken to set one.
constexpr int kMostLooks = 5000;

// The dictionary of a dictionary or of a stream.
PDFObject dictionaryOf(const PDFObject& object) {
    if (object.isStream()) return object.streamDictionary();
    return object.isDictionary() ? object : PDFObject();
}

// Whether a graphics state sets a blend mode that mixes with the backdrop (mixesWithBackdrop).
bool setsBlendMode(const PDFObject& gstate) {
    const PDFObject mode = dictionaryOf(gstate).dictGet("BM");
    const auto other = [](const PDFObject& name) {
        return name.isName("Hue") || name.isName("Saturation") || name.isName("Color") || name.isName("Luminosity");
    };
    if (other(mode)) return true;
    for (size_t i = 0; mode.isArray() && i < mode.arrayCount(); ++i)
        if (other(mode.arrayAt(i))) return true;
    return false;
}

// Looks through resources, the resources of the forms, patterns and Type 3 fonts they name, and
// so on, each object once.
struct BlendSearch {
    std::set<std::uintptr_t> seen;
    int looks = 0;

    bool firstLook(const PDFObject& object) {
        if (!object) return false;
        if (++looks > kMostLooks) return false;
        return seen.insert(object.identity()).second;
    }

    // Whether `resources` or what they name sets a blend mode; true too once the search is too long.
    bool inResources(const PDFObject& resourcesObject) {
        const PDFObject resources = dictionaryOf(resourcesObject);
        if (!resources || !firstLook(resources)) return looks > kMostLooks;
        const PDFObject gstates = dictionaryOf(resources.dictGet("ExtGState"));
        for (size_t i = 0; gstates && i < gstates.dictCount(); ++i)
            if (setsBlendMode(gstates.dictValueAt(i))) return true;
        for (const char* kind : {"XObject", "Pattern", "Font"}) {
            const PDFObject named = dictionaryOf(resources.dictGet(kind));
            for (size_t i = 0; named && i < named.dictCount(); ++i) {
                const PDFObject object = named.dictValueAt(i);
                const PDFObject dict = dictionaryOf(object);
                if (!dict || !firstLook(dict)) {
                    if (looks > kMostLooks) return true;
                    continue;
                }
                // A shading pattern's graphics state.
                if (setsBlendMode(dict.dictGet("ExtGState"))) return true;
                if (inResources(dict.dictGet("Resources"))) return true;
            }
        }
        return looks > kMostLooks;
    }

    bool inAppearance(const PDFObject& appearance) {
        const PDFObject dict = dictionaryOf(appearance);
        if (!dict || !firstLook(dict)) return looks > kMostLooks;
        if (appearance.isStream()) return inResources(dict.dictGet("Resources"));
        // A dictionary of appearances by state, or of states by kind.
        for (size_t i = 0; i < dict.dictCount(); ++i)
            if (inAppearance(dict.dictValueAt(i))) return true;
        return false;
    }
};

}  // namespace

PageBackdrop::PageBackdrop(const kx::Rect& pageArea, double pixelsPerPoint) {
    const kx::Rect area = pageArea.standardized();
    if (area.isNull() || !(area.width() > 0) || !(area.height() > 0) || !(pixelsPerPoint > 0)) return;
    double scale = pixelsPerPoint;
    if (area.width() * area.height() * scale * scale > kMostPixels)
        scale = std::sqrt(kMostPixels / (area.width() * area.height()));
    // Whole pixels from the area's corner.
    const double left = std::floor(area.minX() * scale), bottom = std::floor(area.minY() * scale);
    const double width = std::ceil(area.maxX() * scale) - left, height = std::ceil(area.maxY() * scale) - bottom;
    if (!(width >= 1) || !(height >= 1)) return;
    area_ = kx::Rect(left / scale, bottom / scale, width / scale, height / scale);
    scale_ = scale;
    drawer_ = KXPDFConentDrawer::drawingOfPage(area_, scale_);
}

PageBackdrop::~PageBackdrop() = default;

bool PageBackdrop::pageSetsBlendModes(const kx::PDFPage& page) {
    BlendSearch search;
    const PDFObject dict = page.dictionary();
    if (search.inResources(dict.inheritedGet("Resources"))) return true;
    const PDFObject annots = dict.dictGet("Annots");
    for (size_t i = 0; annots.isArray() && i < annots.arrayCount(); ++i) {
        const PDFObject annot = dictionaryOf(annots.arrayAt(i));
        if (annot && search.inAppearance(annot.dictGet("AP"))) return true;
    }
    return false;
}

void PageBackdrop::paintPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) {
    if (drawer_) drawer_->didScanPath(parser, path, stroke, fill);
}

void PageBackdrop::paintPatternPath(KXPDFConentParser& parser, const kx::Path& path, bool stroke, bool fill) {
    if (drawer_) drawer_->didScanPatternPath(parser, path, stroke, fill);
}

void PageBackdrop::paintShading(KXPDFConentParser& parser, const std::shared_ptr<KXPDFShading>& shading) {
    if (drawer_) drawer_->didScanPaintShading(parser, shading);
}

void PageBackdrop::paintImage(KXPDFConentParser& parser, const std::shared_ptr<KXPDFXObject>& image) {
    if (drawer_) drawer_->didScanXObjectImage(parser, image);
}

std::shared_ptr<const Backdrop> PageBackdrop::over(const kx::Rect& pageArea) const {
    if (!drawer_) return nullptr;
    const kx::Rect area = pageArea.standardized().intersection(area_);
    if (area.isNull() || !(area.width() > 0) || !(area.height() > 0)) return nullptr;
    // Rows from the drawing's top.
    const int x = static_cast<int>(std::floor((area.minX() - area_.minX()) * scale_));
    const int y = static_cast<int>(std::floor((area_.maxY() - area.maxY()) * scale_));
    const int w = static_cast<int>(std::ceil((area.maxX() - area_.minX()) * scale_)) - x;
    const int h = static_cast<int>(std::ceil((area_.maxY() - area.minY()) * scale_)) - y;
    const KXPDFConentDrawer& drawer = *drawer_;
    if (!drawer.bitmapContext()) return nullptr;
    kx::ImageRef drawing = drawer.bitmapContext()->makeImage(x, y, w, h);
    if (!drawing || drawing->format != PixelFormat::RGBA8) return nullptr;
    auto backdrop = std::make_shared<Backdrop>();
    backdrop->drawing = std::move(drawing);
    backdrop->pageToPixels = kx::AffineTransform{scale_, 0, 0, -scale_, -area_.minX() * scale_ - x,
                                                 area_.maxY() * scale_ - y};
    return backdrop;
}

}  // namespace kx
