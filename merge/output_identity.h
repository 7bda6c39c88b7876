// Guards the merge's outputs against the station files the run read and the group files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/file_identity.h"

// True when outdir + name names a station file that the gathering opened: the same path,
// or, following links, the same device and inode; or, in the same folder (device and
// inode of the folder), a name that differs only in the case of ASCII letters. A
// case-insensitive file system may give each spelling its own inode, and replacing the
// file under one spelling replaces it under all. Readings from the card cannot be made again.
bool namesGatheredStationFile(const std::string& outdir, std::string_view name,
                              const std::vector<FileIdentity>& gathered);

// True when name is one of the group file names or the ".part" name of one, with
// the case of ASCII letters folded: a later run would read the file as a group file, or
// remove it as a leftover, and on a case-insensitive folder DEFAULT.csv is default.csv.
bool isGroupFileName(std::string_view name);

// True when the two names are equal once ASCII letters are folded to one case.
bool equalFoldingCase(std::string_view first, std::string_view second);
