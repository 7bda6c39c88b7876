// Writing a group file under its temporary name and putting it in place.
#include "gather/group_file.h"

#include <stdio.h>
#include <unistd.h>

GroupFile::~GroupFile() {
    // The writer's path is set once the ".part" file was created.
    if (!finished && !writer.path.empty()) ::unlink(writer.path.c_str());
}

bool beginGroupFile(GroupFile& file, std::string_view groupFilePath) {
    file.groupFilePath.assign(groupFilePath);
    const std::string partPath = file.groupFilePath + ".part";
    // A folder is not removed: it was not made by a run, and creating then fails.
    ::unlink(partPath.c_str());
    return createNewLineWriter(file.writer, partPath);
}

bool finishGroupFile(GroupFile& file) {
    // Not synced to the disk: a power cut right after the rename may still leave the new
    // group file short on some file systems; a failed or killed run never does.
    closeLineWriter(file.writer);
    if (::rename(file.writer.path.c_str(), file.groupFilePath.c_str()) != 0) return false;
    file.finished = true;
    return true;
}
