#pragma once
// Folders a run of this program works in and removes when it ends: the hidden folder an output is
// written in beside its destination, and the temporary folder of a conversion. A run that is killed
// leaves its folder behind; the next run removes it.
//
// Each folder is named after the program and the process that made it ("<prefix><pid>-XXXXXX",
// made with mkdtemp: its owner's alone, mode 700), holds as its first file a mark under the
// folder's own name, and is locked (flock) by its run while that lives. A later run removes only
// folders of the exact name it gives them, of the user who runs it, holding the mark, whose process
// is gone and on which no process holds the lock: a folder of that name that anyone else made stays,
// with its files, and so does one of a process still running, here or on another machine sharing
// the folder.

#include <optional>
#include <string>
#include <string_view>

namespace kx {

// The prefix of the hidden folders outputs are written in, beside their destination.
inline constexpr std::string_view kStagingFolderPrefix = ".KXDocuvane-";
// The prefix of the temporary folders of conversions, in the system's temporary directory.
inline constexpr std::string_view kTemporaryFolderPrefix = "KXDocuvane-";

// A new work folder in `parent`, named "<prefix><pid>-XXXXXX" but never `avoid`, marked as this
// program's and locked while `lock` stays open (-1 where the file system takes no lock: the
// process id alone then says that it is in use). nullopt when it cannot be made (`whyNot` says
// why).
std::optional<std::string> createWorkFolder(const std::string& parent, std::string_view prefix, int* lock,
                                            std::string* whyNot = nullptr, const std::string& avoid = {});

// Removes the work folders of this prefix that runs of this program left in `folder` when they
// were killed: those of processes that are gone, marked, of this user, on which no process holds a
// lock.
void removeStaleWorkFolders(const std::string& folder, std::string_view prefix);

// Removes a work folder and lets its lock go.
void removeWorkFolder(const std::string& path, int lock);

}  // namespace kx
