/*
 * Builds a .docx package in a work folder and zips it at the end. begainWriteDocument opens the
 * streamed main part and registers the fixed relationships. startPage and finishPage hand each
 * page to a KXDocxPage that writes through that same XML writer, and endWriteDocument closes the
 * body with the last section's properties. Pages register pictures through collectImageWithPath
 * and useCollectedImageWithPath, which share the media vector, its index by file and the set of
 * lower-case part names; encoded pictures go through pictureWrites_ and are waited for before
 * packaging. packetZipFileIfNeed writes the remaining parts, drops pictures no page wrote, and
 * zips, while fail records every reason and marks the document failed so later steps stop.
 */
#include "docx/page/KXDocxWriter.h"

#include <algorithm>
#include <exception>
#include <fstream>

#include "docx/model/KXDocxCounters.h"
#include "docx/model/KXDocxProperty.h"
#include "docx/model/KXDocxUtilities.h"
#include "docx/model/KXDocxVMLShapeTypes.h"
#include "docx/page/KXDocxPage.h"
#include "ooxml/KXDocumentProperties.h"
#include "ooxml/KXOpenXMLNameSpace.h"
#include "ooxml/XMLFileWriter.h"
#include "platform/FileSystem.h"
#include "platform/FontCatalog.h"
#include "platform/Format.h"
#include "platform/ImageDecoding.h"
#include "platform/Unicode.h"
#include "util/KXLibBundle.h"
#include "util/KXPictureStore.h"

namespace kx::detail {
// templateText turns to this compiled copy when the bundle file is missing or reads as empty.
std::string_view compiledDocxTemplate(std::string_view name);
}

