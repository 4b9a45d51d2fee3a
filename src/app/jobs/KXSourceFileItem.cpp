/*
 * Builds queued PDF items and answers each item's row texts, icons and job details. A path becomes
 * items through initWithPath, and each item is seeded by initDefaults from the stored settings.
 * The output format's display names map through the format table to an engine key, which gives the
 * output path's extension and the row's format word. sourcePages caches the PDF's page count for
 * the info text and the page list. Status, failure text and icons all derive from outputPath_,
 * isConverting_, conversionError_ and failedPages_.
 */
#include "app/jobs/KXSourceFileItem.h"

#include <algorithm>
#include <cctype>

#include "app/jobs/KXCUtilities.h"
#include "app/jobs/KXLocalized.h"
#include "app/jobs/KXOutputFormats.h"
#include "app/jobs/PageRanges.h"
#include "app/jobs/KXSandBoxUtilities.h"
#include "app/jobs/KXSettingsKeys.h"
#include "app/jobs/KXSettingsStore.h"
#include "pdf/KXCPDFUtilities.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"

namespace {

namespace names = kx::format_names;

// The untranslated key. Its localised text is the custom range's starting text, and it is passed
// to the range readers as the words meaning all pages.
const char* const kAllPages = "All Pages";

// Fills a localised text's "%lu" and "%@" holes in order (translations keep the holes, not printf's
// rules).
std::string fill(std::string text, const std::vector<std::string>& values) {
    // Scanning resumes after each inserted value, so a '%' inside a value is never taken as a
    // hole. For example, "%lu Pages, %@" with {"12","1.4 MB"} becomes "12 Pages, %@" (at=2), then
    // "12 Pages, 1.4 MB". Other '%' sequences stay as they are. Surplus values are dropped, and
    // missing ones leave their holes.
    size_t at = 0;
    for (const std::string& value : values) {
        size_t hole = text.find('%', at);
        while (hole != std::string::npos && text.compare(hole, 3, "%lu") != 0 && text.compare(hole, 2, "%@") != 0)
            hole = text.find('%', hole + 1);
        if (hole == std::string::npos) break;
        const size_t length = text.compare(hole, 3, "%lu") == 0 ? 3 : 2;
        text.replace(hole, length, value);
        at = hole + value.size();
    }
    return text;
}

std::string upper(std::string text) {
    // The cast matters because std::toupper is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<std::shared_ptr<KXSourceFileItem>> KXSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(
    const std::string& path) {
    std::vector<std::shared_ptr<KXSourceFileItem>> items;
    if (!kx::fileExists(path)) return items;
    if (!kx::isDirectory(path)) {
        if (auto item = initWithPath(path)) items.push_back(std::move(item));
        return items;
    }
    for (const std::string& name : kx::listDirectory(path)) {
        const std::string entry = kx::pathJoin(path, name);
        // Entries that vanished since the listing, and subfolders, are skipped, so there is no
        // recursion.
        if (!kx::fileExists(entry) || kx::isDirectory(entry)) continue;
        if (auto item = initWithPath(entry)) items.push_back(std::move(item));
    }
    return items;
}

std::shared_ptr<KXSourceFileItem> KXSourceFileItem::initWithPath(const std::string& path) {
    // An empty path yields nullptr without touching the file system.
    if (path.empty() || !kx::fileExists(path)) return nullptr;
    auto item = std::make_shared<KXSourceFileItem>();
    item->sourcePath_ = path;
    // initDefaults leaves the path and password alone, so the path must be set first.
    item->initDefaults();
    return item;
}

void KXSourceFileItem::initDefaults() {
    sourcePages_ = 0;
    outputPath_.clear();
    conversionError_.reset();
    // Word is the fallback twice: as the store lookup's default and when the lookup yields
    // nothing.
    settings_outputFormat_ = KXCUtilities::stringValueForKey(Setting_Key_Docuvane_OutputFormat, std::string(names::Word))
                                 .value_or(names::Word);
    settings_outputFormat_imageType_ =
        KXCUtilities::stringValueForKey(Setting_Key_Docuvane_OutputFormat_ImageType, std::string(names::JPEG))
            .value_or(names::JPEG);
    settings_pageRangeType_ = 0;
    settings_customPageRange_ = kx_sharedLocalized(kAllPages);

    // Options are reset before the stored ones are applied, so calling initDefaults again drops
    // earlier edits to them.
    convertOpts_ = KXPDFOptions();
    KXWordOptions& word = convertOpts_.wordOptions();
    word.setIsMergeParagraphs(KXCUtilities::boolValueForKey(Setting_Key_Docuvane_Word_isMergeParagraphs, true));
    word.setIsTrimmingBlankSpaceCharacters(
        KXCUtilities::boolValueForKey(Setting_Key_Docuvane_Word_isTrimmingBlankSpaceCharacters, true));
    word.setEnableShapToImage(KXCUtilities::boolValueForKey(Setting_Key_Docuvane_Word_enableShapToImage, false));
    word.setEnableMergeIntersectImages(
        KXCUtilities::boolValueForKey(Setting_Key_Docuvane_Word_enableMergeIntersectImages, true));

    KXExcelOptions& excel = convertOpts_.excelOptions();
    excel.setExcelFormatOption(
        static_cast<std::int32_t>(KXCUtilities::integerValueForKey(Setting_Key_Docuvane_Excel_FormatStyle, 0)));
    excel.setThousandSepartor(
        static_cast<std::int32_t>(KXCUtilities::integerValueForKey(Setting_Key_Docuvane_Excel_ThousandSepartor, 0)));
    excel.setOverlapText(
        static_cast<std::int32_t>(KXCUtilities::integerValueForKey(Setting_Key_Docuvane_Excel_OverlapText, 0)));
    excel.setAllInOneSheet(KXCUtilities::boolValueForKey(Setting_Key_Docuvane_Excel_IsEachPageSheet, false));
    excel.setAiosAddToRow(KXCUtilities::boolValueForKey(Setting_Key_Docuvane_Excel_IsAiosAddToRow, true));

    KXImageOptions& image = convertOpts_.imageOptions();
    // Defaults are 144 DPI and quality 0.92 when nothing is stored.
    image.setDpi(KXCUtilities::integerValueForKey(Setting_Key_Docuvane_Image_ImageDPI, 144));
    image.setQuality(KXCUtilities::floatValueForKey(Setting_Key_Docuvane_Image_ImageQuality, 0.92f));
}

void KXSourceFileItem::setSettings_outputFormat(const std::string& displayName) {
    settings_outputFormat_ = displayName;
    KXSettingsStore& store = KXSettingsStore::standardUserDefaults();
    store.setString(Setting_Key_Docuvane_OutputFormat, displayName);
    // Only this item changes; the store records the choice as the starting format of items made
    // later.
    store.synchronize();
}

void KXSourceFileItem::setSettings_outputFormat_imageType(const std::string& displayName) {
    settings_outputFormat_imageType_ = displayName;
    KXSettingsStore& store = KXSettingsStore::standardUserDefaults();
    store.setString(Setting_Key_Docuvane_OutputFormat_ImageType, displayName);
    store.synchronize();
}

std::string KXSourceFileItem::outputFileFormat() const {
    const auto types = KXOutputFormats::FormatTypeDictionary();
    auto lookup = [&](const std::string& name) -> std::string {
        auto it = types.find(name);
        return it == types.end() ? std::string() : it->second;
    };
    std::string key = lookup(settings_outputFormat_);
    // For the image family, the image type's display name is looked up in the same table.
    if (key == "image") key = lookup(settings_outputFormat_imageType_);
    // The image family with a type that is not an image format has no key of its own either.
    if (key.empty() || key == "image") return "docx";
    return key;
}

std::string KXSourceFileItem::wantedOutputPath() const {
    const std::string folder =
        KXSandBoxUtilities::UserSelectedOutputURLBookmark().value_or(KXSandBoxUtilities::defaultOutputDirectory());
    // For example, "/in/report.pdf" with key "docx" gives "report.docx" in the chosen folder.
    return kx::pathJoin(folder, kx::pathFileName(kx::pathWithoutExtension(sourcePath_)) + "." + outputFileFormat());
}

std::optional<std::string> KXSourceFileItem::newOutputPath() {
    // Access to the chosen folder starts before the names in it are probed.
    if (KXSandBoxUtilities::UserSelectedOutputURLBookmark())
        KXSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
    const std::string wanted = wantedOutputPath();
    std::optional<std::string> path = KXCUtilities::getNewPathby(wanted);
    // The wanted name is stored even when no free name was found, so the row no longer reads
    // Ready.
    outputPath_ = path.value_or(wanted);
    return path;
}

std::vector<std::uint64_t> KXSourceFileItem::outputPDFPageIndexs() {
    const std::int64_t count = sourcePages();
    // Type 0 gives every page from 1 to the count. Any type other than 0 or 1 gives an empty list.
    if (settings_pageRangeType_ == 0) return kx::allPageNumbers(count);
    if (settings_pageRangeType_ != 1) return {};
    return kx::pageIndexsForCustomRange(settings_customPageRange_, kx_sharedLocalized(kAllPages), count);
}

bool KXSourceFileItem::isPageRangeReadable() const {
    return settings_pageRangeType_ != 1 || kx::isCustomRangeReadable(settings_customPageRange_, kx_sharedLocalized(kAllPages));
}

std::int64_t KXSourceFileItem::sourcePages() {
    // Only a positive count is cached. A 0 means the PDF is reopened on every call until it opens.
    if (sourcePages_ > 0) return sourcePages_;
    if (auto document = KXCPDFUtilities::initPDFDocumentAtPath(sourcePath_, sourcePassword_))
        sourcePages_ = document->pageCount();
    return sourcePages_;
}

std::uint64_t KXSourceFileItem::fileSize() const {
    if (kx::isDirectory(sourcePath_)) return 0;
    return kx::fileSize(sourcePath_).value_or(0);
}

std::string KXSourceFileItem::fileSizeString() const { return fileSizeStringForSize(fileSize()); }

std::string KXSourceFileItem::fileSizeStringForSize(std::uint64_t size) {
    // The integer division truncates first, so 1535 bytes shows as 1.0 KB. For 1,500,000 bytes,
    // kilobytes is 1464, and 1464/1024 gives "1.4 MB".
    const double kilobytes = static_cast<double>(size / 1024);
    if (size < 1048576) return kx::format("%0.1f %cB", kilobytes, 'K');
    if (size < 1073741824) return kx::format("%0.1f %cB", kilobytes / 1024, 'M');
    // The factor is 1/1048576, turning kilobytes into gigabytes.
    return kx::format("%0.1f %cB", kilobytes * 9.5367431640625e-7, 'G');
}

std::string KXSourceFileItem::sourceInfo() {
    return fill(kx_sharedLocalized("%lu Pages, %@"), {std::to_string(sourcePages()), fileSizeString()});
}

bool KXSourceFileItem::hasConversionOutput() const {
    // An output counts only when no job runs, a path is set, no error was recorded and the file is
    // there.
    return !isConverting_ && !outputPath_.empty() && !conversionError_ && kx::fileExists(outputPath_);
}

bool KXSourceFileItem::isConversionSucceeded() const { return hasConversionOutput() && failedPages_.empty(); }

std::string KXSourceFileItem::conversionStatus() const {
    // "Failed" therefore also covers an output file that has since gone missing.
    if (outputPath_.empty() || isConverting_) return "Ready";
    return isConversionSucceeded() ? "Success" : "Failed";
}

std::string KXSourceFileItem::conversionFailureDescription() const {
    if (conversionStatus() != "Failed") return {};
    // A job error takes precedence over page failures.
    if (conversionError_) {
        std::string text = conversionError_->failureReason;
        if (!conversionError_->underlyingReason.empty()) text += "\n" + conversionError_->underlyingReason;
        return text;
    }
    if (failedPages_.empty()) return kx_sharedLocalized("The output file is missing.");
    // The page numbers, runs of consecutive pages written as ranges: "2-8, 11".
    std::string pages;
    // Runs are merged only between neighbours in reported order. For example, pages 2,3,4,8 give
    // "2-4, 8".
    for (size_t i = 0; i < failedPages_.size();) {
        size_t last = i;
        while (last + 1 < failedPages_.size() && failedPages_[last + 1].pageNumber == failedPages_[last].pageNumber + 1)
            ++last;
        if (!pages.empty()) pages += ", ";
        pages += std::to_string(failedPages_[i].pageNumber);
        if (last > i) pages += "-" + std::to_string(failedPages_[last].pageNumber);
        i = last + 1;
    }
    // A page that lost something is in the output: with one of them, the pages are those that
    // could not be converted in full (each reason says whether its page failed or what it lost).
    const bool anyIncomplete =
        std::any_of(failedPages_.begin(), failedPages_.end(), [](const FailedPage& page) { return page.incomplete; });
    std::string text = fill(kx_sharedLocalized(anyIncomplete ? "%@ of %@ pages could not be converted in full: %@."
                                                             : "%@ of %@ pages could not be converted: %@."),
                            {std::to_string(failedPages_.size()), std::to_string(requestedPageCount_), pages});
    // Only the first five reasons are listed, followed by an ellipsis when more exist.
    constexpr size_t kReasonsShown = 5;
    for (size_t i = 0; i < failedPages_.size() && i < kReasonsShown; ++i) text += "\n" + failedPages_[i].reason;
    if (failedPages_.size() > kReasonsShown) text += "\n…";
    return text;
}

std::string KXSourceFileItem::conversionOptions() const {
    // The custom text is shown verbatim. The format key is uppercased ("docx" to "DOCX"), and the
    // status word is localised here.
    const std::string pages = settings_pageRangeType_ == 1 ? settings_customPageRange_ : kx_sharedLocalized(kAllPages);
    return fill("%@, %@, %@!", {pages, upper(outputFileFormat()), kx_sharedLocalized(conversionStatus())});
}

std::string KXSourceFileItem::sourceFileIcon() const {
    return KXCPDFUtilities::isPDFDocumentLockedAtPath(sourcePath_) ? "icon_pdf_pw" : "icon_pdf";
}

std::string KXSourceFileItem::outputFileIcon() const {
    const auto icons = KXOutputFormats::FormatIconDictionary();
    auto lookup = [&](const std::string& name) -> std::string {
        auto it = icons.find(name);
        return it == icons.end() ? std::string() : it->second;
    };
    std::string icon = lookup(settings_outputFormat_);
    // The image family shows its image type's icon. An unknown name gives an empty icon name.
    if (icon == "icon_image") icon = lookup(settings_outputFormat_imageType_);
    return icon;
}

// The recorded error is ignored, so a failed run's leftover file still enables the icon.
bool KXSourceFileItem::outputFileIconEnable() const { return !outputPath_.empty() && kx::fileExists(outputPath_); }
