// A folder mounted through FUSE that names files as a FAT card does: a name in any letter
// case finds the same file, and each spelling gets an inode number of its own.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A passthrough to a real folder, served by a thread of the test process. Creating a
// file whose name differs only in letter case from an existing one opens (or, with
// O_EXCL, refuses) that one; a rename onto such a name replaces that file.
struct CaseFoldingMount {
    std::string backing;     // the real folder, without a trailing "/"
    std::string mountPoint;  // where it shows, without a trailing "/"
    int fuseFd = -1;
    std::thread server;
    std::atomic<bool> stopping{false};
    std::mutex nodesLock;
    std::map<unsigned long, std::string> nodes;  // node id -> path below backing ("" is the root)
    std::map<std::string, unsigned long> ids;    // parent id + "/" + name as asked -> node id
    unsigned long nextId = 2;

    CaseFoldingMount() = default;
    CaseFoldingMount(const CaseFoldingMount&) = delete;
    CaseFoldingMount& operator=(const CaseFoldingMount&) = delete;
    ~CaseFoldingMount();  // unmounts
};

// Mounts backing at mountPoint (both existing folders). Returns an empty text on success,
// else why the machine cannot (no /dev/fuse, no right to mount).
std::string mountCaseFolding(CaseFoldingMount& mount, const std::string& backing,
                             const std::string& mountPoint);
