// Where the station files are when the input folder holds none: a folder below it.
#pragma once

#include <string>

// True when folder holds a station file of any input group; false too when it cannot be
// read.
bool holdsStationFiles(const std::string& folder);

// The first folder below folder (two levels deep at most, each level in name order)
// that holds station files, as folder + its names + "/"; empty when there is none. A
// card's parent folder, or a copy of the card in a folder of its own, is found so.
std::string folderBelowWithStationFiles(const std::string& folder);
