// One run at a time per output folder: an advisory lock held while the run works there.
#pragma once

#include <string>

// The lock on one output folder, held while the record lives.
struct OutputFolderLock {
    int fd = -1;  // the folder, opened to hold the lock

    OutputFolderLock() = default;
    OutputFolderLock(const OutputFolderLock&) = delete;
    OutputFolderLock& operator=(const OutputFolderLock&) = delete;
    ~OutputFolderLock();
};

// Takes an exclusive lock on the output folder (the current folder when outdir is empty).
// The lock belongs to the folder, whatever the spelling of its path. When another run
// holds it, prints "waiting for another run in " + outdir + " to end" once (with "./" for
// an empty outdir) and waits for it. A folder that cannot be opened is not locked: the run
// goes on and meets the fault later, as without a lock.
void lockOutputFolder(OutputFolderLock& lock, const std::string& outdir);
