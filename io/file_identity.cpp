// Telling whether two paths name one file.
#include "io/file_identity.h"

#include <sys/stat.h>

// Takes device and inode from the open descriptor, not the path, so a rename in between cannot mix
// up files; namesOneOf later compares paths against such records.
bool identityOfOpenFile(int fd, const std::string& path, FileIdentity& identity) {
    struct stat status;
    if (::fstat(fd, &status) != 0) return false;
    identity = FileIdentity{path, status.st_dev, status.st_ino};
    return true;
}

bool namesOneOf(const std::string& path, const std::vector<FileIdentity>& files) {
    struct stat target;
    const bool exists = ::stat(path.c_str(), &target) == 0;
    for (const FileIdentity& file : files) {
        // Equal text matches even when stat failed, as for a file since deleted.
        if (path == file.path) return true;
        if (exists && target.st_dev == file.device && target.st_ino == file.inode) return true;
    }
    return false;
}
