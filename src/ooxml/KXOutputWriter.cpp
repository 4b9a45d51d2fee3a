/*
 * Builds zip packages in two ways. A static routine zips a list of files and folders. An instance
 * builds a package part by part: parts are written as files in a work folder or kept in memory,
 * registered in the part registry, then checked, ordered and zipped by finishPackage. Failures
 * collect in a Failures list, whose first code and every reason become one KXError, while
 * firstFailure_ keeps only the first reason met. initWorkFolder must come before any part call,
 * because pathForPart and every adder need the work folder. finishPackage comes last: it removes
 * the work folder and drops the in-memory parts.
 */
#include "ooxml/KXOutputWriter.h"

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ooxml/XMLFileWriter.h"
#include "platform/Cancel.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/ZipArchive.h"
#include "util/KXPDFPathUtilities.h"

namespace fs = std::filesystem;

namespace {

// Unqualified names for the failure codes, so the helpers in this unnamed namespace and Failures
// can use them.
constexpr int kCannotCreate = KXOutputWriter::kCannotCreate;
constexpr int kCannotAddEntry = KXOutputWriter::kCannotAddEntry;
constexpr int kCannotWrite = KXOutputWriter::kCannotWrite;
constexpr int kInconsistentPackage = KXOutputWriter::kInconsistentPackage;
// Folders nested deeper than this are not followed (a work folder is a few levels deep).
constexpr int kMaxDepth = 64;
// Packages whose parts add up to less than this are put together in memory.
constexpr std::uintmax_t kMemoryPackageBytes = 8 * 1024 * 1024;

// finishPackage adds this reason at most once, because its cancel check compares the last reason
// against it.
constexpr const char* kCancelled = "The conversion was cancelled.";

// Collects the failures of one packaging run; report() turns them into a single error.
struct Failures {
    int firstCode = 0;
    std::vector<std::string> reasons;

    void add(int code, std::string reason) {
        // Only the first code is kept; later failures add their reasons only. For example,
        // kCannotAddEntry followed by kCannotWrite reports code 2 with both reasons.
        if (!firstCode) firstCode = code;
        reasons.push_back(std::move(reason));
    }
    bool empty() const { return reasons.empty(); }

    // True when there is no failure; otherwise false with every reason in the error.
    bool report(const std::string& path, KXError* error) const {
        if (empty()) return true;
        if (error) {
            // For a path "out.docx" and reasons R1 and R2, the text is the heading line, then
            // "\nR1\nR2".
            std::string reason = "Can't create the package \"" + path + "\".";
            for (const std::string& r : reasons) reason += "\n" + r;
            *error = KXError{std::string(KXOutputWriter::errorDomain()), firstCode, reason};
        }
        return false;
    }
};

// Keeps at least one character, so "/" stays "/" while "a/b//" becomes "a/b". Without this,
// pathFileName of a folder given with a trailing slash would not yield the folder's name.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A folder reached through a symbolic link is listed as an entry, but listBelow does not descend
// into it.
bool isRealFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec) && !fs::is_symlink(path, ec);
}

// Every path below the folder, relative to it, "/"-separated: each folder before its contents,
// names in sorted order so that packages come out the same every time.
void listBelow(const std::string& root, const std::string& sub, int depth, std::vector<std::string>& out,
               Failures& failures) {
    std::string dir = sub.empty() ? root : kx::pathJoin(root, sub);
    std::error_code ec;
    std::vector<std::string> names;
    // The loop stops at the first error. The whole folder then counts as unlistable, and none of
    // its names are kept.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) {
        failures.add(kCannotAddEntry, "Can't list \"" + dir + "\": " + ec.message());
        return;
    }
    // Plain std::string order compares bytes, so "B" sorts before "a".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string child = sub.empty() ? name : sub + "/" + name;
        // The child is pushed before descending into it, which is how each folder comes ahead of
        // its contents.
        out.push_back(child);
        // Past kMaxDepth levels a folder is still listed, but its contents are skipped and no
        // failure is recorded.
        if (depth < kMaxDepth && isRealFolder(kx::pathJoin(root, child)))
            listBelow(root, child, depth + 1, out, failures);
    }
}

