// Detects an output path that names a file the merge holds open.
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
