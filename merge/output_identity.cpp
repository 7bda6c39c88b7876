// Detects an output path that names a file the run reads, or a group file.
#include "merge/output_identity.h"

#include "gather/input_groups.h"
#include "merge/merge_files.h"

namespace {

// The files that the merge holds open, as they stand now.
std::vector<FileIdentity> openFiles(const MergeFiles& files) {
    std::vector<FileIdentity> open;
    auto add = [&](int fd, const std::string& path) {
        FileIdentity identity;
        if (fd >= 0 && identityOfOpenFile(fd, path, identity)) open.push_back(identity);
    };
    add(files.defaultReader.fd, files.defaultReader.path);
    for (const SideFile& side : files.sides) add(side.reader.fd, side.reader.path);
    add(files.merged.fd, files.merged.path);
    return open;
}

}  // namespace

bool namesFileTheRunReads(const std::string& path, const std::vector<FileIdentity>& gathered,
                          const MergeFiles& files) {
    return namesOneOf(path, gathered) || namesOneOf(path, openFiles(files));
}

bool isGroupFileName(std::string_view name) {
    for (const InputGroup& group : kInputGroups) {
        if (name == group.groupFileName) return true;
    }
    return false;
}