// Where a part stands in the package: the package's relationships ("/_rels/"), the content types,
// the document's properties ("/docProps/"), then the format's parts ("/word/", "/xl/", "/ppt/").
int packageRank(std::string_view partName) {
    // This is the first sort key of finishPackage's entries. "/word/_rels/document.xml.rels" ranks
    // 3; only the package-level "/_rels/" folder ranks 0.
    if (partName.starts_with("/_rels/")) return 0;
    if (partName == "/[Content_Types].xml") return 1;
    if (partName.starts_with("/docProps/")) return 2;
    return 3;
}

// Any error counts as not empty, so a folder that cannot be read gets no folder entry.
bool isEmptyFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_empty(path, ec) && !ec;
}

}  // namespace

bool KXOutputWriter::CreateZipFileAtPath(const std::string& path, const std::vector<std::string>& paths,
                                         KXError* error) {
    // Keeps the parent folder's name, uses the default level, no password and no progress handler.
    return CreateZipFileAtPath(path, paths, true, -1, std::nullopt, false, nullptr, error);
}

bool KXOutputWriter::CreateZipFileAtPath(const std::string& path, const std::vector<std::string>& paths,
                                         bool keepParentDirectory, int compressionLevel,
                                         const std::optional<std::string>& password, bool AES,
                                         const ProgressHandler& progressHandler, KXError* error) {
    Failures failures;
    kx::ZipArchive archive(path);
    if (!archive.open()) {
        // When the archive cannot be opened, that is the only reason reported; no item is tried.
        failures.add(kCannotCreate, archive.lastError());
    } else {
        // Compared with each file below a zipped folder, so an archive written inside one of those
        // folders is not added to itself.
        const std::string archivePath = kx::canonicalPath(path);
        const auto itemCount = static_cast<std::uint64_t>(paths.size());
        std::uint64_t itemsDone = 0;
        auto addFile = [&](const std::string& file, const std::string& entryName) {
            if (!archive.writeFileAtPath(file, entryName, compressionLevel, password, AES))
                failures.add(kCannotAddEntry, archive.lastError());
        };

        for (const std::string& rawItem : paths) {
            const std::string item = withoutTrailingSlashes(rawItem);
            // A non-folder item goes in at the top under its own file name, whatever
            // keepParentDirectory says.
            if (!kx::isDirectory(item)) {
                addFile(item, kx::pathFileName(item));
            } else {
                std::vector<std::string> subpaths;
                // A listing failure is recorded, but whatever was listed before it is still
                // zipped. The run then fails anyway, so the archive is discarded.
                listBelow(item, "", 0, subpaths, failures);
                // The empty subpath stands for the folder item itself: full becomes item and the
                // entry name becomes the folder's name. Without keepParentDirectory, an empty
                // folder item adds nothing.
                if (keepParentDirectory && subpaths.empty()) subpaths.push_back("");
                const std::string folderName = kx::pathFileName(item);
                const auto subpathCount = static_cast<std::uint64_t>(subpaths.size());
                std::uint64_t subpathsDone = 0;
                for (const std::string& sub : subpaths) {
                    const std::string full = sub.empty() ? item : kx::pathJoin(item, sub);
                    if (kx::canonicalPath(full) != archivePath) {
                        // For the item "/tmp/pkg" and the subpath "word/document.xml", the entry
                        // is "pkg/word/document.xml" with keepParentDirectory and
                        // "word/document.xml" without it.
                        std::string entryName =
                            keepParentDirectory ? (sub.empty() ? folderName : folderName + "/" + sub) : sub;
                        if (kx::isDirectory(full)) {
                            // A folder with contents gets no entry: its files carry its name.
                            if (isEmptyFolder(full) && !archive.writeFolderAtPath(full, entryName))
                                failures.add(kCannotAddEntry, archive.lastError());
                        } else {
                            addFile(full, entryName);
                        }
                    }
                    ++subpathsDone;
                    // Inside a folder the totals combine its subpaths with the item count. With 2
                    // items and a first folder of 10 subpaths, the third subpath reports (3, 12),
                    // and the item's end then reports (1, 2).
                    if (progressHandler) progressHandler(subpathsDone + itemsDone, subpathCount + itemCount);
                }
            }
            ++itemsDone;
            if (progressHandler) progressHandler(itemsDone, itemCount);
        }

        // A package with a missing part is no package: drop it rather than leave it behind.
        if (!failures.empty())
            archive.discard();
        else if (!archive.close())
            failures.add(kCannotWrite, archive.lastError());
    }

    return failures.report(path, error);
}

