// A file replaced whole: written under a temporary name and put in place only when complete.
#pragma once

#include <string>
#include <string_view>

#include "io/line_writer.h"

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

// Removes what stands at path when it is a regular file, a symbolic link or a FIFO: what
// a killed run left. A folder, a device or a socket stays.
void removeLeftover(const std::string& path);

// Creates finalPath + ".part" as a new file, after removing a leftover of that name.
// Returns false when it cannot be created (a folder of that name, no right to write).
// Nothing is opened or written at finalPath itself.
bool beginWholeFile(WholeFile& file, std::string_view finalPath);

// Renames the closed ".part" file over finalPath: a link, FIFO or device there is
// replaced, never written through or opened. Returns false when the rename fails (a
// folder of that name); the ".part" file is then still unfinished.
bool putInPlace(WholeFile& file);

// Closes the ".part" file (an I/O failure throws) and puts it in place.
bool finishWholeFile(WholeFile& file);

// Removes the ".part" file of every WholeFile that is not finished; for the end of a run
// by a signal, so it only calls what a signal handler may.
void removeUnfinishedPartFiles();
