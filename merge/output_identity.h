// Guards the merge's outputs against files the run reads or that a later run would read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/file_identity.h"

struct MergeFiles;

// True when creating path would empty a file the run reads: a station file that the
// gathering opened, or default.csv, a side file or the merged file that the merge holds
// open (the same path, or, following links, the same device and inode). Readings from the
// card cannot be made again, and a file emptied while it is read loses its data.
bool namesFileTheRunReads(const std::string& path, const std::vector<FileIdentity>& gathered,
                          const MergeFiles& files);

// True when name is one of the group file names, compared exactly: a merged file
// of that name would be read by the next run as a group file.
bool isGroupFileName(std::string_view name);
