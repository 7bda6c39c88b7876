// One run at a time per output folder: an advisory lock held while the run works there.
#pragma once

#include <string>

// The lock on one output folder, held while the record lives.
struct OutputFolderLock {
    int fd = -1;  // the folder, open while the lock is held

    OutputFolderLock() = default;
    OutputFolderLock(const OutputFolderLock&) = delete;
    OutputFolderLock& operator=(const OutputFolderLock&) = delete;
    ~OutputFolderLock();
};

inline bool isHeld(const OutputFolderLock& lock) {
    return lock.fd >= 0;
}

// Takes an exclusive lock on the output folder (the current folder when outdir is empty).
// The lock belongs to the folder, whatever the spelling of its path. When another run
// holds it, prints "waiting for another run in " + outdir + " to end" once (with "./" for
// an empty outdir) and waits for it. When the folder exists but cannot be locked (it may
// be written but not read, or its file system has no locks), prints "cannot lock " +
// outdir + ": a run at the same time would mix with this one" once and goes on unlocked.
// A folder that is not there is not locked either: nothing can mix there, and the run
// meets the fault at its first file.
void lockOutputFolder(OutputFolderLock& lock, const std::string& outdir);
