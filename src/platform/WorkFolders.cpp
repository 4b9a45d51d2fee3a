#include "platform/WorkFolders.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/FileSystem.h"

namespace kx {

namespace {

// The mark written first into each work folder, as a file named as the folder itself: only a
// folder holding it is ever removed by a later run.
constexpr std::string_view kMarkText = "A work folder of KXDocuvane, removed by a later run once its process is gone.\n";

// The folder opened to hold a lock on it (-1 when it cannot be opened, or is a symbolic link).
int openFolder(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW); }

bool writeMark(const std::string& folder, std::string* whyNot) {
    const std::string path = pathJoin(folder, pathFileName(folder));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::write(fd, kMarkText.data(), kMarkText.size()) == static_cast<ssize_t>(kMarkText.size());
    const int error = errno;
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (!written && whyNot) *whyNot = errorText(error != 0 ? error : EIO);
    return written;
}

// The process id in the exact name a work folder is given: the prefix, the id in decimal without
// a leading zero, "-" and the six letters or digits that make the name unique. 0 for any other
// name, so that a name merely like it ("<prefix>0099996-abcdef", a number past any process id)
// never stands for a process.
pid_t ownerOf(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return 0;
    name.remove_prefix(prefix.size());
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

std::optional<std::string> createWorkFolder(const std::string& parent, std::string_view prefix, int* lock,
                                            std::string* whyNot, const std::string& avoid) {
    *lock = -1;
    const std::string named = std::string(prefix) + std::to_string(::getpid()) + "-";
    for (;;) {
        auto folder = createUniqueFolder(parent, named, whyNot);
        if (!folder) return std::nullopt;
        if (!avoid.empty() && pathFileName(*folder) == avoid) {
            removeAll(*folder);
            continue;
        }
        if (!writeMark(*folder, whyNot)) {
            removeAll(*folder);
            return std::nullopt;
        }
        *lock = openFolder(*folder);
        if (*lock >= 0) ::flock(*lock, LOCK_EX | LOCK_NB);
        return folder;
    }
}

void removeStaleWorkFolders(const std::string& folder, std::string_view prefix) {
    for (const std::string& name : listDirectory(folder)) {
        const pid_t owner = ownerOf(name, prefix);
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

void removeWorkFolder(const std::string& path, int lock) {
    if (!path.empty()) removeAll(path);
    if (lock >= 0) ::close(lock);
}

}  // namespace kx
