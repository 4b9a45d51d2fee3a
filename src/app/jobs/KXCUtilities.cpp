#include "app/jobs/KXCUtilities.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/jobs/KXSettingsStore.h"
#include "platform/FileSystem.h"

bool KXCUtilities::boolValueForKey(const std::string& key, bool defaultValue) {
    KXSettingsStore& store = KXSettingsStore::standardUserDefaults();
    if (!store.hasObjectForKey(key)) {
        store.setBool(key, defaultValue);
        store.synchronize();
        return defaultValue;
    }
    return store.boolForKey(key);
}

std::int64_t KXCUtilities::integerValueForKey(const std::string& key, std::int64_t defaultValue) {
    KXSettingsStore& store = KXSettingsStore::standardUserDefaults();
    if (!store.hasObjectForKey(key)) {
        store.setInteger(key, defaultValue);
        store.synchronize();
        return defaultValue;
    }
    return store.integerForKey(key);
}

float KXCUtilities::floatValueForKey(const std::string& key, float defaultValue) {
    KXSettingsStore& store = KXSettingsStore::standardUserDefaults();
    if (!store.hasObjectForKey(key)) {
        store.setFloat(key, defaultValue);
        store.synchronize();
        return defaultValue;
    }
    return store.floatForKey(key);
}

std::optional<std::string> KXCUtilities::stringValueForKey(const std::string& key,
                                                           const std::optional<std::string>& defaultValue) {
    KXSettingsStore& store = KXSettingsStore::standardUserDefaults();
    if (!store.hasObjectForKey(key)) {
        if (!defaultValue) return std::nullopt;
        store.setString(key, *defaultValue);
        store.synchronize();
        return defaultValue;
    }
    return store.stringForKey(key);
}

namespace {

// The number-th name for a path: the path itself, then "base 2.ext", "base 3.ext", ...
std::string numberedPath(const std::string& path, long number) {
    if (number <= 1) return path;
    const std::string extension = kx::pathExtension(path);
    std::string candidate = kx::pathWithoutExtension(path) + " " + std::to_string(number);
    if (!extension.empty()) candidate += "." + extension;
    return candidate;
}

}  // namespace

std::optional<std::string> KXCUtilities::getNewPathby(const std::string& path, int lastNumber) {
    if (!kx::fileExists(path)) return path;
    for (int number = 2; number <= lastNumber; ++number) {
        std::string candidate = numberedPath(path, number);
        if (!kx::fileExists(candidate)) return candidate;
    }
    return std::nullopt;
}

namespace {

enum class Move { Done, Taken, Failed };

// Moves a file or folder to `to` in one step that two processes cannot both win, and that never
// replaces what stands at `to`.
Move moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Move::Done;
    if (errno == EEXIST) return Move::Taken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return Move::Failed;
    // A file system that cannot rename without replacing: a file takes its new name as a second
    // link, which fails on a name that is taken. Where files take no second name, and for a
    // folder, the name is claimed by an empty file (folder) that the rename replaces at once.
    const bool folder = kx::isDirectory(from);
    if (!folder) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return Move::Done;
        }
        if (errno == EEXIST) return Move::Taken;
    }
    switch (folder ? kx::createNewFolder(to) : kx::createNewFile(to)) {
        case kx::NewFileResult::Created: break;
        case kx::NewFileResult::Exists: return Move::Taken;
        case kx::NewFileResult::Failed: return Move::Failed;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return Move::Done;
    const int error = errno;
    if (folder)
        ::rmdir(to.c_str());
    else
        ::unlink(to.c_str());
    errno = error;
    return Move::Failed;
}

}  // namespace

std::optional<std::string> KXCUtilities::moveToNewPathBy(const std::string& from, const std::string& path,
                                                         std::string* whyNot, int lastNumber) {
    if (whyNot) whyNot->clear();
    for (int number = 1; number <= lastNumber; ++number) {
        std::string candidate = numberedPath(path, number);
        errno = 0;
        switch (moveWithoutReplacing(from, candidate)) {
            case Move::Done: return candidate;
            case Move::Taken: continue;
            case Move::Failed:
                if (whyNot) *whyNot = kx::errorText(errno != 0 ? errno : EINVAL);
                return std::nullopt;
        }
    }
    return std::nullopt;
}