// --- A package built part by part -----------------------------------------------------------------

KXOutputWriter::~KXOutputWriter() { removeWorkFolder(); }

// The owned parent holds the work folder, so it is removed after it. Clearing both fields makes a
// second call, for example from the destructor after finishPackage, do nothing.
void KXOutputWriter::removeWorkFolder() {
    if (!savedWorkFolder_.empty()) kx::removeAll(savedWorkFolder_);
    if (!ownedParentFolder_.empty()) kx::removeAll(ownedParentFolder_);
    savedWorkFolder_.clear();
    ownedParentFolder_.clear();
}

bool KXOutputWriter::initWorkFolder(const std::string& destinationPath, const std::optional<std::string>& parentFolder) {
    // Reusing a writer for another package first drops the previous work folder.
    removeWorkFolder();
    savedFilePath_ = destinationPath;
    std::string parent = parentFolder ? *parentFolder : KXPDFPathUtilities::tempFolder();
    // Only a parent this writer picked itself is recorded as owned and removed with the work
    // folder; a parent the caller gives is left alone.
    if (!parentFolder) ownedParentFolder_ = parent;
    std::string name = kx::pathFileName(withoutTrailingSlashes(destinationPath));
    // "/out/report.pptx/" gives "report.pptx". A destination that leaves no usable name, such as
    // "/" or ".", gives "package".
    if (name.empty() || name == "/" || name == "." || name == "..") name = "package";
    std::string folder = KXPDFPathUtilities::getNewPathby(kx::pathJoin(parent, name));
    // On failure the owned parent is removed too. The work folder stays empty, so every part call
    // fails until an initWorkFolder succeeds.
    if (!KXPDFPathUtilities::createFolderIfNeed(folder)) {
        removeWorkFolder();
        return false;
    }
    savedWorkFolder_ = folder;
    return true;
}

std::string KXOutputWriter::pathForPart(std::string_view partName) const {
    std::optional<std::string> name = KXPartRegistry::normalisedPartName(partName);
    // The normalised name is appended as it stands. Its leading "/" is also the one finishPackage
    // strips for entry names, so "/word/document.xml" maps to "<work folder>/word/document.xml".
    if (!name || savedWorkFolder_.empty()) return {};
    return savedWorkFolder_ + *name;
}

namespace {

// The folders of the file, made; false when that fails, with the system's error number of the
// step that failed in `error`.
bool makeFoldersFor(const std::string& file, int* error = nullptr) {
    if (kx::createDirectories(kx::pathDirectory(file))) return true;
    // errno is read as the failed createDirectories left it, before any other call can change it.
    if (error) *error = errno;
    return false;
}

}  // namespace

void KXOutputWriter::noteFailure(const std::string& reason, bool inWorkFolder) {
    // Only the first failure is kept here. Later ones still reach finishPackage through
    // partFailures_.
    if (!firstFailure_.empty()) return;
    firstFailure_ = reason;
    failedInWorkFolder_ = inWorkFolder;
}

