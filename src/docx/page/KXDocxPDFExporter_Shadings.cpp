// Shadings (the sh operator) and pattern-painted paths: what WordprocessingML cannot draw as a
// shape is drawn as a picture of what shows through the clip, and placed where it was painted.

#include <algorithm>
#include <cmath>

#include "capture/PictureEffects.h"
#include "docx/model/KXDocxCounters.h"
#include "docx/page/KXDocxPDFExporter.h"
#include "docx/page/KXDocxPage.h"
#include "pdf/shading/KXPDFShading.h"
#include "pdf/state/KXPDFRenderState.h"
#include "platform/FileSystem.h"

// Places a captured picture on the current page as an image run over its display rectangle.
// Nothing is added when there is no page or state, the path is empty, the picture has no pixels,
// or the writer gives no image ID.
void KXDocxPDFExporter::addDrawnPicture(const kx::CapturedPicture& picture) {
    KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr;
    const KXPDFRenderState* state = topState();
    if (!page || !state || picture.path.empty()) return;
    const kx::Rect r = picture.displayRect.standardized();
    // A picture of less than a pixel's side shows nothing.
    if (r.isNull() || !(r.width() > 0) || !(r.height() > 0) || picture.pixelWidth < 1 || picture.pixelHeight < 1) return;
    std::string id = writer_->collectImageWithPath(picture.path);
    if (id.empty()) return;
    KXDocxImageInfo info;
    info.setDisplayFrame(r);
    info.pixelWidth = picture.pixelWidth;
    info.pixelHeight = picture.pixelHeight;
    // The resolution is pixels per inch over the frame's side in points. For example, 300 pixels
    // across 72 points gives 300, and 150 pixels across 72 points gives 150.
    info.horizontalResolution = std::round(picture.pixelWidth * 72.0 / r.width());
    info.verticalResolution = std::round(picture.pixelHeight * 72.0 / r.height());
    info.imageID = id;
    info.imageTitle = kx::pathFileName(picture.path);
    info.opacity = 1.0f;
    // These are the frame's four corners, starting at the top left and going clockwise, since
    // display space runs y downward.
    info.vertices = {kx::Point{r.minX(), r.minY()}, kx::Point{r.maxX(), r.minY()}, kx::Point{r.maxX(), r.maxY()},
                     kx::Point{r.minX(), r.maxY()}};
    // The ID was copied into info.imageID above, so it is moved only here.
    page->allRunImageArray().push_back(newImageRun(*state, std::move(id), picture.path, info));
}

// Builds the run from the render state: its annotation and soft-mask flags, the next scan index,
// and the next shape z-index.
std::shared_ptr<KXDocxRunImage> KXDocxPDFExporter::newImageRun(const KXPDFRenderState& state, std::string id,
                                                               const std::string& file, const KXDocxImageInfo& info) {
    // A picture painted over the page's path layer ends it: the paths after it stand over it.
    if (KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr; page && page->hasPathLayer()) {
        page->closePathLayer();
        pathLayersGoOn_ = false;
    }
    auto run = std::make_shared<KXDocxRunImage>();
    run->setIsExtGStateSMask(state.isParseringExtGState());
    run->setIsAnnotion(state.isParseringAnnotion());
    run->setPdfAnnotionIndex(state.pdfAnnotionIndex());
    run->setPdfScanIndex(nextScanIndex());
    run->setPictZIndex(KXDocxCounters::sharedInstance().nextShapeZIndex());
    run->setRunImageID(std::move(id));
    run->setRunImageTitle(info.imageTitle);
    run->setImagePath(file);
    run->setPictInfo(info);
    run->setRProperty(currentRProperty(currentDisplayTextTransform()));
    // With a nonzero blend mode, the image stays under text when any text run that overlaps it
    // keeps its letters under that mode. The test uses the text colour scaled to 0–1, so 255,128,0
    // becomes 1, about 0.5, and 0.
    if (const int mode = state.paintedBlendMode(); mode != 0)
        if (const KXDocxPage* page = writer_ ? writer_->currentPage() : nullptr) {
            const kx::Rect rect = run->displayRect();
            run->setStaysUnderText(std::any_of(
                page->allRunTextArray().begin(), page->allRunTextArray().end(), [&](const auto& text) {
                    if (!text || !text->displayRect().intersects(rect)) return false;
                    const KXDocx_Color& c = text->rProperty().color;
                    const double colour[3] = {c.red / 255.0, c.green / 255.0, c.blue / 255.0};
                    return kx::keepsLetters(mode, colour);
                }));
        }
    return run;
}

void KXDocxPDFExporter::didScanPaintShading(KXPDFConentParser&, const std::shared_ptr<KXPDFShading>& shading) {
    // No shading, state, writer or page, or a cancelled conversion, draws nothing.
    if (!shading || !topState() || !writer_ || !writer_->currentPage() || isShouldCancel()) return;
    const kx::Rect area = visibleDisplayArea();
    if (area.isNull()) return;
    // The nominal scale is pixels per point: 144 dpi gives 2. This value and the area go through
    // pictureScale.
    const double scale = pictureScale(area, pictureDPI() / 72.0);
    if (std::optional<kx::CapturedPicture> picture = writeShadingPicture(*shading, scale)) {
        // The budget is charged only for a picture that was written.
        spendPictureBudget(area, scale, pictureDPI() / 72.0);
        addDrawnPicture(*picture);
    }
}

void KXDocxPDFExporter::didScanPatternPath(KXPDFConentParser&, const kx::Path& path, bool stroke, bool fill) {
    if (path.isEmpty() || !topState() || !writer_ || !writer_->currentPage() || isShouldCancel()) return;
    kx::Rect area = visibleDisplayArea();
    if (area.isNull()) return;
    // A stroke reaches beyond its path by half its line, and further at its joins and caps.
    const double reach = 1 + (stroke ? topState()->strokeReach(currentPageTransform()) : 0);
    if (const kx::Rect painted = path.transformed(currentPageTransform()).boundingBox(); !painted.isNull())
        area = area.intersection(painted.standardized().insetBy(-reach, -reach));
    if (area.isNull()) return;
    const double scale = pictureScale(area, pictureDPI() / 72.0);
    // A picture that cannot be written adds nothing and spends nothing.
    if (std::optional<kx::CapturedPicture> picture = writePatternPicture(path, stroke, fill, scale)) {
        spendPictureBudget(area, scale, pictureDPI() / 72.0);
        addDrawnPicture(*picture);
    }
}
