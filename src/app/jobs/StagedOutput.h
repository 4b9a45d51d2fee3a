#pragma once
// Where a conversion writes, so that a run that fails, is interrupted or is killed loses nothing that
// was at the destination and leaves nothing there that could be taken for its output.
//
// The output (a file, or a folder of page images or CSV tables) is written under its own name into a
// fresh hidden folder and put at the destination in one step when the run succeeded; a failed run
// only removes that folder. The hidden folder stands beside the destination (on the same file
// system), or, for page images or tables asked for in a folder that exists, inside that folder (on
// its file system even when it is a mount point whose parent takes no file). Files of pages put into
// a folder that stands at the destination (from the start, or put there by another run meanwhile)
// go in beside what is there, each at the first of its names that is free, taken in one step that
// replaces nothing: the files already there are never touched, and runs into one folder keep every
// page.
//
// Two ways to put the output in place: replacing what stands at the destination (the command line,
// which was told the path), or under the first free one of the destination's numbered names, taken
// in one step that replaces nothing (the window's jobs; see KXCUtilities::moveToNewPathBy). When
// replacing, a folder output never replaces a file: a regular file at its destination is refused, as
// a folder is for a one-file output, and so is anything that is neither a regular file nor a folder,
// such as a device, a pipe or a socket; a refusal comes before anything is written.
//
// A killed run leaves its hidden folder behind, named after the process that made it, which holds a
// lock on it while it lives. The next run that writes into the same folder removes the folders of
// processes that are gone, never one of a process still running, and only folders this program
// made: the exact name it gives them, a folder of the user who runs it, and the mark it writes into
// each before anything else. A folder of that name that anyone else made stays, with its files.

#include <string>

namespace kx {

class StagedOutput {
public:
    // File: one file. Folder: page images, written into a folder made for them. WholeFolder: a folder
    // the conversion makes whole at the path it writes to (CSV tables).
    enum class Kind { File, Folder, WholeFolder };
    // How the output takes its place: over what stands at the destination, or at its first free
    // numbered name.
    enum class Placing { Replacing, FreeName };

    static Kind kindForOutputType(const std::string& type);
    // The output is a folder (page images, CSV tables).
    static bool isFolder(Kind kind) { return kind != Kind::File; }

    StagedOutput() = default;
    // Removes what the run left unless it was committed.
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Gets the destination ready; false when it cannot take the output, with the reason in
    // `whyNot` (unusablePath's, "not a regular file", "a file is in the way", "permission denied",
    // ...). Nothing is made at the destination. Removes the hidden folders that killed runs left in
    // its folder (and in the destination, for a folder output into a folder that exists).
    bool prepare(const std::string& destination, Kind kind, std::string* whyNot, Placing placing = Placing::Replacing);
    // The path the conversion writes to.
    const std::string& writePath() const { return writePath_; }
    // Where the output goes; after a commit at a free name, the name it took.
    const std::string& destination() const { return destination_; }

    // Puts the output in its place; false (with the reason) when that failed, and then what was at
    // the destination is still there, and nothing of this run.
    bool commit(std::string* whyNot);
    // Removes the staged output.
    void discard();

    // Why nothing can be written at the path, as far as the path alone tells ("the path is empty",
    // "its name is 300 bytes long; a file name has at most 255"); empty when it may be.
    static std::string unusablePath(const std::string& destination);

    // Removes the hidden folders that runs of this program left in `folder` when they were killed:
    // those of processes that are gone, on which no process holds a lock.
    static void removeStaleStagingFolders(const std::string& folder);

private:
    // Puts the written folder at the destination, or its files into the folder standing there.
    bool placeFolder(std::string* whyNot);

    std::string destination_;
    std::string writePath_;
    std::string stagingFolder_;  // the fresh hidden folder the output is written in
    int stagingLock_ = -1;       // held on that folder while the run lives
    Kind kind_ = Kind::File;
    Placing placing_ = Placing::Replacing;
    bool done_ = false;
};

}  // namespace kx
