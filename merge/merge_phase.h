// The merge phase: default.csv joined with the side files into the merged file.
#pragma once

#include <cstdint>
#include <optional>

#include "gather/group_concatenation.h"
#include "io/run_settings.h"
#include "merge/coverage.h"
#include "weewx/weewx_import.h"

// What the merge hands to the report.
struct MergeCounts {
    uint64_t defaultLines = 0;  // lines read from default.csv, header included
    int headerFields = 0;       // fields of the merged header
    uint64_t errors = 0;        // times that did not join, a main line's or a side line's
    int wswinFields = 0;        // fields of the last data line split for a WSWin row
    // What the weewx import reports, once its configuration is written.
    std::optional<WeewxImportReport> weewx;
    Coverage coverage;  // what the merged lines lacked
};

// Opens default.csv and the side files, writes the merged file (and the WSWin file) line
// by line and closes them all, then writes the weewx import config when asked. No output
// may be one of the gathered station files.
MergeCounts runMergePhase(const RunSettings& settings, const Gathering& gathering);