namespace {

using NS = KXOpenXMLNameSpace;
constexpr std::string_view W = NS::nameSpace_w();
// The relationship source of the main part: the document-level relationships below and every
// picture relationship are registered under it, while the package-level ones use
// KXPartRegistry::packageSource().
constexpr std::string_view kDocumentSource = KXDocxWriter::kDocumentPart;

// Content types passed with each part as it is created; the theme and the two property parts take
// theirs from KXPartRegistry instead.
constexpr std::string_view kMainContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr std::string_view kStylesContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
constexpr std::string_view kSettingsContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
constexpr std::string_view kFontTableContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";
constexpr std::string_view kWebSettingsContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml";

constexpr std::string_view kNumberingContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";

// The fonts every document lists; a charset is two hex digits.
const std::vector<KXDocxWriter::FontRecord>& defaultFontTable() {
    // Built once as a function-local static; begainWriteDocument copies it into docxFontTable_, so
    // fonts collected by one document are not added to this list.
    static const std::vector<KXDocxWriter::FontRecord> fonts = {
        {"Times New Roman", "00", "roman", "variable"},
        {"Arial", "00", "swiss", "variable"},
    };
    return fonts;
}

// Every part written element by element here opens with this same UTF-8, version 1.0 declaration.
void declaration(XMLFileWriter& w) { w.writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes"); }

}  // namespace

// The base class supplies the work folder; when it has none, or it cannot be set up, the writer
// starts failed and begainWriteDocument then returns at once.
KXDocxWriter::KXDocxWriter(std::string path, std::int64_t numOfPages) : kx::CaptureDocument(path, numOfPages) {
    const std::string& work = kx::CaptureDocument::savedWorkFolder();
    if (work.empty() || !initWorkFolder(path, work)) fail("Can't create the work folder of " + path);
}

KXDocxWriter::~KXDocxWriter() = default;

// Each reason is kept in failures_ in order, but the failed state itself takes the package's first
// failure when it has one, so that concrete cause is reported rather than the caller's summary.
void KXDocxWriter::fail(std::string reason) {
    // The package's own account of its first failure, where it has one, says where and why ("Can't
    // write the part /word/document.xml in the work folder "...": no space left on device").
    if (!firstFailure().empty()) setFailed(firstFailure(), firstFailureInWorkFolder());
    else setFailed(reason, true);
    failures_.push_back(std::move(reason));
}

KXError KXDocxWriter::failureError() const {
    KXError error;
    error.domain = std::string(errorDomain());
    error.code = kCannotWrite;
    // Reasons are joined with "; " in the order they happened, e.g. two failures give "Can't write
    // word/fontTable.xml; Can't add the picture a.png".
    for (const std::string& f : failures_) error.failureReason += (error.failureReason.empty() ? "" : "; ") + f;
    return error;
}

// Pending picture writes are waited for first; the pages are released before the document writer
// they write into, which is closed last.
void KXDocxWriter::closeWriters() {
    pictureWrites_.wait();
    currentPage_.reset();
    writtenPage_.reset();
    if (documentWriter_) documentWriter_->closeFile();
    documentWriter_.reset();
}

std::optional<std::string> KXDocxWriter::pathForDocxTemplatesResources(const std::string& name) {
    return KXDocxUtilities::PathInLibBundleForResource("Docx XML Templates/" + name);
}

std::string KXDocxWriter::templateText(const std::string& name) {
    // A bundle file that exists but is empty counts as missing, so the compiled copy is used
    // instead.
    if (std::optional<std::string> path = pathForDocxTemplatesResources(name))
        if (std::optional<std::string> text = kx::readFile(*path); text && !text->empty()) return *text;
    return std::string(kx::detail::compiledDocxTemplate(name));
}

void KXDocxWriter::begainWriteDocument() {
    // Nothing is opened once failed, e.g. after the constructor could not set up the work folder.
    if (hasFailed()) return;
    setBegainDocxOptions();
    KXDocxCounters::sharedInstance().begainWriteDocument();
    // All per-document collections start over: the font table from the two default fonts, the
    // media, bookmarks and section state empty.
    docxFontTable_ = defaultFontTable();
    docxNumberingTable_.clear();
    mediaCollection_.clear();
    mediaByFile_.clear();
    mediaPartNames_.clear();
    bookmarkNames_.clear();
    bookmarkIds_.clear();
    nextBookmarkId_ = 0;
    lastSectProperty_.reset();
    bodySectPropertyWritten_ = false;
    // The document's stacking and shape counters, and the VML shape types it defines, start again.
    KXDocxCounters::sharedInstance().begainWriteDocument();
    KXDocxVMLShapeTypes::sharedInstance().begainWriteDocument();

    // Runs are measured with the installed fonts at the end of each page: have them read meanwhile.
    kx::FontCatalog::loadInBackground();
    // On failure no relationship is registered; every later step sees hasFailed() or a null
    // documentWriter_ and skips its work.
    documentWriter_ = createXMLPart(kDocumentPart, kMainContentType);
    if (!documentWriter_) return fail("Can't create word/document.xml");
    // Fixed ids: the package's rId1 to rId3 and the main part's rId1 to rId5 are all taken here,
    // before any page registers a relationship.
    parts().addRelationshipWithId(KXPartRegistry::packageSource(), "rId1", NS::nameSpace_Rels_ExtendedProperties(),
                                  "docProps/app.xml");
    parts().addRelationshipWithId(KXPartRegistry::packageSource(), "rId2", NS::nameSpace_Rels_CoreProperties(),
                                  "docProps/core.xml");
    parts().addRelationshipWithId(KXPartRegistry::packageSource(), "rId3", NS::nameSpace_Rels_OfficeDocument(),
                                  "word/document.xml");
    parts().addRelationshipWithId(kDocumentSource, "rId1", NS::relationshipType("styles"), "styles.xml");
    parts().addRelationshipWithId(kDocumentSource, "rId2", NS::relationshipType("fontTable"), "fontTable.xml");
    parts().addRelationshipWithId(kDocumentSource, "rId3", NS::nameSpace_Rels_Theme(), "theme/theme1.xml");
    parts().addRelationshipWithId(kDocumentSource, "rId4", NS::relationshipType("settings"), "settings.xml");
    parts().addRelationshipWithId(kDocumentSource, "rId5", NS::relationshipType("webSettings"), "webSettings.xml");

    XMLFileWriter& w = *documentWriter_;
    // The document part is read by programs only, and it is the package's largest part: no line
    // breaks or indentation to zip.
    w.setLineBreak("");
    w.setIndentation("");
    // Declaring prefixes and opening the root can throw; a throw becomes a recorded failure
    // instead of escaping to the caller.
    try {
        w.setPrefix("w", W);
        w.setPrefix("v", NS::nameSpace_v());
        w.setPrefix("r", NS::nameSpace_r());
        w.setPrefix("o", NS::nameSpace_o());
        w.setPrefix("wp", NS::nameSpace_wp());
        w.setPrefix("w10", NS::nameSpace_w10());
        w.setPrefix("ve", NS::nameSpace_ve());
        w.setPrefix("m", NS::nameSpace_m());
        w.setPrefix("wne", NS::nameSpace_wne());
        declaration(w);
        // No xml:space on the root: the schema does not allow it there; every text whose blanks
        // matter says so on its own "w:t".
        w.writeStartElementWithNamespace(W, "document");
        // The body stays open here; each page writes into it, and endWriteDocument closes it.
        w.writeStartElementWithNamespace(W, "body");
    } catch (const std::exception& e) {
        fail(std::string("word/document.xml: ") + e.what());
    }
}

// When the base call leaves a current page, its PDF page index is overwritten with pdfPageIndex,
// replacing the pageIndex that startPage set.
void KXDocxWriter::begainWritePage(kx::Size pageSize, long pdfPageIndex) {
    kx::CaptureDocument::begainWritePage(pageSize);
    if (currentPage_) currentPage_->setPdfPageIndex(pdfPageIndex);
}

void KXDocxWriter::startPage(kx::Size pageSize, std::int64_t pageIndex, bool lastPage) {
    // Both pages are dropped first, so a written page lives only until the next page starts; a
    // failed document or one without its main part gets no page.
    currentPage_.reset();
    writtenPage_.reset();
    if (hasFailed() || !documentWriter_) return;
    // pageIndex == 1 marks the page as the first of the document.
    currentPage_ = std::make_unique<KXDocxPage>(documentWriter_.get(), pageSize, pageIndex == 1, lastPage);
    currentPage_->setDocxWriter(this);
    currentPage_->setPdfPageIndex(pageIndex);
    currentPage_->begainWritePage(pageIndex);
}

void KXDocxWriter::finishPage(std::int64_t pageIndex) {
    if (!currentPage_) return;
    if (!hasFailed()) {
        try {
            currentPage_->endWritePage(pageIndex);
            // A page that wrote a section replaces the remembered one and says whether it went
            // into the body; a page with none only supplies its own properties while nothing is
            // remembered yet. E.g. pages 1 and 2 with no section of their own and page 3 with one:
            // lastSectProperty_ holds page 1's, then page 3's.
            if (currentPage_->lastWrittenSectProperty()) {
                lastSectProperty_ = currentPage_->lastWrittenSectProperty();
                bodySectPropertyWritten_ = currentPage_->wroteBodySectProperty();
            } else if (!lastSectProperty_) {
                lastSectProperty_ = currentPage_->sectProperty();
            }
        } catch (const std::exception& e) {
            // The document part is now unbalanced: the document cannot be completed.
            fail(std::string("word/document.xml: ") + e.what());
        }
    }
    // Moved whether or not its writing succeeded, so writtenPage() can still show what it built.
    writtenPage_ = std::move(currentPage_);
}

KXDocxPageBookmark KXDocxWriter::newPageBookmark(long pdfPageIndex) {
    // The id is the PDF page index unless taken, then one past the largest id so far; the name is
    // the index, with _2, _3 and so on on repeats. E.g. ids {4, 7} and page 4 again: id 8, name
    // "4_2".
    long id = pdfPageIndex;
    if (bookmarkIds_.count(id)) id = *bookmarkIds_.rbegin() + 1;
    bookmarkIds_.insert(id);
    std::string name = std::to_string(pdfPageIndex);
    for (int n = 2; bookmarkNames_.count(name); ++n) name = std::to_string(pdfPageIndex) + "_" + std::to_string(n);
    bookmarkNames_.insert(name);
    return {std::to_string(id), name};
}

void KXDocxWriter::endWriteDocument() {
    // Pages go first because they hold a raw pointer to the document writer that is ended below.
    currentPage_.reset();
    writtenPage_.reset();
    // Nothing to close when the part never opened or was closed by an earlier call.
    if (!documentWriter_) return;
    if (!hasFailed()) {
        try {
            // The body ends with the properties of its last section; when the last page written
            // was not the last one asked for (a later page failed), they are those of the last
            // section written.
            if (!bodySectPropertyWritten_) {
                // With no section seen at all, the hidden default section is written; shouldWrite
                // is forced on so the properties are not skipped.
                KXDocx_SectPr last = lastSectProperty_.value_or(KXDocxUtilities::defaultSectPropertyHiden());
                last.shouldWrite = true;
                last.type = 1;
                KXDocxProperty::NewWriteSectProperty(last)->writeWithXMLWriter(*documentWriter_);
                bodySectPropertyWritten_ = true;
            }
            documentWriter_->writeEndElement();  // body
            documentWriter_->writeEndElement();  // document
        } catch (const std::exception& e) {
            fail(std::string("word/document.xml: ") + e.what());
        }
    }
    // The part is ended even after a failure so its file is closed; the writer is then released,
    // so a second call returns at once.
    if (!endXMLPart(*documentWriter_)) fail("Can't write word/document.xml");
    documentWriter_.reset();
}

namespace {

// The extension of the part that carries a picture file: the format its content holds (or, for a
// picture still held in memory, the format it will be written as), lower case.
std::optional<std::string> mediaExtensionOf(const std::string& path) {
    kx::ImageFileType type = kx::ImageFileType::Unknown;
    // A picture the store still holds answers with its held type; otherwise up to 16 bytes of the
    // file are read, and only the count actually read (gcount) is passed to detection, so a short
    // or unopenable file is sniffed on what it gave.
    if (std::optional<kx::ImageFileType> held = KXPictureStore::shared().heldType(path)) {
        type = *held;
    } else {
        std::ifstream in(path, std::ios::binary);
        char head[16] = {};
        in.read(head, sizeof head);
        type = kx::detectImageType(std::string_view(head, static_cast<size_t>(in.gcount())));
    }
    switch (type) {
        case kx::ImageFileType::PNG: return "png";
        case kx::ImageFileType::JPEG: return "jpeg";
        case kx::ImageFileType::GIF: return "gif";
        case kx::ImageFileType::BMP: return "bmp";
        case kx::ImageFileType::TIFF: return "tiff";
        // Any other type, Unknown included, means the file is not collected.
        default: return std::nullopt;
    }
}

}  // namespace

// The pointer points into mediaCollection_, so any push_back onto it can leave it dangling.
KXDocxWriter::Media* KXDocxWriter::collectedMedia(const std::string& path) {
    auto it = mediaByFile_.find(path);
    return it == mediaByFile_.end() ? nullptr : &mediaCollection_[it->second];
}

std::string KXDocxWriter::collectImageWithPath(const std::string& path) {
    if (const Media* m = collectedMedia(path))
        return parts().findOrAddRelationship(kDocumentSource, NS::nameSpace_Rels_Image(), m->part.substr(6));
    if (!KXPictureStore::shared().exists(path)) return {};
    std::optional<std::string> extension = mediaExtensionOf(path);
    if (!extension) return {};
    std::string stem = kx::pathFileName(path);
    // The last extension is dropped unless the name starts with the dot: "scan.final.JPG" holding
    // PNG data becomes "scan.final.png", while ".hidden" stays whole and becomes ".hidden.png".
    if (size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    const std::string name = stem + "." + *extension;
    std::string part = "/word/media/" + name;
    // Two files of one name from different folders each keep a part of their own, as do names
    // that differ only in case (part names do not tell case apart).
    for (int n = 2; mediaPartNames_.count(kx::asciiLower(part)); ++n)
        part = "/word/media/" + std::to_string(n) + "-" + name;
    mediaPartNames_.insert(kx::asciiLower(part));
    // The size before push_back is the new entry's position in the vector.
    mediaByFile_.emplace(path, mediaCollection_.size());
    mediaCollection_.push_back({path, part, false});
    return parts().addRelationship(kDocumentSource, NS::nameSpace_Rels_Image(), part.substr(6));
}

void KXDocxWriter::removeCollectedImageWithPath(const std::string& path) {
    Media* media = collectedMedia(path);
    // Once a page has written the picture it must stay in the package.
    if (!media || media->written) return;
    if (auto id = parts().findRelationship(kDocumentSource, NS::nameSpace_Rels_Image(), media->part.substr(6)))
        parts().removeRelationship(kDocumentSource, *id);
    // The entry stays in the vector as a hole so the positions in mediaByFile_ stay valid; its
    // part name is freed, and the path can be collected again as a new entry.
    mediaPartNames_.erase(kx::asciiLower(media->part));
    media->withdrawn = true;
    mediaByFile_.erase(path);
}

std::string KXDocxWriter::useCollectedImageWithPath(const std::string& path) {
    // Collecting first registers the path if it was not, so a page can call this without a prior
    // collectImageWithPath.
    std::string id = collectImageWithPath(path);
    if (id.empty()) return id;
    Media* media = collectedMedia(path);
    if (!media) return {};
    // Taken already (its write may still be running).
    if (media->written) return id;
    // The package takes the file: a picture held in memory is encoded and written meanwhile,
    // anything else must be on disk now.
    if (KXPictureStore::WriteJob job = KXPictureStore::shared().writeLater(path); job.write)
        pictureWrites_.add(path, std::move(job.write), job.bytes);
    else if (!KXPictureStore::shared().realize(path))
        return {};
    // Marked written before any background write ends; packetZipFileIfNeed waits on pictureWrites_
    // and fails on each write that could not complete.
    media->written = true;
    return id;
}

void KXDocxWriter::writeAppProperties() {
    auto w = createXMLPartInMemory("/docProps/app.xml", KXPartRegistry::contentType_ExtendedProperties());
    if (!w) return fail("Can't create docProps/app.xml");
    std::string version = "1.0";
    // The library bundle's version becomes AppVersion when it has one; "1.0" otherwise.
    if (auto v = KXLibBundle::ObjectForInfoDictionaryKey_KXLib("CFBundleVersion"); v && !v->string.empty())
        version = v->string;
    KXAppProperties properties;
    properties.leading = {{"Template", "Normal.dotm"},    {"TotalTime", "0"},
                          {"ScaleCrop", "false"},         {"Company", ""},
                          {"LinksUpToDate", "false"},     {"SharedDoc", "false"},
                          {"HyperlinksChanged", "false"}, {"Application", "Docuvane"},
                          {"AppVersion", version},        {"DocSecurity", "0"}};
    kx::writeAppProperties(*w, properties);
    if (!endXMLPart(*w)) fail("Can't write docProps/app.xml");
}

// The core properties of a document are an empty element: it carries no dates to follow a clock.
void KXDocxWriter::writeCoreProperties() {
    auto w = createXMLPartInMemory("/docProps/core.xml", KXPartRegistry::contentType_CoreProperties());
    if (!w) return fail("Can't create docProps/core.xml");
    kx::writeCoreProperties(*w, {});
    if (!endXMLPart(*w)) fail("Can't write docProps/core.xml");
}

void KXDocxWriter::writeFontTable() {
    auto w = createXMLPartInMemory("/word/fontTable.xml", kFontTableContentType);
    if (!w) return fail("Can't create word/fontTable.xml");
    w->setPrefix("r", NS::nameSpace_r());
    w->setPrefix("w", W);
    declaration(*w);
    w->writeStartElementWithNamespace(W, "fonts");
    // Fonts go out in collection order, the two defaults first; altName serves both as the font's
    // name attribute and as its altName child.
    for (const FontRecord& f : docxFontTable_) {
        w->writeStartElementWithNamespace(W, "font");
        w->writeAttributeWithNamespace(W, "name", f.altName);
        w->writeValElement(W, "altName", f.altName);
        w->writeValElement(W, "charset", f.charset);
        w->writeValElement(W, "family", f.family);
        w->writeValElement(W, "pitch", f.pitch);
        w->writeEndElement();
    }
    w->writeEndElement();
    if (!endXMLPart(*w)) fail("Can't write word/fontTable.xml");
}

void KXDocxWriter::collectNumberWithStart(std::string_view start, std::string_view numFmt, std::string_view lvlText,
                                          std::string_view lvlJc) {
    // Records must match in all four fields to count as duplicates; each call scans the whole
    // table.
    if (start.empty() || numFmt.empty()) return;
    NumberingRecord record{std::string(start), std::string(numFmt), std::string(lvlText), std::string(lvlJc)};
    if (std::find(docxNumberingTable_.begin(), docxNumberingTable_.end(), record) != docxNumberingTable_.end()) return;
    docxNumberingTable_.push_back(std::move(record));
}

void KXDocxWriter::collectFontWithAltName(std::string_view altName, std::string_view family, std::string_view charset,
                                          std::string_view pitch) {
    // Same rule as the numbering table: all four fields must match, and each call scans the whole
    // list.
    if (altName.empty() || family.empty()) return;
    FontRecord record{std::string(altName), std::string(charset), std::string(family), std::string(pitch)};
    if (std::find(docxFontTable_.begin(), docxFontTable_.end(), record) != docxFontTable_.end()) return;
    docxFontTable_.push_back(std::move(record));
}

void KXDocxWriter::_docxWrite_Word_Numbering() {
    auto w = createXMLPartInMemory("/word/numbering.xml", kNumberingContentType);
    if (!w) return fail("Can't create word/numbering.xml");
    w->setPrefix("ve", NS::nameSpace_ve());
    w->setPrefix("o", NS::nameSpace_o());
    w->setPrefix("r", NS::nameSpace_r());
    w->setPrefix("m", NS::nameSpace_m());
    w->setPrefix("v", NS::nameSpace_v());
    w->setPrefix("wp", NS::nameSpace_wp());
    w->setPrefix("w10", NS::nameSpace_w10());
    w->setPrefix("w", W);
    w->setPrefix("wne", NS::nameSpace_wne());
    declaration(*w);
    w->writeStartElementWithNamespace(W, "numbering");
    w->writeStartElementWithNamespace(W, "abstractNum");
    w->writeAttributeWithNamespace(W, "abstractNumId", "0");
    w->writeValElement(W, "multiLevelType", "hybridMultilevel");
    w->writeEndElement();
    w->writeEndElement();
    if (!endXMLPart(*w)) fail("Can't write word/numbering.xml");
}

void KXDocxWriter::writeSettings() {
    auto w = createXMLPartInMemory("/word/settings.xml", kSettingsContentType);
    if (!w) return fail("Can't create word/settings.xml");
    w->setPrefix("o", NS::nameSpace_o());
    w->setPrefix("r", NS::nameSpace_r());
    w->setPrefix("m", NS::nameSpace_m());
    w->setPrefix("v", NS::nameSpace_v());
    w->setPrefix("w10", NS::nameSpace_w10());
    w->setPrefix("w", W);
    w->setPrefix("sl", NS::nameSpace_sl());
    declaration(*w);
    // Fixed settings that do not depend on the document's content: print view, zoom, tab and grid
    // spacing, and two compatibility flags.
    w->writeStartElementWithNamespace(W, "settings");
    w->writeValElement(W, "view", "print");
    w->writeStartElementWithNamespace(W, "zoom");
    w->writeAttributeWithNamespace(W, "percent", "120");
    w->writeEndElement();
    w->writeValElement(W, "defaultTabStop", "720");
    w->writeValElement(W, "drawingGridHorizontalSpacing", "110");
    w->writeValElement(W, "displayHorizontalDrawingGridEvery", "2");
    w->writeValElement(W, "characterSpacingControl", "doNotCompress");
    w->writeStartElementWithNamespace(W, "compat");
    w->writeStartElementWithNamespace(W, "ulTrailSpace");
    w->writeEndElement();
    w->writeStartElementWithNamespace(W, "useFELayout");
    w->writeEndElement();
    w->writeEndElement();
    w->writeEndElement();
    if (!endXMLPart(*w)) fail("Can't write word/settings.xml");
}

void KXDocxWriter::addTemplatePart(std::string_view partName, std::string_view contentType,
                                   const std::string& templateName) {
    std::string text = templateText(templateName);
    // An empty template fails like a part that cannot be added; the message drops the part name's
    // leading slash.
    if (text.empty() || !addPartWithBytes(partName, contentType, text))
        fail("Can't write " + std::string(partName.substr(1)));
}

bool KXDocxWriter::packetZipFileIfNeed() {
    // The document refers to every picture a page took: one that could not be written leaves
    // the package unusable.
    for (const KXPictureWrites::Failure& f : pictureWrites_.wait())
        fail("Can't write the picture \"" + f.path + "\": " + kx::errorText(f.error));
    // The main part is closed here when the caller has not closed it already.
    if (!hasFailed() && documentWriter_) endWriteDocument();
    if (!hasFailed()) {
        writeAppProperties();
        writeCoreProperties();
        // Pictures no page wrote leave with their relationships.
        std::vector<std::string> unused;
        for (const Media& m : mediaCollection_)
            if (!m.written && !m.withdrawn) unused.push_back(m.file);
        for (const std::string& file : unused) removeCollectedImageWithPath(file);
        for (const Media& m : mediaCollection_)
            if (!m.withdrawn && !addMediaPart(m.part, m.file, true)) fail("Can't add the picture " + m.file);
        // The generated parts come first, then the three template parts, each failing on its own
        // without stopping the others.
        writeFontTable();
        writeSettings();
        addTemplatePart("/word/styles.xml", kStylesContentType, "docx-template-styles-2006.xml");
        addTemplatePart("/word/theme/theme1.xml", KXPartRegistry::contentType_Theme(), "docx-template-theme1-2006.xml");
        addTemplatePart("/word/webSettings.xml", kWebSettingsContentType, "docx-template-webSettings-2006.xml");
    }
    KXError zipError;
    // Zipping is tried only when every part succeeded; its reason becomes a recorded failure.
    if (!hasFailed() && !finishPackage(&zipError)) fail(zipError.failureReason);
    const bool ok = !hasFailed();
    // finish is called whatever happened, with the same outcome that is returned.
    finish(ok);
    return ok;
}
