// The gathering phase: the station files of each input group into one group file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_identity.h"
#include "io/run_settings.h"

// One input group: the name pattern of its station files and the name of its group file.
struct InputGroup {
    std::string_view namePattern;
    std::string_view groupFileName;
};

// The eleven input groups in the order in which they are gathered: main, channels 1
// to 8, Sensor, Sensor1.
inline constexpr std::array<InputGroup, 11> kInputGroups = {{
    {"2??????.CSV", "default.csv"},
    {"2???CH1?.CSV", "extraCH1.csv"},
    {"2???CH2?.CSV", "extraCH2.csv"},
    {"2???CH3?.CSV", "extraCH3.csv"},
    {"2???CH4?.CSV", "extraCH4.csv"},
    {"2???CH5?.CSV", "extraCH5.csv"},
    {"2???CH6?.CSV", "extraCH6.csv"},
    {"2???CH7?.CSV", "extraCH7.csv"},
    {"2???CH8?.CSV", "extraCH8.csv"},
    {"2?????Sensor-?.CSV", "special.csv"},
    {"2?????Sensor1-?.CSV", "special1.csv"},
}};

// Concatenates the station files that match searchPattern, in name order, into the
// group file: the first header line once, then every data line whose time key differs
// from that of the line last written from the same station file (with every "--"
// removed when empty is set). Prints a debug line per dropped line when debug is set,
// then the group report line. The group file is written under a temporary name and
// replaces the one of that name only when it is complete. A station file that cannot be
// opened throws the RunFailure of exit code 2, a group file that cannot be created or put
// in place that of exit code 5; either way the earlier group file stays as it was. When no
// station file has a line, no group file is created or changed. Returns every station
// file it opened, also those without a line, so that no output of the run is created
// over one of them.
std::vector<FileIdentity> concatenateGroup(const RunSettings& settings,
                                           std::string_view searchPattern,
                                           std::string_view groupFilePath);

// Concatenates all eleven input groups, in their fixed order, from indir to outdir, and
// returns the station files of all of them. First removes the ".part" file of every group
// that a killed run left (a regular file, link or FIFO of that name), also of a group
// without station files this time.
std::vector<FileIdentity> gatherAllGroups(const RunSettings& settings);
