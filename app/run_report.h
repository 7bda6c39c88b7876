// The console lines that report the settings and the result of a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
std::string gatheringLine(const RunSettings& settings);
std::string optionsLine(const RunSettings& settings);
// The field counts come from the last split of the merged header and of a data line.
std::string summaryLine(const RunSettings& settings, const MergeCounts& counts);
std::string wswinSummaryLine(const RunSettings& settings, const MergeCounts& counts);
// "weewx import config <absolute path> created (<n> readings mapped; local times in <zone>)",
// and the lines left out of the import file when there are any.
std::string weewxConfigLine(const WeewxImportReport& report);

// The most rows that Excel and LibreOffice Calc show of a file.
inline constexpr uint64_t kSpreadsheetRowLimit = 1048576;
// The warning that a spreadsheet cuts off a merged file of mergedLines lines; nothing
// when the whole file fits.
std::optional<std::string> rowLimitLine(uint64_t mergedLines);
