// The merge phase: default.csv joined with the side files into the merged file.
#pragma once

struct RunContext;

// Opens default.csv and the side files, writes the merged file (and the WSWin file)
// line by line and closes them all, leaving the summary counts in run.counts.
void runMergePhase(RunContext& run);
