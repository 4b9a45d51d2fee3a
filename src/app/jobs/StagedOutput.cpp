#include "app/jobs/StagedOutput.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "app/jobs/KXCUtilities.h"
#include "engine/KXImagePDFExporter.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/WorkFolders.h"
#include "util/KXPDFPathUtilities.h"

namespace kx {

namespace {

std::string folderOf(const std::string& path) {
    std::string folder = pathDirectory(path);
    return folder.empty() ? "." : folder;
}

// The path without the slashes that may end it ("out/" is the folder out).
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

StagedOutput::Kind StagedOutput::kindForOutputType(const std::string& type) {
    if (KXImagePDFExporter::supportType(type)) return Kind::Folder;
    return type == "csv" ? Kind::WholeFolder : Kind::File;
}

StagedOutput::~StagedOutput() {
    if (!done_) discard();
}

void StagedOutput::removeStaleStagingFolders(const std::string& folder) {
    removeStaleWorkFolders(folder, kStagingFolderPrefix);
}

std::string StagedOutput::unusablePath(const std::string& destination) {
    if (destination.empty()) return "the path is empty";
    const std::string name = pathFileName(withoutTrailingSlashes(destination));
    if (name.size() > kMostNameBytes)
        return format("its name is %zu bytes long; a file name has at most %zu", name.size(), kMostNameBytes);
    return {};
}

bool StagedOutput::prepare(const std::string& destination, Kind kind, std::string* whyNot, Placing placing) {
    destination_ = withoutTrailingSlashes(destination);
    kind_ = kind;
    placing_ = placing;
    done_ = false;
    if (std::string unusable = unusablePath(destination); !unusable.empty()) {
        if (whyNot) *whyNot = std::move(unusable);
        done_ = true;
        return false;
    }
    const std::string parent = folderOf(destination_);
    removeStaleStagingFolders(parent);
    const FileKind existing = fileKind(destination_);
    std::string stagingParent = parent;
    if (placing == Placing::Replacing) {
        if (isFolder(kind) && existing == FileKind::Folder) {
            // Written aside inside the folder, whose files join it at the end; a folder that takes
            // no file fails here, not after the conversion.
            removeStaleStagingFolders(destination_);
            stagingParent = destination_;
        } else {
            // A folder output never takes the place of a file, nor a file that of a folder.
            const bool fileInTheWay = isFolder(kind) && existing == FileKind::RegularFile;
            const bool folderInTheWay = existing == FileKind::Folder;
            if (existing == FileKind::Other || fileInTheWay || folderInTheWay) {
                if (whyNot)
                    *whyNot = fileInTheWay     ? "a file is in the way"
                              : folderInTheWay ? "a folder is in the way"
                                               : "not a regular file";
                return false;
            }
        }
    }
    std::string name = pathFileName(destination_);
    if (name.empty() || name == "." || name == "..") name = "output";
    // Its name is never the output's, which the output takes inside it beside the mark.
    auto staging = createWorkFolder(stagingParent, kStagingFolderPrefix, &stagingLock_, whyNot, name);
    if (!staging) return false;
    stagingFolder_ = *staging;
    writePath_ = pathJoin(stagingFolder_, name);
    // Page images go into a folder made for them.
    if (kind == Kind::Folder && !createDirectories(writePath_)) {
        if (whyNot) *whyNot = "the folder cannot be made";
        discard();
        return false;
    }
    return true;
}

bool StagedOutput::commit(std::string* whyNot) {
    const FileKind written = fileKind(writePath_);
    if (stagingFolder_.empty() || written == FileKind::None) {
        if (whyNot) *whyNot = "nothing was written";
        discard();
        return false;
    }
    // What came into the output from the conversion's temporary root (its owner's alone there) takes
    // the permissions its user's umask gives a new file, as the rest of the output has.
    giveUserPermissions(writePath_);
    bool placed = false;
    if (placing_ == Placing::FreeName) {
        std::string reason;
        if (auto path = KXCUtilities::moveToNewPathBy(writePath_, destination_, &reason)) {
            destination_ = *path;
            placed = true;
        } else if (whyNot) {
            *whyNot = reason.empty() ? "every name is taken" : reason;
        }
    } else if (written == FileKind::Folder) {
        placed = placeFolder(whyNot);
    } else {
        placed = moveReplacing(writePath_, destination_, whyNot);
    }
    discard();
    return placed;
}

bool StagedOutput::placeFolder(std::string* whyNot) {
    // Where nothing stands, the folder goes whole, in one step that cannot replace a folder another
    // run puts there meanwhile.
    if (fileKind(destination_) == FileKind::None) {
        errno = 0;
        switch (moveWithoutReplacing(writePath_, destination_)) {
            case NewFileResult::Created: return true;
            case NewFileResult::Exists: break;
            case NewFileResult::Failed:
                if (whyNot) *whyNot = errorText(errno != 0 ? errno : EINVAL);
                return false;
        }
    }
    if (fileKind(destination_) != FileKind::Folder) {
        // A file put at the destination while the folder was written stays where it is.
        if (whyNot) *whyNot = "a file is in the way";
        return false;
    }
    // Into the folder standing there, file by file, each at the first free one of its names: page
    // images as the page-image exporter numbers them (IMG_000012.png), tables as the window numbers
    // its outputs ("Table 1 2.csv", which no page's own table is called).
    std::vector<std::string> placed;
    for (const std::string& name : listDirectory(writePath_)) {
        const std::string from = pathJoin(writePath_, name), to = pathJoin(destination_, name);
        std::string reason;
        const std::optional<std::string> path = kind_ == Kind::Folder
                                                    ? KXPDFPathUtilities::moveToNewPathBy(from, to, &reason)
                                                    : KXCUtilities::moveToNewPathBy(from, to, &reason);
        if (!path) {
            // A run that fails leaves nothing of its own: the files it put there go again.
            for (const std::string& file : placed) removeFile(file);
            if (whyNot) *whyNot = reason.empty() ? "every name is taken" : reason;
            return false;
        }
        placed.push_back(*path);
    }
    return true;
}

void StagedOutput::discard() {
    done_ = true;
    removeWorkFolder(stagingFolder_, stagingLock_);
    stagingFolder_.clear();
    stagingLock_ = -1;
}

}  // namespace kx
