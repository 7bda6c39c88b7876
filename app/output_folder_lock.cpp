// Locks the output folder so that two runs do not replace each other's group files.
#include "app/output_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "io/console.h"

namespace {

bool lockFolder(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation) == 0) return true;
        if (errno != EINTR) return false;
    }
}

std::string printedFolder(const std::string& outdir) {
    return outdir.empty() ? std::string("./") : outdir;
}

void warnUnlocked(const std::string& outdir) {
    printLine("cannot lock " + printedFolder(outdir) +
              ": a run at the same time would mix with this one");
}

}  // namespace

OutputFolderLock::~OutputFolderLock() {
    if (fd >= 0) ::close(fd);  // closing the folder lets the lock go
}

void lockOutputFolder(OutputFolderLock& lock, const std::string& outdir) {
    // A lock needs a descriptor opened for reading: one opened only as a path (O_PATH), all
    // that a folder without read permission gives, takes no lock on Linux.
    const int fd =
        ::open(outdir.empty() ? "." : outdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) warnUnlocked(outdir);
        return;
    }
    bool locked = lockFolder(fd, LOCK_EX | LOCK_NB);
    if (!locked && errno == EWOULDBLOCK) {
        printLine("waiting for another run in " + printedFolder(outdir) + " to end");
        locked = lockFolder(fd, LOCK_EX);
    }
    if (!locked) {
        ::close(fd);
        warnUnlocked(outdir);
        return;
    }
    lock.fd = fd;
}
