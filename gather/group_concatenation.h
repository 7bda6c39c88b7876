// The gathering phase: the station files of each input group into one group file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "gather/file_discovery.h"
#include "gather/input_groups.h"
#include "io/file_identity.h"
#include "io/run_settings.h"

// The header line a group file was given.
struct GroupHeader {
    bool written = false;  // a station file of the group had a line
    bool differs = false;  // its station files carry different header lines
    std::string line;      // the group file's header: the union of its files' header fields
};

// What gathering one group leaves behind.
struct GroupGathering {
    // Every station file it opened, also those without a line, so that no output of the
    // run is created over one of them.
    std::vector<FileIdentity> opened;
    GroupHeader header;
};

// What the gathering phase leaves for the merge.
struct Gathering {
    std::vector<FileIdentity> stationFiles;
    std::array<GroupHeader, kInputGroups.size()> headers;
};

// Concatenates the station files that match searchPattern (letters compared as nameCase
// says), in name order, into the group file. The group header is the union of the files'
// header fields (the first file's fields, then each new field of a later file at the end);
// each data line is written in that layout, unless its time key repeats that of the line
// last written from the same station file (with every empty marker removed when empty is
// set). Prints a line for each file whose header differs from the first, a debug line per
// dropped line or left-out field when debug is set, then the group report line. The group
// file is written under a temporary name and replaces the one of that name only when it is
// complete. A station file that cannot be opened throws the RunFailure of exit code 2, a
// group file that cannot be created or put in place that of exit code 5; either way the
// earlier group file stays as it was. When no station file has a line, no group file is
// created or changed.
GroupGathering concatenateGroup(const RunSettings& settings, std::string_view searchPattern,
                                std::string_view groupFilePath,
                                NameCase nameCase = NameCase::exact);

// Concatenates every input group, in their fixed order, from indir to outdir. The
// AllSensors group is gathered and reported only when it has station files, so that the
// report of a console card keeps its eleven lines. First removes the ".part" file of every
// group that a killed run left (a regular file, link or FIFO of that name), also of a group
// without station files this time.
Gathering gatherAllGroups(const RunSettings& settings);