void KXOutputWriter::partFailed(std::string reason) {
    noteFailure(reason, true);
    partFailures_.push_back(std::move(reason));
}

namespace {

// "Can't write "<file>": <why>", the system's error number told in words (the part's name when it
// has no file).
std::string failedFile(const char* what, const std::string& file, std::string_view partName, int error) {
    // With "create", an empty file and error 0, the reason is just "Can't create \"<part name>\"",
    // with no ": why" suffix.
    std::string reason = std::string("Can't ") + what + " \"" + (file.empty() ? std::string(partName) : file) + "\"";
    if (error != 0) reason += ": " + kx::errorText(error);
    return reason;
}

}  // namespace

std::unique_ptr<XMLFileWriter> KXOutputWriter::openXMLPart(std::string_view partName, std::string_view contentType,
                                                           bool inMemory) {
    std::optional<std::string> name = KXPartRegistry::normalisedPartName(partName);
    std::unique_ptr<XMLFileWriter> writer;
    int error = 0;  // the system's, taken at the step that failed
    if (name && !savedWorkFolder_.empty()) {
        // An in-memory writer needs no folders and no file.
        if (inMemory) {
            writer = XMLFileWriter::initInMemory();
        } else {
            const std::string file = pathForPart(*name);
            if (makeFoldersFor(file, &error)) {
                writer = XMLFileWriter::initWithPath(file);
                // A writer that cannot open its file is reported with the errno left by that open.
                if (!writer) error = errno;
            }
        }
    }
    // The part is registered only once a writer exists. When the registry refuses it, the new
    // writer is destroyed on return.
    if (!writer || !parts_.addPart(partName, contentType)) {
        // For an invalid name pathForPart is empty, so the reason names the part instead of a
        // file.
        partFailed(failedFile("create", pathForPart(partName), partName, error));
        return nullptr;
    }
    // A writer that died without endXMLPart may have left its address to this one.
    std::erase_if(openXMLParts_, [&](const OpenXMLPart& p) { return p.writer == writer.get(); });
    // finishPackage prefers a part's bytes in memory over its file. A part written again must
    // therefore lose any earlier in-memory copy, or the stale bytes would be zipped.
    memoryParts_.erase(*name);
    // endXMLPart finds the part by this pairing. A writer that is not here is treated as foreign.
    openXMLParts_.push_back({writer.get(), *name});
    return writer;
}

std::unique_ptr<XMLFileWriter> KXOutputWriter::createXMLPart(std::string_view partName, std::string_view contentType) {
    return openXMLPart(partName, contentType, false);
}

std::unique_ptr<XMLFileWriter> KXOutputWriter::createXMLPartInMemory(std::string_view partName,
                                                                     std::string_view contentType) {
    return openXMLPart(partName, contentType, true);
}

bool KXOutputWriter::endXMLPart(XMLFileWriter& writer) {
    writer.writeEndDocument();
    auto open = std::find_if(openXMLParts_.begin(), openXMLParts_.end(),
                             [&](const OpenXMLPart& p) { return p.writer == &writer; });
    // For a writer that is not open here (never opened, or already ended) nothing is registered or
    // recorded. Only its write state is returned.
    if (open == openXMLParts_.end()) return !writer.hasWriteError();
    std::string partName = std::move(open->partName);
    // Removed before anything else, so ending the same writer twice takes the path above the
    // second time.
    openXMLParts_.erase(open);
    if (!writer.hasWriteError()) {
        // An in-memory part exists for finishPackage only from this point. One that was created
        // but never ended stays registered with no bytes, and is reported as not written.
        if (writer.isInMemory()) memoryParts_[partName] = writer.toString().value_or(std::string());
        return true;
    }
    // Withdrawn from the registry, so it is not reported again as unwritten. The reason kept here
    // still makes finishPackage fail.
    parts_.removePart(partName);
    partFailed(failedFile("write", writer.xmlPath(), partName, writer.writeErrorNumber()));
    return false;
}

