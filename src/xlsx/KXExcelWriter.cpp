/*
 * Writes captured pages either as an xlsx package or, when isExcelConvert_ is false, as UTF-16 CSV
 * tables in a folder that is then moved to the output path. Calls go in this order:
 * begainWriteDocument, then startPage and finishPage for each page, then packetZipFileIfNeed. Each
 * page's strings go into one shared strings part that stays open across pages. A page's sheet goes
 * either into its own worksheet part or, with the all-in-one-sheet setting, into aiosWriter_,
 * which fills a single sheet at the end. Any step that fails calls setFailed, later pages are
 * dropped, and packetZipFileIfNeed then only closes the writers and finishes unsuccessfully.
 */
#include "xlsx/KXExcelWriter.h"

#include "ooxml/KXDocumentProperties.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "util/KXLibBundle.h"
#include "xlsx/KXExcelAIOSWriter.h"
#include "xlsx/KXExcelManager.h"
#include "xlsx/KXExcelPage.h"
#include "xlsx/KXExcelSharedStrings.h"
#include "xlsx/KXExcelStringItem.h"
#include "xlsx/KXExcelUtilities.h"

namespace {

// The workbook part is the source of the sheet, theme, styles and shared strings relationships.
constexpr std::string_view kWorkbookPart = "/xl/workbook.xml";
constexpr std::string_view kWorkbookType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::string_view kWorksheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr std::string_view kSharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr std::string_view kStylesType = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// The application's display name from its information list, "Quendrel" when it has none.
std::string applicationName() { return KXLibBundle::InfoDictionaryString("CFBundleDisplayName", "Quendrel"); }

// Empties the line break and indentation settings of the part's writer.
void startPart(XMLFileWriter& w) {
    w.setLineBreak("");
    w.setIndentation("");
}

}  // namespace

// Without info, Company, Manager and the core properties other than lastModifiedBy are written
// empty.
KXExcelWriter::KXExcelWriter(const std::string& path, std::int64_t numOfPages, bool isExcelConvert,
                             std::optional<KXPDFInfo> info)
    : CaptureDocument(path, numOfPages), isExcelConvert_(isExcelConvert), pdfInfo_(std::move(info)) {}

KXExcelWriter::~KXExcelWriter() { closeWriters(); }

// Clears the sheet lists before any page adds to them, and fails at once when there is no work
// folder.
void KXExcelWriter::begainWriteDocument() {
    setBegainDocxOptions();
    sheetParts_.clear();
    sheetIdsList_.clear();
    if (savedWorkFolder().empty()) {
        setFailed();
        return;
    }
    if (!isExcelConvert_) {
        tablesFolder_ = kx::pathJoin(savedWorkFolder(), "tables");
        if (!kx::createDirectories(tablesFolder_)) setFailed();
        return;
    }
    if (!package_.initWorkFolder(savedFilePath(), savedWorkFolder())) {
        setFailed();
        return;
    }
    // Excel mode only: the shared strings part is created once here and stays open until
    // packetZipFileIfNeed ends it.
    std::unique_ptr<XMLFileWriter> strings = package_.createXMLPart("/xl/sharedStrings.xml", kSharedStringsType);
    if (!strings) {
        setFailed();
        return;
    }
    // Keeps a raw pointer before ownership moves into KXExcelSharedStrings, because
    // packetZipFileIfNeed and closeWriters reach the part through it.
    sharedStringsPart_ = strings.get();
    sharedStrings_ = std::make_unique<KXExcelSharedStrings>(std::move(strings));
    // With the all-in-one-sheet setting, rows are collected in a file in the work folder instead
    // of one worksheet part per page.
    if (KXExcelManager::sharedInstance().isAllInOneSheetEnabled())
        aiosWriter_ = std::make_unique<KXExcelAIOSWriter>(kx::pathJoin(savedWorkFolder(), "rows-of-all-pages.xml"));
}

// Replaces any page left over from before; the last argument is ignored.
void KXExcelWriter::startPage(kx::Size pageSize, std::int64_t pageIndex, bool) {
    currentPage_ = std::make_unique<KXExcelPage>(static_cast<std::uint64_t>(pageIndex));
    currentPage_->setPageSize(pageSize);
}

