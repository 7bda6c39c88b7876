// A file replaced whole: written under a temporary name and put in place only when complete.
#pragma once

#include <csignal>
#include <span>
#include <string>
#include <string_view>

#include "io/line_writer.h"

// The signals that end a run early (Ctrl-C, a hang-up, a plain kill): the run removes its
// ".part" files on them, and they wait while a run's outputs take their places.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A file being written as finalPath + ".part". When it goes away unfinished (the run
// failed or was refused on the way), the ".part" file is removed: a failed or
// interrupted run never leaves half a file under the final name, and the file that stood
// there before stays as it was.
struct WholeFile {
    LineWriter writer;      // writes the ".part" file
    std::string partPath;   // finalPath + ".part"
    std::string finalPath;  // where the finished file goes
    bool finished = false;

    WholeFile() = default;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    ~WholeFile();
};

// True once beginWholeFile has created the ".part" file.
inline bool isBegun(const WholeFile& file) {
    return !file.writer.path.empty();
}

// finalPath + ".part".
std::string partPathOf(std::string_view finalPath);

// The hidden name in the same folder under which the earlier file at finalPath waits while
// the outputs of a run take their places: "." + its name + ".aside".
std::string asidePathOf(std::string_view finalPath);

// Removes what stands at path when it is a regular file, a symbolic link or a FIFO: what
// a killed run left. A folder, a device or a socket stays.
void removeLeftover(const std::string& path);

// Creates finalPath + ".part" as a new file, after removing a leftover of that name.
// Returns false when it cannot be created (a folder of that name, no right to write).
// Nothing is opened or written at finalPath itself.
bool beginWholeFile(WholeFile& file, std::string_view finalPath);

// Puts the closed ".part" file at finalPath in one step: a link, FIFO or device there is
// replaced, never written through or opened. Returns false when the rename fails (a
// folder of that name); the ".part" file is then still unfinished.
bool putInPlace(WholeFile& file);

// Puts the closed ".part" files of several files in place as one: every earlier file is
// first renamed to its aside name, then every new one to its final name, and the earlier
// ones are removed once all new ones stand. The ending signals wait meanwhile. When a
// rename fails, each new file goes back to its ".part" name and each earlier one to its
// final name, and the file whose rename failed is returned (none is finished then);
// nullptr when all stand.
const WholeFile* putInPlaceTogether(std::span<WholeFile* const> files);

// Closes the ".part" file (an I/O failure throws) and puts it in place.
bool finishWholeFile(WholeFile& file);

// Removes the ".part" file of every WholeFile that is not finished; for the end of a run
// by a signal, so it only calls what a signal handler may.
void removeUnfinishedPartFiles();
