// Writing a file under its temporary name and putting it in place.
#include "io/whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace {

// The ".part" paths a signal may still find unfinished: a group file, the merged file and
// the WSWin file are open at most at once.
std::atomic<const char*> unfinishedParts[4];

void noteUnfinished(const std::string& partPath) {
    for (std::atomic<const char*>& slot : unfinishedParts) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, partPath.c_str())) return;
    }
}

void forgetUnfinished(const std::string& partPath) {
    for (std::atomic<const char*>& slot : unfinishedParts) {
        const char* mine = partPath.c_str();
        if (slot.compare_exchange_strong(mine, nullptr)) return;
    }
}

// Holds the ending signals back while it lives; one that comes meanwhile is handled when
// it goes, as if it had come then.
struct EndingSignalsDeferred {
    sigset_t before;
    EndingSignalsDeferred() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : kEndingSignals) sigaddset(&ending, signal);
        ::sigprocmask(SIG_BLOCK, &ending, &before);
    }
    EndingSignalsDeferred(const EndingSignalsDeferred&) = delete;
    EndingSignalsDeferred& operator=(const EndingSignalsDeferred&) = delete;
    ~EndingSignalsDeferred() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
};

}  // namespace

WholeFile::~WholeFile() {
    if (finished || !isBegun(*this)) return;
    ::unlink(partPath.c_str());
    forgetUnfinished(partPath);
}

std::string partPathOf(std::string_view finalPath) {
    std::string partPath(finalPath);
    partPath += ".part";
    return partPath;
}

std::string asidePathOf(std::string_view finalPath) {
    const size_t nameStart = finalPath.find_last_of('/') + 1;  // 0 without a folder
    std::string asidePath(finalPath.substr(0, nameStart));
    asidePath += '.';
    asidePath += finalPath.substr(nameStart);
    asidePath += ".aside";
    return asidePath;
}

void removeLeftover(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) return;
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode) || S_ISFIFO(status.st_mode)) {
        ::unlink(path.c_str());
    }
}

bool beginWholeFile(WholeFile& file, std::string_view finalPath) {
    file.finalPath.assign(finalPath);
    file.partPath = partPathOf(finalPath);
    removeLeftover(file.partPath);
    // Noted before it exists, so that no signal finds it created but not yet noted.
    noteUnfinished(file.partPath);
    if (createNewLineWriter(file.writer, file.partPath)) return true;
    forgetUnfinished(file.partPath);
    return false;
}

bool putInPlace(WholeFile& file) {
    // Not synced to the disk: a power cut right after the rename may still leave the new
    // file short on some file systems; a failed or killed run never does. An earlier
    // regular file is swapped with the new one in one step and then removed, where the
    // file system can swap: ext4 writes a file out to the disk before it lets it replace
    // another by rename, which holds the run up to a second for a large group file.
    struct stat status;
    const bool swapped = ::lstat(file.finalPath.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                         ::renameat2(AT_FDCWD, file.partPath.c_str(), AT_FDCWD,
                                     file.finalPath.c_str(), RENAME_EXCHANGE) == 0;
    if (swapped) {
        ::unlink(file.partPath.c_str());  // now the earlier file
    } else if (::rename(file.partPath.c_str(), file.finalPath.c_str()) != 0) {
        return false;
    }
    forgetUnfinished(file.partPath);
    file.finished = true;
    return true;
}

const WholeFile* putInPlaceTogether(std::span<WholeFile* const> files) {
    // No signal handler may run between the renames: it would leave some outputs new and
    // others earlier. Only SIGKILL (or a power cut) can still come between two of them.
    const EndingSignalsDeferred deferred;
    // The earlier files go aside first, so that no final name ever shows an earlier file
    // beside a new one. No new file is renamed over an earlier one either: ext4 writes a
    // file out to the disk before it lets it replace another by rename.
    std::vector<std::string> asidePaths;
    std::vector<bool> hadEarlier(files.size(), false);
    asidePaths.reserve(files.size());
    const WholeFile* failed = nullptr;
    size_t setAside = 0;  // files whose earlier file, if any, has gone aside
    for (; setAside < files.size(); ++setAside) {
        const WholeFile& file = *files[setAside];
        asidePaths.push_back(asidePathOf(file.finalPath));
        if (::rename(file.finalPath.c_str(), asidePaths.back().c_str()) == 0) {
            hadEarlier[setAside] = true;
        } else if (errno != ENOENT) {
            failed = &file;
            break;
        }
    }
    size_t placed = 0;  // files whose new file stands at its final name
    for (; failed == nullptr && placed < files.size(); ++placed) {
        const WholeFile& file = *files[placed];
        if (::rename(file.partPath.c_str(), file.finalPath.c_str()) != 0) {
            failed = &file;
            break;
        }
    }
    if (failed != nullptr) {
        // Everything back as it was; a rename that fails here too leaves that file where
        // it is, and the run reports the first failure.
        for (size_t i = 0; i < placed; ++i) {
            ::rename(files[i]->finalPath.c_str(), files[i]->partPath.c_str());
        }
        for (size_t i = 0; i < setAside; ++i) {
            if (hadEarlier[i]) ::rename(asidePaths[i].c_str(), files[i]->finalPath.c_str());
        }
        return failed;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (hadEarlier[i]) ::unlink(asidePaths[i].c_str());
        forgetUnfinished(files[i]->partPath);
        files[i]->finished = true;
    }
    return nullptr;
}

bool finishWholeFile(WholeFile& file) {
    closeLineWriter(file.writer);
    return putInPlace(file);
}

void removeUnfinishedPartFiles() {
    for (std::atomic<const char*>& slot : unfinishedParts) {
        if (const char* path = slot.load()) ::unlink(path);
    }
}
