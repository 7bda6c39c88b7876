// The merge phase: default.csv joined with the side files into the merged file.
#pragma once

#include "app/run_report.h"
#include "app/run_settings.h"
#include "merge/merge_files.h"

// Opens default.csv and the side files, writes the merged file (and the WSWin
// file) and closes them all. Returns the counts for the summary.
RunCounts runMergePhase(const RunSettings& settings, MergeFiles& files);
