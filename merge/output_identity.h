// Guards the merge's outputs against files the run reads or that a later run would read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gather/group_concatenation.h"

struct MergeFiles;

// True when path names default.csv, a side file or the merged file that the merge
// holds open: the same path, or the same device and inode (a link, another spelling).
// Creating such a file would empty it while it is read and lose its data.
bool namesOpenInput(const std::string& path, const MergeFiles& files);

// True when path names a station file that the gathering opened: the same path, or,
// following links, the same device and inode. Readings from the card cannot be made again.
bool namesGatheredFile(const std::string& path, const std::vector<GatheredFile>& gathered);

// True when name is one of the eleven group file names, compared exactly: a merged file
// of that name would be read by the next run as a group file.
bool isGroupFileName(std::string_view name);
