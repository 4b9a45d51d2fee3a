#include "engine/KXImagePDFExporter.h"

#include <algorithm>
#include <array>

#include "util/KXPDFPathUtilities.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Unicode.h"

namespace {

// Characters that cannot stand in a file name on the platforms the files travel to.
std::string withoutReservedCharacters(std::string name) {
    std::erase_if(name, [](char c) { return std::string_view("/\\?%*|\"<>").find(c) != std::string_view::npos; });
    return name;
}

// The file type written for a (lower-cased) key; JPEG for a key it does not know.
kx::ImageFileType imageTypeForKey(const std::string& lower) {
    if (lower == "png") return kx::ImageFileType::PNG;
    if (lower == "bmp") return kx::ImageFileType::BMP;
    if (lower == "tiff") return kx::ImageFileType::TIFF;
    if (lower == "gif") return kx::ImageFileType::GIF;
    if (lower == "jp2") return kx::ImageFileType::JPEG2000;
    if (lower == "tga") return kx::ImageFileType::TGA;
    return kx::ImageFileType::JPEG;
}

}  // namespace

bool KXImagePDFExporter::supportType(const std::string& key) {
    static const std::array<std::string_view, 8> keys = {"jpg", "jpeg", "png", "bmp", "gif", "tiff", "tga", "jp2"};
    std::string lower = kx::asciiLower(key);
    return std::find(keys.begin(), keys.end(), lower) != keys.end();
}

void KXImagePDFExporter::begainConvertPDF(const std::string&, const std::shared_ptr<kx::PDFDocument>&) {
    setIsShouldCancel(false);
}

bool KXImagePDFExporter::convertPDFPage(const kx::PDFPage& page) {
    const KXPDFOptions defaults;
    const KXImageOptions& options = moreOptions() ? moreOptions()->imageOptions() : defaults.imageOptions();
    const auto dpi = static_cast<double>(options.dpi());

    const std::string extension = kx::asciiLower(destDocType());
    const std::string name = withoutReservedCharacters(kx::format(
        "%s_%.5llu.%s", options.imageName().c_str(), static_cast<unsigned long long>(requestIndex() + 1),
        extension.c_str()));
    const std::string& folder = destDocPath();
    bool madeFolder = false;
    if (!folder.empty() && !kx::fileExists(folder)) {
        if (!KXPDFPathUtilities::createFolderIfNeed(folder)) return false;
        madeFolder = true;
    }
    // A page that could not be drawn or written is a failed page, not a converted one; it leaves
    // nothing behind, and says why.
    const std::string path = KXPDFPathUtilities::getNewPathby(kx::pathJoin(folder, name));
    const bool wasFree = !kx::fileExists(path);
    std::string why;
    if (CapturePDFPageToURL(page, KXPDFPageGeometry::ofPage(page), {dpi, dpi}, path, imageTypeForKey(extension),
                            static_cast<float>(options.quality()), &why, &cancelFlag())) {
        return true;
    }
    if (wasFree) kx::removeFile(path);
    if (madeFolder && kx::listDirectory(folder).empty()) kx::removeAll(folder);
    setPageFailureReason(why);
    return false;
}

void KXImagePDFExporter::endConvertPDF(const std::shared_ptr<kx::PDFDocument>&) {}

void KXImagePDFExporter::cancelConvertPDF() { setIsShouldCancel(true); }

