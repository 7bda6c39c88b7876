// The run sequence: settings, gathering, merge, summary.
#include "app/run.h"

#include <memory>

#include "app/clock.h"
#include "app/command_line.h"
#include "app/console.h"
#include "app/run_context.h"
#include "app/run_report.h"
#include "gather/group_concatenation.h"
#include "merge/merge_phase.h"

int runStrataloom(const std::vector<std::string>& arguments) {
    printBanner();
    // The context holds three field tables and the merge buffers: keep it off the stack.
    auto run = std::make_unique<RunContext>();
    run->settings = parseCommandLine(arguments, readLocalClock());
    createOutputDirectory(run->settings.outdir);

    printLine(gatheringLine(run->settings));
    printLine(optionsLine(run->settings));
    printLine("copy all files together");
    gatherAllGroups(run->settings);

    runMergePhase(*run);

    printLine(summaryLine(run->settings, run->counts));
    if (run->settings.wswin) printLine(wswinSummaryLine(run->settings, run->counts));
    return 0;
}
