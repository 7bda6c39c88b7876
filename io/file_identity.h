// Which file a path names: the path as written, and the device and inode behind it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A file as a run met it: a link or another spelling of its path leads to the same device
// and inode.
struct FileIdentity {
    std::string path;  // as opened
    dev_t device = 0;
    ino_t inode = 0;
};

// The identity of the file open at fd, which was opened as path; false when it cannot be
// read.
bool identityOfOpenFile(int fd, const std::string& path, FileIdentity& identity);

// True when path names one of files: the same text, or, following links, the same device
// and inode.
bool namesOneOf(const std::string& path, const std::vector<FileIdentity>& files);
