// Merge phase.
#include "merge/merge_phase.h"

#include "app/console.h"
#include "app/fatal_exit.h"

RunCounts runMergePhase(const RunSettings& settings, MergeFiles& files) {
    const std::string defaultPath = settings.outdir + "default.csv";
    if (!openLineReader(files.defaultReader, defaultPath)) {
        printCannotOpen(defaultPath);
        fatalExit(files, kExitCannotRead);
    }
    printLine("merging all files");
    RunCounts counts;
    closeLineReader(files.defaultReader);
    return counts;
}
