// The console lines that report the settings and the result of a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gather/group_file_span.h"
#include "io/run_settings.h"
#include "merge/merge_phase.h"

// The program's version, shown by the banner and by --version: the project version that
// CMake defines, so that it stands in one place.
inline constexpr std::string_view kProgramVersion = STRATALOOM_VERSION;

void printBanner();
// Prints the 20 lines of the usage text.
void printUsage();
// "strataloom " and the version: the whole answer to --version.
std::string versionLine();
// A folder as the console shows it: "./" for the current folder, which the settings
// leave empty.
std::string shownFolder(const std::string& folder);
// "gathering all files in " + indir + " and merge them to " + the shown outdir.
std::string gatheringLine(const RunSettings& settings);
// "ignored: " + argument + " is not a switch (switches: " + every switch + ")".
std::string ignoredArgumentLine(const std::string& argument);
// No station file of any group in indir: the names looked for, and a folder below it that
// holds station files when folderBelow names one.
std::string noStationFilesLine(const std::string& indir, const std::string& folderBelow);
// Station files, but no main file with a line, in indir: the merge has nothing to follow.
std::string noMainFilesLine(const std::string& indir);
// A group file of an earlier run merged because this run gathered none of its kind, with
// the times it covers.
std::string earlierGroupFileLine(const std::string& path, const TimeSpan& span);
std::string optionsLine(const RunSettings& settings);
// The field counts come from the last split of the merged header and of a data line.
std::string summaryLine(const RunSettings& settings, const MergeCounts& counts);
std::string wswinSummaryLine(const RunSettings& settings, const MergeCounts& counts);
// "weewx import config <absolute path> created (<n> readings mapped; local times in <zone>)",
// and the lines left out of the import file when there are any.
std::string weewxConfigLine(const WeewxImportReport& report);

// The most coverage lines a run prints, whatever the card.
inline constexpr size_t kMostCoverageLines = 12;
// What the merge found missing, after the summary lines: the station's silences, each side
// part that missed times, each main column with empty readings; at most kMostCoverageLines,
// the rest summed up in the last. Nothing when nothing was missing.
std::vector<std::string> coverageLines(const Coverage& coverage);

// The most rows that Excel and LibreOffice Calc show of a file.
inline constexpr uint64_t kSpreadsheetRowLimit = 1048576;
// The warning that a spreadsheet cuts off a merged file of mergedLines lines; nothing
// when the whole file fits.
std::optional<std::string> rowLimitLine(uint64_t mergedLines);
