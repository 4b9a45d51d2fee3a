#pragma once
// Writes each converted page as one image file in the destination folder: the whole page drawn at
// the image options' resolution (a band of rows at a time, each band written as it is drawn),
// named "<imageName>_<position>.<key>" by its position in the page
// list (IMG_00001.png, IMG_00002.png, ...), so that a page that failed leaves its number unused and
// the n-th requested page is always the n-th file. A name already taken in the folder gives the
// next free one (IMG_000012.png). The command line and the window's jobs give the exporter a
// folder of the run's own, and put the pages beside what stands at the destination themselves
// (StagedOutput), so no other run writes into its folder. Every file is a whole page when its page
// ends, so a cancelled or failed conversion leaves the pages it finished. A cancel stops the drawing
// of the page under way (which then leaves no file) soon after it comes.

#include <string>

#include "engine/KXPDFExporter.h"

class KXImagePDFExporter : public KXPDFExporter {
public:
    void begainConvertPDF(const std::string& destPath, const std::shared_ptr<kx::PDFDocument>& document) override;
    // False, with pageFailureReason() set, when the page could not be drawn or its file not written.
    bool convertPDFPage(const kx::PDFPage& page) override;
    void endConvertPDF(const std::shared_ptr<kx::PDFDocument>& document) override;
    void cancelConvertPDF() override;

    // True for the image keys, in any letter case: jpg, jpeg, png, bmp, gif, tiff, tga, jp2.
    static bool supportType(const std::string& key);
};
