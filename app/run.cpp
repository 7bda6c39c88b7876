// The run sequence: settings, gathering, merge, summary.
#include "app/run.h"

#include <memory>
#include <string_view>

#include "app/clock.h"
#include "app/command_line.h"
#include "app/console.h"
#include "app/fatal_exit.h"
#include "app/output_folder_lock.h"
#include "app/run_context.h"
#include "app/run_report.h"
#include "gather/file_discovery.h"
#include "gather/group_concatenation.h"
#include "merge/merge_phase.h"

namespace {

// --help, -h and --version are answered only when spelt exactly so as the one argument.
// Anywhere else, or spelt otherwise (-H too), they keep their ordinary meaning: a first
// argument is the input folder, and a later one is an unknown switch that is ignored.
bool isSoleArgument(const std::vector<std::string>& arguments, std::string_view request) {
    return arguments.size() == 1 && arguments[0] == request;
}

}  // namespace

int runStrataloom(const std::vector<std::string>& arguments) {
    if (isSoleArgument(arguments, "--version")) {
        printLine(versionLine());
        return 0;
    }
    printBanner();
    if (isSoleArgument(arguments, "--help") || isSoleArgument(arguments, "-h")) {
        printUsage();
        return 0;
    }
    // The context holds three field tables and the merge buffers: keep it off the stack.
    auto run = std::make_unique<RunContext>();
    run->settings = parseCommandLine(arguments, readLocalClock());
    createOutputDirectory(run->settings.outdir);

    printLine(gatheringLine(run->settings));
    printLine(optionsLine(run->settings));
    lockOutputFolder(run->settings.outdir);
    printLine("copy all files together");
    // A missing or mistyped input folder would look like an empty one, and the run would
    // merge the group files of an earlier run as if they were new.
    if (!canListFolder(run->settings.indir)) exitCannotOpenFolder(run->settings.indir);
    run->gatheredFiles = gatherAllGroups(run->settings);

    runMergePhase(*run);

    printLine(summaryLine(*run));
    if (run->settings.wswin) printLine(wswinSummaryLine(*run));
    if (auto warning = rowLimitLine(run->counts.defaultLines)) printLine(*warning);
    return 0;
}
