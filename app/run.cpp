// The run sequence: settings, gathering, merge, summary; the one place a failure is reported.
#include "app/run.h"

#include <new>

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
void gatherAndMerge(RunSettings settings) {
    // A missing or mistyped input folder would look like an empty one, and the run would
    // merge the group files of an earlier run as if they were new. Such a run makes no
    // output folder either.
    const bool inputListed = canListFolder(settings.indir);
    if (inputListed) createOutputDirectory(settings.outdir);
    printLine(gatheringLine(settings));
    printLine(optionsLine(settings));
    OutputFolderLock lock;  // held to the end of the run
    if (inputListed) lockOutputFolder(lock, settings.outdir);
    printLine("copy all files together");
    if (!inputListed || !canListFolder(settings.indir)) throw cannotOpenFolder(settings.indir);
    // The stamp is taken under the lock: a run that waited for another one, or follows it
    // within the second, does not take the name of its files.
    stampFreeOutputNames(settings, readLocalClock());
    if (isHeld(lock)) removeLeftoverOutputParts(settings);
    const Gathering gathering = gatherAllGroups(settings);

    MergeCounts counts;
    try {
        counts = runMergePhase(settings, gathering);
    } catch (const std::bad_alloc&) {
        // A reader or writer that cannot grow for a long line names its own file.
        throw outOfMemory("writing", settings.outdir + settings.mergedName);
    }

    printLine(summaryLine(settings, counts));
    if (settings.wswin) printLine(wswinSummaryLine(settings, counts));
    if (counts.weewx) printLine(weewxConfigLine(*counts.weewx));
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
        // The files of the failed phase have closed themselves on the way here, and the
        // files begun under a temporary name are gone.
        printLine(failure.message);
        return failure.exitCode;
    } catch (const std::bad_alloc&) {
        printLine("Out of memory");
        return kExitIoFailure;
    }
    return 0;
}
