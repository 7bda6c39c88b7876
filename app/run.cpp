// The run sequence: settings, gathering, merge, summary; the one place a failure is reported.
#include "app/run.h"

#include <cerrno>
#include <new>
#include <optional>

#include "app/command_line.h"
#include "app/output_folder_lock.h"
#include "app/run_report.h"
#include "gather/file_discovery.h"
#include "gather/group_concatenation.h"
#include "gather/group_file_span.h"
#include "gather/station_folder_search.h"
#include "io/clock.h"
#include "io/console.h"
#include "io/run_failure.h"
#include "merge/merge_phase.h"

namespace {

// What the gathering left for the merge that the owner did not ask for: no station files
// at all, no main files, or group files of an earlier run that will be merged again.
void reportWhatTheMergeFinds(const RunSettings& settings, const Gathering& gathering) {
    if (gathering.stationFiles.empty()) {
        printLine(noStationFilesLine(settings.indir, folderBelowWithStationFiles(settings.indir)));
    } else if (!gathering.headers[groupIndexOf(GroupRole::main)].written) {
        printLine(noMainFilesLine(settings.indir));
    }
    for (size_t group = 0; group < kInputGroups.size(); ++group) {
        if (gathering.headers[group].written) continue;
        const std::string path = settings.outdir + std::string(kInputGroups[group].groupFileName);
        if (const std::optional<TimeSpan> span = groupFileTimeSpan(path)) {
            printLine(earlierGroupFileLine(path, *span));
        }
    }
}

// Gathering and merge with the settings of the command line; a failure is thrown.
void gatherAndMerge(RunSettings settings, const std::vector<std::string>& ignored) {
    // A missing or mistyped input folder would look like an empty one, and the run would
    // merge the group files of an earlier run as if they were new. Such a run makes no
    // output folder either.
    const bool inputListed = canListFolder(settings.indir);
    const int listError = errno;
    if (inputListed) createOutputDirectory(settings.outdir);
    printLine(gatheringLine(settings));
    printLine(optionsLine(settings));
    for (const std::string& argument : ignored) printLine(ignoredArgumentLine(argument));
    OutputFolderLock lock;  // held to the end of the run
    if (inputListed) lockOutputFolder(lock, settings.outdir);
    printLine("copy all files together");
    if (!inputListed) throw cannotOpenFolder(settings.indir, listError);
    if (!canListFolder(settings.indir)) throw cannotOpenFolder(settings.indir, errno);
    // The stamp is taken under the lock: a run that waited for another one, or follows it
    // within the second, does not take the name of its files.
    stampFreeOutputNames(settings, readLocalClock());
    if (isHeld(lock)) removeLeftoverOutputParts(settings);
    const Gathering gathering = gatherAllGroups(settings);
    reportWhatTheMergeFinds(settings, gathering);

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
    for (const std::string& line : coverageLines(counts.coverage)) printLine(line);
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
        gatherAndMerge(commandLine.settings, commandLine.ignored);
    } catch (const RunFailure& failure) {
        // The files of the failed phase have closed themselves on the way here, and the
        // files begun under a temporary name are gone.
        if (!failure.reason.empty()) printLine(failure.reason);
        printLine(failure.message);
        return failure.exitCode;
    } catch (const std::bad_alloc&) {
        printLine("Out of memory");
        return kExitIoFailure;
    }
    return 0;
}
