// The run sequence: settings, gathering, merge, summary; the one place a failure is reported.
#include "app/run.h"

#include "app/command_line.h"
#include "app/output_folder_lock.h"
#include "app/run_report.h"
#include "gather/file_discovery.h"
#include "gather/group_concatenation.h"
#include "io/clock.h"
#include "io/console.h"
#include "io/run_failure.h"
#include "merge/merge_phase.h"

namespace {

// Gathering and merge with the settings of the command line; a failure is thrown.
void gatherAndMerge(const RunSettings& settings) {
    createOutputDirectory(settings.outdir);
    printLine(gatheringLine(settings));
    printLine(optionsLine(settings));
    OutputFolderLock lock;  // held to the end of the run
    lockOutputFolder(lock, settings.outdir);
    printLine("copy all files together");
    // A missing or mistyped input folder would look like an empty one, and the run would
    // merge the group files of an earlier run as if they were new.
    if (!canListFolder(settings.indir)) throw cannotOpenFolder(settings.indir);
    const std::vector<FileIdentity> gathered = gatherAllGroups(settings);

    const MergeCounts counts = runMergePhase(settings, gathered);

    printLine(summaryLine(settings, counts));
    if (settings.wswin) printLine(wswinSummaryLine(settings, counts));
    if (counts.weewxReadings) printLine(weewxConfigLine(settings, *counts.weewxReadings));
    if (auto warning = rowLimitLine(counts.defaultLines)) printLine(*warning);
}

}  // namespace

int runStrataloom(const std::vector<std::string>& arguments) {
    const CommandLine commandLine = parseCommandLine(arguments, readLocalClock());
    if (commandLine.request == CommandRequest::version) {
        printLine(versionLine());
        return 0;
    }
    printBanner();
    if (commandLine.request != CommandRequest::run) {
        printUsage();
        return commandLine.request == CommandRequest::usage ? kExitUsage : 0;
    }
    try {
        gatherAndMerge(commandLine.settings);
    } catch (const RunFailure& failure) {
        // The files of the failed phase have closed themselves on the way here.
        printLine(failure.message);
        return failure.exitCode;
    }
    return 0;
}