// Without a started page nothing happens; after a failure the page is discarded without being
// written.
void KXExcelWriter::finishPage(std::int64_t) {
    if (!currentPage_) return;
    if (hasFailed()) {
        currentPage_.reset();
        return;
    }
    if (!isExcelConvert_) {
        // A page for which creatCSV gives nothing writes no file and does not fail the run.
        if (std::optional<std::u16string> text = currentPage_->creatCSV())
            if (!writeCSVFile(*text)) setFailed();
        currentPage_.reset();
        return;
    }
    currentPage_->creatSheet();
    // The page's strings are appended and written out after every page, so the part grows as the
    // pages come.
    for (const auto& item : currentPage_->stringItems()) sharedStrings_->stringItems().push_back(item);
    sharedStrings_->writeStringItems();
    if (aiosWriter_) {
        // The manager's setting chooses whether each page's sheet is added as rows or as columns
        // of the single sheet.
        if (KXExcelManager::sharedInstance().isAllInOneSheetAddToRow())
            aiosWriter_->collectPageXMLToRow(*currentPage_);
        else
            aiosWriter_->collectPageXMLToColumn(*currentPage_);
        if (aiosWriter_->hasFailed()) setFailed();
    } else if (!writeSheetPart(currentPage_.get())) {
        // Takes the package's first failure as the reason.
        setFailed(package_.firstFailure(), true);
    }
    currentPage_.reset();
}

bool KXExcelWriter::writeSheetPart(const KXExcelPage* page) {
    // Parts are numbered by the sheets written so far: with two already written, the next is
    // sheet3.xml.
    const std::string name = "/xl/worksheets/sheet" + std::to_string(sheetParts_.size() + 1) + ".xml";
    std::unique_ptr<XMLFileWriter> w = package_.createXMLPart(name, kWorksheetType);
    if (!w) return false;
    const bool first = sheetParts_.empty();
    bool ok = true;
    // A null page means the end of the run: aiosWriter_ writes the collected sheet, or else a new
    // page with nothing in it gives an empty sheet.
    if (page) {
        page->writeSheetXML(*w, first);
    } else if (aiosWriter_) {
        ok = aiosWriter_->writeSheetXML(*w);
    } else {
        KXExcelPage(1).writeSheetXML(*w, first);
    }
    // The name is recorded only for a part that ended well, so a failed part gets no relationship
    // and no workbook entry.
    if (!endPart(std::move(w)) || !ok) return false;
    sheetParts_.push_back(name);
    return true;
}

bool KXExcelWriter::writeCSVFile(const std::u16string& text) {
    std::string bytes;
    // Each UTF-16 code unit becomes two bytes, low byte first: 'A' (0x0041) gives 0x41 0x00.
    bytes.reserve(2 + text.size() * 2);
    bytes += "\xFF\xFE";  // UTF-16 little endian
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    // The name follows the page index: page 3 becomes "Table 3.csv" in the tables folder.
    const std::string path = kx::pathJoin(tablesFolder_, "Table " + std::to_string(currentDocxPageIndex()) + ".csv");
    return kx::writeFile(path, bytes);
}

// A null writer gives false without touching the package.
bool KXExcelWriter::endPart(std::unique_ptr<XMLFileWriter> writer) { return writer && package_.endXMLPart(*writer); }

// Can be called more than once, since every pointer is reset: the destructor and both ends of
// packetZipFileIfNeed call it.
void KXExcelWriter::closeWriters() {
    currentPage_.reset();
    if (sharedStrings_ && sharedStringsPart_) sharedStringsPart_->closeFile();
    sharedStrings_.reset();
    sharedStringsPart_ = nullptr;
    aiosWriter_.reset();
}

