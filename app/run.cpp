// The run sequence: settings, gathering, merge, summary.
#include "app/run.h"

#include "app/clock.h"
#include "app/command_line.h"
#include "app/console.h"
#include "app/run_report.h"
#include "gather/group_concatenation.h"
#include "merge/merge_files.h"
#include "merge/merge_phase.h"

int runStrataloom(const std::vector<std::string>& arguments) {
    printBanner();
    RunSettings settings = parseCommandLine(arguments, readLocalClock());
    createOutputDirectory(settings.outdir);

    printLine(gatheringLine(settings));
    printLine(optionsLine(settings));
    printLine("copy all files together");
    gatherAllGroups(settings);

    MergeFiles files;
    RunCounts counts = runMergePhase(settings, files);

    printLine(summaryLine(settings, counts));
    if (settings.wswin) printLine(wswinSummaryLine(settings, counts));
    return 0;
}
