/*
 * Reads typed values from the shared settings store; a key with nothing stored gets its default
 * written and synchronised, so later reads find that value. It also builds numbered variants of a
 * path. getNewPathby tests each name for an existing file, while moveToNewPathBy gives the same
 * naming rule to kx::moveToFreePath.
 */
#include "app/jobs/KXCUtilities.h"

#include "app/jobs/KXSettingsStore.h"
#include "platform/FileSystem.h"

bool KXCUtilities::boolValueForKey(const std::string& key, bool defaultValue) {
    KXSettingsStore& store = KXSettingsStore::standardUserDefaults();
    // Presence is tested before reading, so a stored false, zero or empty value is returned as
    // stored rather than replaced by the default.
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
    // For example, path "out/report.docx" with number 3 gives "out/report 3" plus ".docx", that is
    // "out/report 3.docx".
    std::string candidate = kx::pathWithoutExtension(path) + " " + std::to_string(number);
    if (!extension.empty()) candidate += "." + extension;
    return candidate;
}

}  // namespace

std::optional<std::string> KXCUtilities::getNewPathby(const std::string& path, int lastNumber) {
    if (!kx::fileExists(path)) return path;
    // The loop starts at 2 because the bare path was tested just above; a lastNumber below 2 tries
    // only the bare path.
    for (int number = 2; number <= lastNumber; ++number) {
        std::string candidate = numberedPath(path, number);
        if (!kx::fileExists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> KXCUtilities::moveToNewPathBy(const std::string& from, const std::string& path,
                                                         std::string* whyNot, int lastNumber) {
    // The lambda holds path by reference and is used only during this call.
    return kx::moveToFreePath(from, [&](long number) { return numberedPath(path, number); }, lastNumber, whyNot);
}
