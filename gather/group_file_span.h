// The times a group file covers, from its first data line and its last line.
#pragma once

#include <optional>
#include <string>

// The time of a group file's first and last data line, without the comma of the key;
// both empty when it holds no data line.
struct TimeSpan {
    std::string first;
    std::string last;
};

// The span of the group file at path; nothing when there is no regular file of that name
// (the merge would not read it). Reads its first lines and its last block only, however
// long it is. A file that is there but cannot be opened or read throws the RunFailure the
// merge would meet.
std::optional<TimeSpan> groupFileTimeSpan(const std::string& path);
