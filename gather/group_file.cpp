// Writing a group file under its temporary name and putting it in place.
#include "gather/group_file.h"

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "app/unfinished_file.h"

bool beginGroupFile(LineWriter& writer, std::string_view groupFilePath) {
    const std::string partPath = std::string(groupFilePath) + ".part";
    // A folder is not removed: it was not made by a run, and creating then fails.
    ::unlink(partPath.c_str());
    if (!createNewLineWriter(writer, partPath)) return false;
    noteUnfinishedFile(partPath);
    return true;
}

bool finishGroupFile(LineWriter& writer, std::string_view groupFilePath) {
    // Not synced to the disk: a power cut right after the rename may still leave the new
    // group file short on some file systems; a failed or killed run never does.
    closeLineWriter(writer);
    if (::rename(writer.path.c_str(), std::string(groupFilePath).c_str()) != 0) return false;
    forgetUnfinishedFile();
    return true;
}
