#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>

#include "platform/WorkFolders.h"

namespace fs = std::filesystem;

namespace kx {

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(fs::symlink_status(path, ec)) && !ec;
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool createDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    if (!isInTemporaryRoot(path)) {
        fs::create_directories(path, ec);
        if (ec) errno = ec.value();
        return !ec && fs::is_directory(path, ec);
    }
    // In a temporary root, each folder is made its owner's alone, the missing parents first.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string parent = pathDirectory(folder);
    if (!parent.empty() && parent != folder && !createDirectories(parent)) return false;
    if (::mkdir(folder.c_str(), newFileMode(folder, true)) == 0) return true;
    return errno == EEXIST && fs::is_directory(folder, ec);
}

namespace {

// Removes `name` in the folder `parent` (a descriptor), with everything under it; links are removed,
// never followed. What is gone already counts as removed: another thread may be removing the same
// folder (a cancelled conversion and the cancel that gave up waiting for it), and each then goes on
// with what is left instead of stopping at the first file the other took.
void removeEntry(int parent, const char* name, bool knownFolder) {
    if (!knownFolder && ::unlinkat(parent, name, 0) == 0) return;
    if (!knownFolder && errno != EISDIR && errno != EPERM) return;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (DIR* folder = ::fdopendir(fd)) {
        while (const dirent* entry = ::readdir(folder)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            removeEntry(fd, entry->d_name, entry->d_type == DT_DIR);
        }
        ::closedir(folder);  // closes fd
    } else {
        ::close(fd);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

bool removeAll(const std::string& path) {
    if (path.empty()) return false;
    removeEntry(AT_FDCWD, path.c_str(), false);
    std::error_code ec;
    return !fs::exists(fs::symlink_status(path, ec));
}

bool removeFile(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

bool moveItem(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (from.empty() || to.empty() || !fs::exists(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec)))
        return false;
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) return false;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec) {
        removeAll(to);
        return false;
    }
    removeAll(from);
    return true;
}

FileKind fileKind(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileKind::None;
    if (S_ISREG(st.st_mode)) return FileKind::RegularFile;
    if (S_ISDIR(st.st_mode)) return FileKind::Folder;
    return FileKind::Other;
}

std::string errorText(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return "no such file";
        case EACCES:
        case EPERM: return "permission denied";
        case EROFS: return "read-only file system";
        case ENOSPC: return "no space left on device";
        default: break;
    }
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::optional<std::string> createUniqueFolder(const std::string& parent, const std::string& prefix, std::string* whyNot) {
    std::string pattern = pathJoin(parent.empty() ? "." : parent, prefix + "XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        if (whyNot) *whyNot = errorText(errno);
        return std::nullopt;
    }
    return pattern;
}

bool moveReplacing(const std::string& from, const std::string& to, std::string* whyNot) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (whyNot) *whyNot = errorText(errno);
    return false;
}

NewFileResult createNewFile(const std::string& path) {
    if (path.empty()) return NewFileResult::Failed;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return errno == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
    ::close(fd);
    return NewFileResult::Created;
}

NewFileResult createNewFolder(const std::string& path) {
    if (path.empty()) return NewFileResult::Failed;
    if (::mkdir(path.c_str(), 0777) != 0) return errno == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
    return NewFileResult::Created;
}

