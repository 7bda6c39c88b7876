// A group file is written under a temporary name and put in place only when it is whole.
#pragma once

#include <string>
#include <string_view>

#include "io/line_writer.h"

// A group file being written as groupFilePath + ".part". When it goes away unfinished
// (the gathering of its group ended early), the ".part" file is removed: a failed or
// interrupted run never leaves half a group file where a later run would read it.
struct GroupFile {
    LineWriter writer;
    std::string groupFilePath;  // where the finished file goes
    bool finished = false;

    GroupFile() = default;
    GroupFile(const GroupFile&) = delete;
    GroupFile& operator=(const GroupFile&) = delete;
    ~GroupFile();
};

// Creates groupFilePath + ".part" for writing, after removing a leftover entry of that
// name that is not a folder (what a killed run left). Returns false when it cannot be
// created.
bool beginGroupFile(GroupFile& file, std::string_view groupFilePath);

// Closes the ".part" file and renames it over the group file: the group file is replaced
// whole, and a link of that name is replaced, not written through. Returns false when
// the rename fails (a folder of that name); the ".part" file is then still unfinished.
bool finishGroupFile(GroupFile& file);
