#include "app/jobs/StagedOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "app/jobs/KXCUtilities.h"
#include "engine/KXImagePDFExporter.h"
#include "platform/FileSystem.h"

namespace kx {

namespace {

// Hidden, and named after the program and the process that made it: ".KXDocuvane-<pid>-XXXXXX".
constexpr std::string_view kStagingPrefix = ".KXDocuvane-";

std::string folderOf(const std::string& path) {
    std::string folder = pathDirectory(path);
    return folder.empty() ? "." : folder;
}

// The folder opened to hold a lock on it (-1 when it cannot be opened).
int openFolder(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW); }

std::string stagingPrefix() { return std::string(kStagingPrefix) + std::to_string(::getpid()) + "-"; }

// A fresh hidden folder in `parent`, named after this process and locked while `lock` stays open.
std::optional<std::string> createStagingFolder(const std::string& parent, int* lock, std::string* whyNot) {
    auto folder = createUniqueFolder(parent, stagingPrefix(), whyNot);
    if (!folder) return std::nullopt;
    // A file system without locks leaves the process id alone to tell that the folder is in use.
    *lock = openFolder(*folder);
    if (*lock >= 0) ::flock(*lock, LOCK_EX | LOCK_NB);
    return folder;
}

// The process id in a staging folder's name; 0 for any other name.
pid_t ownerOf(std::string_view name) {
    if (name.substr(0, kStagingPrefix.size()) != kStagingPrefix) return 0;
    name.remove_prefix(kStagingPrefix.size());
    long pid = 0;
    size_t i = 0;
    for (; i < name.size() && i < 10 && name[i] >= '0' && name[i] <= '9'; ++i) pid = pid * 10 + (name[i] - '0');
    if (i == 0 || i >= name.size() || name[i] != '-') return 0;
    return static_cast<pid_t>(pid);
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
    for (const std::string& name : listDirectory(folder)) {
        const pid_t owner = ownerOf(name);
        if (owner <= 0 || owner == ::getpid()) continue;
        // A process that runs (or one this process may not signal) may be writing in it.
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        const std::string path = pathJoin(folder, name);
        // Nor is a folder removed that a process elsewhere holds (one of another machine sharing the
        // folder, or of another process namespace), nor one whose lock cannot be asked for.
        const int lock = openFolder(path);
        if (lock < 0) continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) removeAll(path);
        ::close(lock);
    }
}

bool StagedOutput::prepare(const std::string& destination, Kind kind, std::string* whyNot, Placing placing) {
    destination_ = destination;
    placing_ = placing;
    done_ = false;
    const std::string parent = folderOf(destination);
    removeStaleStagingFolders(parent);
    const FileKind existing = fileKind(destination);
    if (placing == Placing::Replacing) {
        if (kind == Kind::Folder && existing == FileKind::Folder) {
            removeStaleStagingFolders(destination);
            // Written in place; a folder that takes no file fails here, not page by page.
            auto probe = createUniqueFolder(destination, stagingPrefix(), whyNot);
            if (!probe) return false;
            removeAll(*probe);
            writePath_ = destination;
            return true;
        }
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
    auto staging = createStagingFolder(parent, &stagingLock_, whyNot);
    if (!staging) return false;
    stagingFolder_ = *staging;
    writePath_ = pathJoin(stagingFolder_, pathFileName(destination));
    // Page images go into a folder made for them.
    if (kind == Kind::Folder && !createDirectories(writePath_)) {
        if (whyNot) *whyNot = "the folder cannot be made";
        discard();
        return false;
    }
    return true;
}

bool StagedOutput::commit(std::string* whyNot) {
    if (stagingFolder_.empty()) {
        done_ = true;
        return true;
    }
    const FileKind written = fileKind(writePath_);
    if (written == FileKind::None) {
        if (whyNot) *whyNot = "nothing was written";
        discard();
        return false;
    }
    bool placed = false;
    if (placing_ == Placing::FreeName) {
        std::string reason;
        if (auto path = KXCUtilities::moveToNewPathBy(writePath_, destination_, &reason)) {
            destination_ = *path;
            placed = true;
        } else if (whyNot) {
            *whyNot = reason.empty() ? "every name is taken" : reason;
        }
    } else if (written == FileKind::Folder && fileKind(destination_) == FileKind::RegularFile) {
        // A file put at the destination while the folder was written stays where it is.
        if (whyNot) *whyNot = "a file is in the way";
    } else {
        // A folder goes only where nothing, or an empty folder, stands.
        placed = moveReplacing(writePath_, destination_, whyNot);
    }
    discard();
    return placed;
}

void StagedOutput::discard() {
    done_ = true;
    if (!stagingFolder_.empty()) removeAll(stagingFolder_);
    stagingFolder_.clear();
    if (stagingLock_ >= 0) ::close(stagingLock_);
    stagingLock_ = -1;
}

}  // namespace kx