bool KXOutputWriter::addPartWithBytes(std::string_view partName, std::string_view contentType, std::string_view bytes) {
    std::optional<std::string> name = KXPartRegistry::normalisedPartName(partName);
    if (!name || savedWorkFolder_.empty() || contentType.empty() || !parts_.addPart(partName, contentType)) return false;
    // Writing the same name again replaces the earlier bytes.
    memoryParts_[*name] = std::string(bytes);
    return true;
}

bool KXOutputWriter::addPartFromFile(std::string_view partName, std::string_view contentType,
                                     const std::string& sourcePath, bool move) {
    std::string file = pathForPart(partName);
    // Needs a valid name, an existing work folder, a content type, a regular source file and the
    // part's folders. Registration comes last, so a failed placement registers nothing.
    if (file.empty() || contentType.empty() || !kx::isRegularFile(sourcePath) || !makeFoldersFor(file)) return false;
    std::error_code ec;
    bool placed = false;
    if (move) {
        fs::rename(sourcePath, file, ec);
        placed = !ec;
    } else {
        // A second name for the same file costs no copy; the file is only read from here on.
        fs::create_hard_link(sourcePath, file, ec);
        placed = !ec;
    }
    if (!placed) {  // a copy, also when a move crosses file systems
        ec.clear();
        // A file already at the part's path is replaced.
        fs::copy_file(sourcePath, file, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            // A partial copy is removed, so no stray file is left at the part's path.
            kx::removeFile(file);
            return false;
        }
        // A move that fell back to a copy is completed by deleting the source.
        if (move) kx::removeFile(sourcePath);
    }
    return parts_.addPart(partName, contentType);
}

bool KXOutputWriter::addMediaPart(std::string_view partName, const std::string& sourcePath, bool move) {
    std::optional<std::string> name = KXPartRegistry::normalisedPartName(partName);
    if (!name) return false;
    // The type comes from the normalised name's extension, and that name is passed on to
    // addPartFromFile.
    std::optional<std::string_view> type = KXPartRegistry::mediaContentType(kx::pathExtension(*name));
    return type && addPartFromFile(*name, *type, sourcePath, move);
}