bool KXExcelWriter::packetZipFileIfNeed() {
    if (hasFailed()) {
        closeWriters();
        finish(false);
        return false;
    }
    if (!isExcelConvert_) {
        // CSV mode: the whole tables folder is moved to the output path, and the result of that
        // move is the run's result.
        const bool ok = kx::moveItem(tablesFolder_, savedFilePath());
        finish(ok);
        return ok;
    }
    bool ok = true;
    // The sheet of all pages, or an empty sheet when no page gave one: a workbook holds a sheet.
    if (aiosWriter_ || sheetParts_.empty()) ok = writeSheetPart(nullptr);
    // The shared strings end only after the last sheet, because every page appended to them.
    if (ok && sharedStrings_) {
        sharedStrings_->endWrite();
        ok = package_.endXMLPart(*sharedStringsPart_);
    }
    ok = ok && _xlsxWrite_XL_Styles();
    // Tried only when everything so far succeeded; its result chooses the theme relationship below
    // and leaves ok as it is.
    const bool theme = ok && _xlsxWrite_XL_Theme();
    KXPartRegistry& parts = package_.parts();
    // Sheets take rId1 to rIdN in the order of sheetParts_, and sheetIdsList_ keeps the same ids
    // for the workbook's sheet elements, so this must run before _xlsxWrite_XL_WorkBook.
    for (size_t i = 0; ok && i < sheetParts_.size(); ++i) {
        const std::string id = "rId" + std::to_string(i + 1);
        parts.addRelationshipWithId(kWorkbookPart, id, KXOpenXMLNameSpace::nameSpace_Rels_WorkSheet(),
                                    "worksheets/" + kx::pathFileName(sheetParts_[i]));
        sheetIdsList_.push_back(id);
    }
    if (ok) {
        // The other ids follow the sheets: three sheets with a theme give theme rId4, styles rId5
        // and shared strings rId6; without a theme, styles rId4 and shared strings rId5.
        size_t next = sheetParts_.size() + 1;
        if (theme)
            parts.addRelationshipWithId(kWorkbookPart, "rId" + std::to_string(next++),
                                        KXOpenXMLNameSpace::nameSpace_Rels_Theme(), "theme/theme1.xml");
        parts.addRelationshipWithId(kWorkbookPart, "rId" + std::to_string(next++),
                                    KXOpenXMLNameSpace::nameSpace_Rels_Styles(), "styles.xml");
        parts.addRelationshipWithId(kWorkbookPart, "rId" + std::to_string(next++),
                                    KXOpenXMLNameSpace::nameSpace_Rels_SharedStrings(), "sharedStrings.xml");
    }
    // The workbook is written after its relationships and sheet ids; the chain stops at the first
    // part that fails.
    ok = ok && _xlsxWrite_XL_WorkBook() && _xlsxWrite_DocProps_app() && _xlsxWrite_DocProps_core();
    if (ok) {
        // The package relationships rId1 to rId3 are added only once the parts they point to have
        // been written.
        const std::string_view package = KXPartRegistry::packageSource();
        parts.addRelationshipWithId(package, "rId1", KXOpenXMLNameSpace::nameSpace_Rels_OfficeDocument(),
                                    "xl/workbook.xml");
        parts.addRelationshipWithId(package, "rId2", KXOpenXMLNameSpace::nameSpace_Rels_CoreProperties(),
                                    "docProps/core.xml");
        parts.addRelationshipWithId(package, "rId3", KXOpenXMLNameSpace::nameSpace_Rels_ExtendedProperties(),
                                    "docProps/app.xml");
        ok = package_.finishPackage();
    }
    // Only a failure the package gave a reason for is recorded here; any other shows only through
    // finish(false).
    if (!ok && !package_.firstFailure().empty()) setFailed(package_.firstFailure(), package_.firstFailureInWorkFolder());
    closeWriters();
    finish(ok);
    return ok;
}

bool KXExcelWriter::_xlsxWrite_XL_Styles() {
    std::unique_ptr<XMLFileWriter> w = package_.createXMLPart("/xl/styles.xml", kStylesType);
    if (!w) return false;
    // The styles come from the manager's shared style object, which holds the formats the pages
    // registered.
    KXExcelManager::sharedInstance().excelStyle().writeStyleWith(*w);
    return endPart(std::move(w));
}

// A workbook without its theme is still whole: the theme is left out with its relationship.
bool KXExcelWriter::_xlsxWrite_XL_Theme() {
    // No theme file in the bundle gives false, and the workbook is then written without a theme.
    std::optional<std::string> theme = KXExcelUtilities::pathInBundle("KXQuendrel", "theme1.xml");
    return theme && package_.addPartFromFile("/xl/theme/theme1.xml", KXPartRegistry::contentType_Theme(), *theme);
}

