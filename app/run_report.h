// The console lines that report the settings and the result of a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/run_settings.h"

// The program's version, shown by the banner and by --version.
inline constexpr std::string_view kProgramVersion = "0.5";

// The counts that the summary lines print.
struct RunCounts {
    uint64_t defaultLines = 0;     // lines read from default.csv, header included
    int32_t headerFieldCount = 0;  // fields of the merged header line
    uint64_t errors = 0;           // time-key mismatches met while joining
    int32_t wswinFieldCount = 0;   // fields of the last data line split for the WSWin file
};

void printBanner();
// "strataloom " and the version: the whole answer to --version.
std::string versionLine();
std::string gatheringLine(const RunSettings& settings);
std::string optionsLine(const RunSettings& settings);
std::string summaryLine(const RunSettings& settings, const RunCounts& counts);
std::string wswinSummaryLine(const RunSettings& settings, const RunCounts& counts);
