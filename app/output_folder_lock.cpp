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

}  // namespace

OutputFolderLock::~OutputFolderLock() {
    if (fd >= 0) ::close(fd);  // closing the folder lets the lock go
}

void lockOutputFolder(OutputFolderLock& lock, const std::string& outdir) {
    const int fd =
        ::open(outdir.empty() ? "." : outdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    lock.fd = fd;
    if (lockFolder(fd, LOCK_EX | LOCK_NB)) return;
    // Any other failure (a file system without locks) leaves the run unlocked, as before.
    if (errno != EWOULDBLOCK) return;
    printLine("waiting for another run in " + (outdir.empty() ? std::string("./") : outdir) +
              " to end");
    lockFolder(fd, LOCK_EX);
}
