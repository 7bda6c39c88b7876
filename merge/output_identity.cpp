// Detects an output path that names a file the run reads, or a group file.
#include "merge/output_identity.h"

#include <sys/stat.h>

#include "merge/merge_files.h"

namespace {

bool isSameFile(const std::string& path, const struct stat& target, int fd,
                const std::string& openedPath) {
    if (fd < 0) return false;
    if (path == openedPath) return true;
    struct stat opened;
    return ::fstat(fd, &opened) == 0 && opened.st_dev == target.st_dev &&
           opened.st_ino == target.st_ino;
}

}  // namespace

bool namesOpenInput(const std::string& path, const MergeFiles& files) {
    struct stat target;
    if (::stat(path.c_str(), &target) != 0) return false;  // a new file cannot be open
    if (isSameFile(path, target, files.defaultReader.fd, files.defaultReader.path)) return true;
    for (const ChannelRecord& channel : files.channels) {
        if (isSameFile(path, target, channel.reader.fd, channel.reader.path)) return true;
    }
    return isSameFile(path, target, files.special.reader.fd, files.special.reader.path) ||
           isSameFile(path, target, files.special1.reader.fd, files.special1.reader.path) ||
           isSameFile(path, target, files.merged.fd, files.merged.path);
}

bool namesGatheredFile(const std::string& path, const std::vector<GatheredFile>& gathered) {
    struct stat target;
    const bool exists = ::stat(path.c_str(), &target) == 0;
    for (const GatheredFile& file : gathered) {
        if (path == file.path) return true;
        if (exists && target.st_dev == file.device && target.st_ino == file.inode) return true;
    }
    return false;
}

bool isGroupFileName(std::string_view name) {
    for (const InputGroup& group : kInputGroups) {
        if (name == group.groupFileName) return true;
    }
    return false;
}
