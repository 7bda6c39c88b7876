// Guards the merge against creating an output file on top of a file it is reading.
#pragma once

#include <string>

struct MergeFiles;

// True when path names default.csv, a side file or the merged file that the merge
// holds open: the same path, or the same device and inode (a link, another spelling).
// Creating such a file would empty it while it is read and lose its data.
bool namesOpenInput(const std::string& path, const MergeFiles& files);
