// Locks the output folder so that two runs do not replace each other's group files.
#include "app/output_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "io/console.h"

namespace {

// The descriptor that holds the lock; the end of the process releases it. One run in a
// process at a time: a process that runs again (a test, a fuzz target) lets the lock of
// its previous run go first, or it would wait for itself.
int& lockDescriptor() {
    static int fd = -1;
    return fd;
}

bool lockFolder(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

void lockOutputFolder(const std::string& outdir) {
    int& held = lockDescriptor();
    if (held >= 0) {
        ::close(held);
        held = -1;
    }
    const int fd =
        ::open(outdir.empty() ? "." : outdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    held = fd;
    if (lockFolder(fd, LOCK_EX | LOCK_NB)) return;
    // Any other failure (a file system without locks) leaves the run unlocked, as before.
    if (errno != EWOULDBLOCK) return;
    printLine("waiting for another run in " + (outdir.empty() ? std::string("./") : outdir) +
              " to end");
    lockFolder(fd, LOCK_EX);
}