namespace {

// The first of the numbered candidates `claim` takes (1 to `last`): a name that is taken moves on
// to the next number, a failure ends the search with its reason.
std::optional<std::string> claimFirstFree(const std::function<std::string(long)>& candidate, long last,
                                          std::string* whyNot,
                                          const std::function<NewFileResult(const std::string&)>& claim) {
    if (whyNot) whyNot->clear();
    for (long number = 1; number <= last; ++number) {
        std::string path = candidate(number);
        errno = 0;
        switch (claim(path)) {
            case NewFileResult::Created: return path;
            case NewFileResult::Exists: continue;
            case NewFileResult::Failed:
                if (whyNot) *whyNot = errorText(errno != 0 ? errno : EINVAL);
                return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> reserveFreePath(const std::function<std::string(long)>& candidate, long last, bool folder,
                                           std::string* whyNot) {
    return claimFirstFree(candidate, last, whyNot, [folder](const std::string& path) {
        return folder ? createNewFolder(path) : createNewFile(path);
    });
}

NewFileResult moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return NewFileResult::Created;
    if (errno == EEXIST) return NewFileResult::Exists;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return NewFileResult::Failed;
    // A file system that cannot rename without replacing: a file takes its new name as a second
    // link, which fails on a name that is taken. Where files take no second name, and for a
    // folder, the name is claimed by an empty file (folder) that the rename replaces at once.
    const bool folder = isDirectory(from);
    if (!folder) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return NewFileResult::Created;
        }
        if (errno == EEXIST) return NewFileResult::Exists;
    }
    switch (folder ? createNewFolder(to) : createNewFile(to)) {
        case NewFileResult::Created: break;
        case NewFileResult::Exists: return NewFileResult::Exists;
        case NewFileResult::Failed: return NewFileResult::Failed;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return NewFileResult::Created;
    const int error = errno;
    if (folder)
        ::rmdir(to.c_str());
    else
        ::unlink(to.c_str());
    errno = error;
    return NewFileResult::Failed;
}

std::optional<std::string> moveToFreePath(const std::string& from, const std::function<std::string(long)>& candidate,
                                          long last, std::string* whyNot) {
    return claimFirstFree(candidate, last, whyNot,
                          [&from](const std::string& path) { return moveWithoutReplacing(from, path); });
}

std::string canonicalPath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return fs::absolute(path).lexically_normal().string();
    return p.string();
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

std::optional<std::string> readFile(const std::string& path) {
    // In blocks, not character by character: resource tables of a few hundred kilobytes are read
    // at the start of conversions.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string data;
    char block[1 << 16];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) data.append(block, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return data;
}

bool writeFile(const std::string& path, std::string_view data) {
    std::FILE* file = openFileForWriting(path);
    if (!file) return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && written;
}

std::FILE* openFileForWriting(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, newFileMode(path, false));
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::optional<std::uintmax_t> fileSize(const std::string& path) {
    std::error_code ec;
    auto n = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return n;
}

std::vector<std::string> listDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string homeDirectory() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    return systemTempDirectory();
}

std::string systemTempDirectory() {
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return ec ? std::string("/tmp") : p.string();
}

std::string executableDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::string pathDirectory(const std::string& path) { return fs::path(path).parent_path().string(); }
std::string pathFileName(const std::string& path) { return fs::path(path).filename().string(); }

std::string pathExtension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

std::string pathWithoutExtension(const std::string& path) {
    fs::path p(path);
    if (!p.has_extension()) return path;
    return (p.parent_path() / p.stem()).string();
}

std::string pathJoin(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    return (fs::path(a) / b).string();
}

std::string newUUIDString() {
    static thread_local std::mt19937_64 rng{std::random_device{}() ^ (static_cast<std::uint64_t>(getpid()) << 32)};
    std::uint64_t hi = rng(), lo = rng();
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // variant 1
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    return buf;
}

namespace {

// The process's umask, read without changing it where the system tells it (a umask set and put
// back would be that of the files other threads make meanwhile).
mode_t processMask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

std::mutex gRootMutex;
std::string gCurrentRoot;
// Every temporary root that exists: the process's own, and those of the conversions that run.
std::vector<std::string> gRoots;

bool isUnder(const std::string& path, const std::string& folder) {
    return !folder.empty() && path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

bool isInTemporaryRoot(const std::string& path) {
    std::lock_guard lock(gRootMutex);
    return std::any_of(gRoots.begin(), gRoots.end(), [&](const std::string& root) { return isUnder(path, root); });
}

unsigned newFileMode(const std::string& path, bool folder) {
    const bool owners = isInTemporaryRoot(path);
    return folder ? (owners ? 0700u : 0777u) : (owners ? 0600u : 0666u);
}

namespace {

unsigned permissionsUnder(mode_t mask, bool folder) { return (folder ? 0777u : 0666u) & ~static_cast<unsigned>(mask); }

// giveUserPermissions on a file or a folder's tree, under the umask read once for all of it.
bool givePermissionsUnder(mode_t mask, const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || fs::is_symlink(status)) return !ec;
    const bool folder = fs::is_directory(status);
    bool ok = ::chmod(path.c_str(), permissionsUnder(mask, folder)) == 0;
    if (folder)
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            ok = givePermissionsUnder(mask, it->path().string()) && ok;
    return ok && !ec;
}

}  // namespace

unsigned userPermissions(bool folder) { return permissionsUnder(processMask(), folder); }

bool giveUserPermissions(const std::string& path) { return givePermissionsUnder(processMask(), path); }

namespace {

// A new temporary root: a work folder of the system's temporary directory, made after the folders
// of killed runs there are removed; a plain path (made later, its owner's alone, or not at all)
// when none can be made.
std::string newTemporaryFolder(int* lock) {
    const std::string parent = systemTempDirectory();
    removeStaleWorkFolders(parent, kTemporaryFolderPrefix);
    if (auto folder = createWorkFolder(parent, kTemporaryFolderPrefix, lock)) return *folder;
    return pathJoin(parent, std::string(kTemporaryFolderPrefix) + newUUIDString());
}

// Makes the root where it is missing (a plain path): its owner's alone.
void makeRoot(const std::string& root) {
    if (!isDirectory(root)) ::mkdir(root.c_str(), 0700);
}

void forgetRoot(const std::string& root) {
    std::lock_guard lock(gRootMutex);
    if (auto at = std::find(gRoots.begin(), gRoots.end(), root); at != gRoots.end()) gRoots.erase(at);
}

// The process's own temporary folder, used outside conversions and removed at exit.
struct ProcessTemporaryFolder {
    std::string path;
    int lock = -1;
    ~ProcessTemporaryFolder() {
        removeWorkFolder(path, lock);
        forgetRoot(path);
    }
};

ProcessTemporaryFolder& processFolder() {
    static ProcessTemporaryFolder folder;
    return folder;
}

}  // namespace

std::string temporaryRoot() {
    std::string root;
    {
        std::lock_guard lock(gRootMutex);
        root = gCurrentRoot;
        if (root.empty()) {
            ProcessTemporaryFolder& pf = processFolder();
            if (pf.path.empty()) {
                pf.path = newTemporaryFolder(&pf.lock);
                gRoots.push_back(pf.path);
            }
            root = pf.path;
        }
    }
    makeRoot(root);
    return root;
}

bool removeTemporaryRoots() {
    std::vector<std::string> roots;
    {
        std::lock_guard lock(gRootMutex);
        roots = gRoots;
    }
    bool removed = true;
    for (const std::string& root : roots) {
        // The conversion may still be writing a file into a folder that is being removed (which
        // keeps that folder): a few passes take what it adds meanwhile.
        bool gone = false;
        for (int pass = 0; pass < 3 && !gone; ++pass) gone = removeAll(root);
        removed = removed && gone;
    }
    return removed;
}

ScopedTemporaryRoot::ScopedTemporaryRoot() : path_(newTemporaryFolder(&lock_)) {
    makeRoot(path_);
    std::lock_guard lock(gRootMutex);
    gRoots.push_back(path_);
    previous_ = gCurrentRoot;
    gCurrentRoot = path_;
}

ScopedTemporaryRoot::~ScopedTemporaryRoot() {
    {
        std::lock_guard lock(gRootMutex);
        gCurrentRoot = previous_;
    }
    removeWorkFolder(path_, lock_);
    forgetRoot(path_);
}

}  // namespace kx
