/*
 * Drives a KXPPTXWriter through one document. Begin creates it, each page's start and finish
 * bracket one slide, and packetZipFileIfNeed packs the package and reports the outcome. Failures
 * go to setFailed; while writer_ is null the page calls do nothing.
 */
#include "pptx/PPTXCaptureDocument_p.h"

namespace kx::detail {

void PPTXCaptureDocument::begainWriteDocument() {
    setBegainDocxOptions();
    // An empty work folder stops before any writer is made.
    if (savedWorkFolder().empty()) return setFailed("Can't make the work folder", true);
    writer_ = KXPPTXWriter::initWithPath(savedFilePath(), docxNumOfPages(), savedWorkFolder());
    if (!writer_) return setFailed("Can't make the work folder", true);
    writer_->begainWriteDocument();
}

void PPTXCaptureDocument::startPage(kx::Size pageSize, std::int64_t, bool) {
    if (writer_) writer_->begainWritePage(pageSize);
}

void PPTXCaptureDocument::finishPage(std::int64_t) {
    // The hook runs before endWritePage, so whatever it writes still belongs to this slide.
    if (writer_ && beforeSlideEnds_) beforeSlideEnds_();
    // A slide that cannot be written makes a package that cannot be completed: stop here.
    if (writer_ && !writer_->endWritePage()) setFailed(writer_->firstFailure(), true);
}

bool PPTXCaptureDocument::packetZipFileIfNeed() {
    // Success needs a writer, no earlier failure and a successful pack; the writer is released
    // either way before finish.
    const bool ok = writer_ && !hasFailed() && writer_->packetPPTXFile();
    if (!ok && writer_ && !writer_->firstFailure().empty())
        setFailed(writer_->firstFailure(), writer_->firstFailureInWorkFolder());
    writer_.reset();
    finish(ok);
    return ok;
}

}  // namespace kx::detail
