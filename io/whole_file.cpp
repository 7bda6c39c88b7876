// Writing a file under its temporary name and putting it in place.
#include "io/whole_file.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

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
    // file short on some file systems; a failed or killed run never does.
    if (::rename(file.partPath.c_str(), file.finalPath.c_str()) != 0) return false;
    forgetUnfinished(file.partPath);
    file.finished = true;
    return true;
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