bool KXExcelWriter::_xlsxWrite_XL_WorkBook() {
    std::unique_ptr<XMLFileWriter> w = package_.createXMLPart(kWorkbookPart, kWorkbookType);
    if (!w) return false;
    startPart(*w);
    w->setPrefix("r", KXOpenXMLNameSpace::nameSpace_r());
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    w->writeStartElement("workbook");
    w->writeAttribute("xmlns", KXOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main());
    w->writeStartElement("fileVersion");
    w->writeAttribute("appName", "xl");
    w->writeAttribute("lastEdited", "4");
    w->writeAttribute("lowestEdited", "4");
    w->writeAttribute("rupBuild", "4506");
    w->writeEndElement();
    w->writeStartElement("workbookPr");
    w->writeAttribute("defaultThemeVersion", "124226");
    w->writeEndElement();
    w->writeStartElement("bookViews");
    w->writeStartElement("workbookView");
    w->writeAttribute("xWindow", "240");
    w->writeAttribute("yWindow", "15");
    w->writeAttribute("windowWidth", "11670");
    w->writeAttribute("windowHeight", "9480");
    w->writeAttribute("activeTab", "0");
    w->writeEndElement();
    w->writeEndElement();
    w->writeStartElement("sheets");
    // Sheets are named "Sheet 1", "Sheet 2", … with 1-based sheetId values, and each refers to its
    // relationship id in the same order.
    for (size_t k = 0; k < sheetIdsList_.size(); ++k) {
        w->writeStartElement("sheet");
        w->writeAttribute("name", "Sheet " + std::to_string(k + 1));
        w->writeAttribute("sheetId", std::to_string(k + 1));
        w->writeAttributeWithNamespace(KXOpenXMLNameSpace::nameSpace_r(), "id", sheetIdsList_[k]);
        w->writeEndElement();
    }
    w->writeEndElement();
    w->writeStartElement("calcPr");
    w->writeAttribute("calcId", "125725");
    w->writeEndElement();
    return endPart(std::move(w));
}

bool KXExcelWriter::_xlsxWrite_DocProps_app() {
    std::unique_ptr<XMLFileWriter> w =
        package_.createXMLPart("/docProps/app.xml", KXPartRegistry::contentType_ExtendedProperties());
    if (!w) return false;
    KXAppProperties properties;
    properties.leading = {{"Application", applicationName()}, {"DocSecurity", "0"}, {"ScaleCrop", "false"}};
    // The heading pair counts the worksheets, and the titles repeat the workbook's sheet names,
    // "Sheet 1" up to "Sheet N".
    properties.headingPairs = {{"worksheet", sheetParts_.size()}};
    for (size_t k = 1; k <= sheetParts_.size(); ++k) properties.titles.push_back("Sheet " + std::to_string(k));
    // Company takes the PDF creator and Manager the producer; both are empty without info.
    properties.trailing = {{"Company", pdfInfo_ ? pdfInfo_->creator() : ""},
                           {"Manager", pdfInfo_ ? pdfInfo_->producer() : ""},
                           {"LinksUpToDate", "false"},
                           {"SharedDoc", "false"},
                           {"HyperlinksChanged", "false"},
                           {"AppVersion", "12.0000"}};
    startPart(*w);
    kx::writeAppProperties(*w, properties);
    return endPart(std::move(w));
}

bool KXExcelWriter::_xlsxWrite_DocProps_core() {
    std::unique_ptr<XMLFileWriter> w =
        package_.createXMLPart("/docProps/core.xml", KXPartRegistry::contentType_CoreProperties());
    if (!w) return false;
    const std::string_view cp = KXOpenXMLNameSpace::nameSpace_cp(), dc = KXOpenXMLNameSpace::nameSpace_dc();
    // A null info makes every PDF-derived entry an empty string, while lastModifiedBy is always
    // the application name.
    const KXPDFInfo* info = pdfInfo_ ? &*pdfInfo_ : nullptr;
    KXCoreProperties properties;
    properties.entries = {{dc, "title", info ? info->title() : ""},      {dc, "subject", info ? info->subject() : ""},
                          {dc, "creator", info ? info->author() : ""},   {cp, "keywords", info ? info->keywords() : ""},
                          {dc, "description", info ? info->note() : ""}, {cp, "lastModifiedBy", applicationName()}};
    // The document time is written with the properties above.
    properties.time = kx::documentTime();
    startPart(*w);
    kx::writeCoreProperties(*w, properties);
    return endPart(std::move(w));
}
