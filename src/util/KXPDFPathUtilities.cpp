/*
 * Builds paths for resources in the parser bundle, for UUID-named and numbered file names, and for
 * temporary files and folders under kx::temporaryRoot(). Both getNewPathby and moveToNewPathBy
 * draw their candidate names from numberedPath, so the two walk the same sequence. Only
 * createFolderIfNeed creates anything on disk, and only moveToNewPathBy moves a file, through
 * kx::moveToFreePath.
 */
#include "util/KXPDFPathUtilities.h"

#include "util/KXLibBundle.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"

std::optional<std::string> KXPDFPathUtilities::PathInLibBundleForResource(const std::string& relativePath) {
    std::optional<std::string> bundle = KXLibBundle::PathForResource_KXLib("KXPDFParser", "bundle");
    // The bundle path must exist as a directory before the relative path is split into its folder
    // and file name and looked up inside it.
    if (!bundle || bundle->empty() || !kx::isDirectory(*bundle)) return std::nullopt;
    return kx::bundleResourcePath(*bundle, kx::pathDirectory(relativePath), kx::pathFileName(relativePath));
}

bool KXPDFPathUtilities::isDirectoryAtPath(const std::string& path) { return kx::isDirectory(path); }

std::string KXPDFPathUtilities::getUUIDPathBy(const std::string& path) {
    std::string base = kx::pathWithoutExtension(path);
    std::string extension = kx::pathExtension(path);
    std::string result = base + "-" + kx::newUUIDString();
    // The dot goes back in only when there was an extension, so a path without one gets no
    // trailing dot.
    if (!extension.empty()) result += "." + extension;
    return result;
}

namespace {

constexpr long kLastNumber = 99'999'999;

// The number-th name for a path: the path itself, then base2.ext, base3.ext, ...
std::string numberedPath(const std::string& path, long number) {
    // Numbers up to 1 return the path unchanged, so a caller that counts from 1 tries the original
    // name first. For "out.docx" and 3, the result is "out3.docx".
    if (number <= 1) return path;
    const std::string extension = kx::pathExtension(path);
    std::string candidate = kx::pathWithoutExtension(path) + std::to_string(number);
    if (!extension.empty()) candidate += "." + extension;
    return candidate;
}

}  // namespace

std::string KXPDFPathUtilities::getNewPathby(const std::string& path) {
    if (!kx::fileExists(path)) return path;
    std::string candidate;
    // Numbering starts at 2 because the original path was already found taken. If every number is
    // taken, `candidate` is left as the last name tried, which exists.
    for (long number = 2; number <= kLastNumber; ++number) {
        candidate = numberedPath(path, number);
        if (!kx::fileExists(candidate)) break;
    }
    return candidate;
}

std::optional<std::string> KXPDFPathUtilities::moveToNewPathBy(const std::string& from, const std::string& path,
                                                               std::string* whyNot) {
    // The callback hands kx::moveToFreePath the same names getNewPathby walks, numbered up to
    // kLastNumber.
    return kx::moveToFreePath(from, [&](long number) { return numberedPath(path, number); }, kLastNumber, whyNot);
}

bool KXPDFPathUtilities::createFolderIfNeed(const std::string& path) {
    if (kx::isDirectory(path)) return true;
    // Reaching here means no directory exists at the path. An empty path, or a file already
    // standing there, gives false without trying to create anything.
    if (path.empty() || kx::fileExists(path)) return false;
    return kx::createDirectories(path);
}

std::string KXPDFPathUtilities::tempFolder() {
    return kx::pathJoin(kx::temporaryRoot(), "Temp-" + kx::newUUIDString());
}

std::string KXPDFPathUtilities::tempFolder0() { return tempFolder(); }

std::string KXPDFPathUtilities::tempIMG(const std::string& name, const std::string& extension) {
    // The extension defaults to "PNG", so an empty one still yields "IMG_<UUID>.PNG".
    const std::string ext = extension.empty() ? "PNG" : extension;
    const std::string uuid = kx::newUUIDString();
    std::string file = name.empty() ? "IMG_" + uuid + "." + ext : "IMG_" + name + "_" + uuid + "." + ext;
    return kx::pathJoin(kx::temporaryRoot(), file);
}

std::string KXPDFPathUtilities::tempFilePathExtension(const std::string& name, const std::string& extension) {
    // The default extension is "unkonw", spelt as here; anything matching on it must use the same
    // spelling.
    const std::string ext = extension.empty() ? "unkonw" : extension;
    const std::string uuid = kx::newUUIDString();
    std::string file = name.empty() ? uuid + "." + ext : name + "_" + uuid + "." + ext;
    return kx::pathJoin(kx::temporaryRoot(), file);
}

std::string KXPDFPathUtilities::tempFile() { return tempFilePathExtension("Temp", "PNG"); }
