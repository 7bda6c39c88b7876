// Everything one run owns from start to end: settings, open merge files, field tables, counts.
#pragma once

#include <vector>

#include "app/run_report.h"
#include "app/run_settings.h"
#include "gather/group_concatenation.h"
#include "merge/merge_files.h"
#include "output/field_splitter.h"
#include "output/wswin_file.h"

struct RunContext {
    RunSettings settings;            // filled once, then read-only
    MergeFiles files;                // the files of the merge phase
    FieldTable channelHeaderFields;  // a channel header line, split for its labels
    FieldTable headerFields;         // the merged header, as the station files wrote it
    FieldTable dataFields;           // the current merged data line, split for the WSWin row
    WswinState wswin;                // per-column units and the row buffer of the WSWin file
    RunCounts counts;
    // The station files that the gathering read: no output of the merge may be one of them.
    std::vector<GatheredFile> gatheredFiles;
};