bool KXOutputWriter::finishPackage(KXError* error) {
    Failures failures;
    // Without a work folder nothing else is checked. The error names savedFilePath_, which may be
    // empty if initWorkFolder never ran.
    if (savedWorkFolder_.empty()) {
        failures.add(kCannotCreate, "There is no work folder.");
        noteFailure("There is no work folder.", true);
        return failures.report(savedFilePath_, error);
    }
    // Every part failure recorded earlier makes the package fail, under kCannotWrite.
    for (const std::string& reason : partFailures_) failures.add(kCannotWrite, reason);
    // A cancel ends the package at the next part, wherever it is: a package of 100,000 slides or
    // sheets takes minutes to put together, and what is done of it is thrown away.
    const auto cancelled = [&] {
        if (!kx::Cancel::requested()) return false;
        // A repeat of the cancel reason is recorded only once.
        if (failures.empty() || failures.reasons.back() != kCancelled) {
            failures.add(kCannotWrite, kCancelled);
            noteFailure(kCancelled, false);
        }
        return true;
    };
    for (const KXPartRegistry::Part& part : parts_.parts()) {
        if (cancelled()) break;
        // Every registered part must have bytes in memory or a regular file at its path.
        if (!memoryParts_.count(part.partName) && !kx::isRegularFile(pathForPart(part.partName))) {
            failures.add(kInconsistentPackage, "The part " + part.partName + " was not written.");
            noteFailure("The part " + part.partName + " was not written.", true);
        }
    }
    // Each registry problem becomes a sentence, for example "A " + problem + ".".
    for (const std::string& problem : parts_.problems()) failures.add(kInconsistentPackage, "A " + problem + ".");

    // The entries: the package's relationships, the content types, the document's properties, then
    // the format's own parts; within each, by name.
    std::vector<std::string> entries;
    // The content types and relationships parts are made only when nothing has failed so far.
    if (failures.empty()) {
        auto writePart = [&](const std::string& partName, const std::function<void(XMLFileWriter&)>& body) {
            std::unique_ptr<XMLFileWriter> writer = XMLFileWriter::initInMemory();
            body(*writer);
            writer->closeFile();
            memoryParts_[partName] = writer->toString().value_or(std::string());
        };
        writePart("/[Content_Types].xml", [&](XMLFileWriter& w) { parts_.writeContentTypes(w); });
        // The registered parts come first; relationships parts and the content types part exist
        // only as in-memory bytes under their names.
        for (const KXPartRegistry::Part& part : parts_.parts()) entries.push_back(part.partName);
        for (const std::string& source : parts_.relationshipSources()) {
            if (cancelled()) break;
            std::string relsPart = KXPartRegistry::relationshipsPartName(source);
            writePart(relsPart, [&](XMLFileWriter& w) { parts_.writeRelationships(source, w); });
            entries.push_back(relsPart);
        }
        entries.push_back("/[Content_Types].xml");
        // For example: "/_rels/.rels", "/[Content_Types].xml", "/docProps/app.xml", then
        // "/ppt/presentation.xml".
        std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
            const int ra = packageRank(a), rb = packageRank(b);
            return ra != rb ? ra < rb : a < b;
        });
    }

    if (failures.empty() && !cancelled()) {
        // A small package is put together in memory and written in one go; a large one (pages of
        // pictures) goes through a temporary file, so that memory does not grow with it.
        std::uintmax_t packageBytes = 0;
        // A file whose size cannot be read counts as kMemoryPackageBytes, so its package goes
        // through a file. Parts of 3 MB and 4 MB (7 MB) stay in memory.
        for (const std::string& entry : entries) {
            auto inMemory = memoryParts_.find(entry);
            packageBytes += inMemory != memoryParts_.end() ? inMemory->second.size()
                                                           : kx::fileSize(pathForPart(entry)).value_or(kMemoryPackageBytes);
        }
        kx::ZipArchive archive(savedFilePath_);
        if (!archive.open(packageBytes < kMemoryPackageBytes)) {
            failures.add(kCannotCreate, archive.lastError());
            noteFailure(archive.lastError(), false);
        } else {
            for (const std::string& entry : entries) {
                if (cancelled()) break;
                auto inMemory = memoryParts_.find(entry);
                // substr(1) drops the leading "/", so "/word/document.xml" becomes the entry
                // "word/document.xml".
                const bool added = inMemory != memoryParts_.end()
                                       ? archive.writeBytes(inMemory->second, entry.substr(1), compressionLevel_)
                                       : archive.writeFileAtPath(pathForPart(entry), entry.substr(1), compressionLevel_);
                if (!added) {
                    failures.add(kCannotAddEntry, archive.lastError());
                    noteFailure(archive.lastError(), false);
                }
            }
            // Any failure, including a cancel, discards the archive, so nothing is left at the
            // destination.
            if (!failures.empty()) {
                archive.discard();
            } else if (!archive.close()) {
                failures.add(kCannotWrite, archive.lastError());
                noteFailure(archive.lastError(), false);
            }
        }
    }
    // The work folder goes whatever the outcome; the in-memory parts are dropped with it.
    removeWorkFolder();
    memoryParts_.clear();
    return failures.report(savedFilePath_, error);
}

std::string KXOutputWriter::W3CDTFDate(std::time_t time) {
    std::tm utc{};
    // When gmtime_r fails, the result is the epoch date.
    if (!gmtime_r(&time, &utc)) return "1970-01-01T00:00:00Z";
    // tm_year counts from 1900 and tm_mon from 0, so the time 86400 gives "1970-01-02T00:00:00Z".
    return kx::format("%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                      utc.tm_min, utc.tm_sec);
}
