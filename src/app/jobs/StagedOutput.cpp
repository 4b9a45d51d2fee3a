#include "app/jobs/StagedOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "app/jobs/KXCUtilities.h"
#include "engine/KXImagePDFExporter.h"
#include "platform/FileSystem.h"
#include "util/KXPDFPathUtilities.h"

namespace kx {

namespace {

// Hidden, and named after the program and the process that made it: ".KXDocuvane-<pid>-XXXXXX".
constexpr std::string_view kStagingPrefix = ".KXDocuvane-";
// The mark written first into each of these folders, as a file named as the folder itself: only a
// folder holding it is ever removed by a later run.
constexpr std::string_view kMarkText = "A work folder of KXDocuvane, removed by a later run once its process is gone.\n";

std::string folderOf(const std::string& path) {
    std::string folder = pathDirectory(path);
    return folder.empty() ? "." : folder;
}

// The path without the slashes that may end it ("out/" is the folder out).
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder opened to hold a lock on it (-1 when it cannot be opened, or is a symbolic link).
int openFolder(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW); }

std::string stagingPrefix() { return std::string(kStagingPrefix) + std::to_string(::getpid()) + "-"; }

bool writeMark(const std::string& folder, std::string* whyNot) {
    const std::string path = pathJoin(folder, pathFileName(folder));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::write(fd, kMarkText.data(), kMarkText.size()) == static_cast<ssize_t>(kMarkText.size());
    const int error = errno;
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (!written && whyNot) *whyNot = errorText(error != 0 ? error : EIO);
    return written;
}

// A fresh hidden folder in `parent`, named after this process, marked as this program's and locked
// while `lock` stays open. Its name is never `outputName`, which the output takes inside it beside
// the mark.
std::optional<std::string> createStagingFolder(const std::string& parent, const std::string& outputName, int* lock,
                                               std::string* whyNot) {
    for (;;) {
        auto folder = createUniqueFolder(parent, stagingPrefix(), whyNot);
        if (!folder) return std::nullopt;
        if (pathFileName(*folder) == outputName) {
            removeAll(*folder);
            continue;
        }
        if (!writeMark(*folder, whyNot)) {
            removeAll(*folder);
            return std::nullopt;
        }
        // A file system without locks leaves the process id alone to tell that the folder is in use.
        *lock = openFolder(*folder);
        if (*lock >= 0) ::flock(*lock, LOCK_EX | LOCK_NB);
        return folder;
    }
}

// The process id in the exact name a work folder is given: the prefix, the id in decimal without
// a leading zero, "-" and the six letters or digits that make the name unique. 0 for any other
// name, so that a name merely like it (".KXDocuvane-0099996-abcdef", a number past any process id)
// never stands for a process.
pid_t ownerOf(std::string_view name) {
    if (name.substr(0, kStagingPrefix.size()) != kStagingPrefix) return 0;
    name.remove_prefix(kStagingPrefix.size());
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || name[0] == '0') return 0;
    const std::string_view digits = name.substr(0, dash), unique = name.substr(dash + 1);
    long long pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
        if (pid > std::numeric_limits<pid_t>::max()) return 0;
    }
    if (unique.size() != 6) return 0;
    for (char c : unique)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return 0;
    return static_cast<pid_t>(pid);
}

// The folder opened as `fd` is one this program made: a folder of this user holding the mark under
// the folder's own name, a regular file of this user saying what the mark says.
bool isMarkedWorkFolder(int fd, const std::string& name) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    const int mark = ::openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (mark < 0) return false;
    std::string text(kMarkText.size() + 1, '\0');
    const bool ours = ::fstat(mark, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                      ::read(mark, text.data(), text.size()) == static_cast<ssize_t>(kMarkText.size()) &&
                      text.compare(0, kMarkText.size(), kMarkText) == 0;
    ::close(mark);
    return ours;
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
        if (isMarkedWorkFolder(lock, name) && ::flock(lock, LOCK_EX | LOCK_NB) == 0) removeAll(path);
        ::close(lock);
    }
}

bool StagedOutput::prepare(const std::string& destination, Kind kind, std::string* whyNot, Placing placing) {
    destination_ = withoutTrailingSlashes(destination);
    kind_ = kind;
    placing_ = placing;
    done_ = false;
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
    auto staging = createStagingFolder(stagingParent, name, &stagingLock_, whyNot);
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
    if (!stagingFolder_.empty()) removeAll(stagingFolder_);
    stagingFolder_.clear();
    if (stagingLock_ >= 0) ::close(stagingLock_);
    stagingLock_ = -1;
}

}  // namespace kx
