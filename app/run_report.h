// The console lines that report the settings and the result of a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/run_settings.h"

// The program's version, shown by the banner and by --version.
inline constexpr std::string_view kProgramVersion = "0.5";

// The counts that the summary lines print.
struct RunCounts {
    uint64_t defaultLines = 0;  // lines read from default.csv, header included
    uint64_t errors = 0;        // time-key mismatches met while joining
};

struct RunContext;

void printBanner();
// "strataloom " and the version: the whole answer to --version.
std::string versionLine();
std::string gatheringLine(const RunSettings& settings);
std::string optionsLine(const RunSettings& settings);
// The field counts come from the last split of the merged header and of a data line.
std::string summaryLine(const RunContext& run);
std::string wswinSummaryLine(const RunContext& run);

// The most rows that Excel and LibreOffice Calc show of a file.
inline constexpr uint64_t kSpreadsheetRowLimit = 1048576;
// The warning that a spreadsheet cuts off a merged file of mergedLines lines; nothing
// when the whole file fits.
std::optional<std::string> rowLimitLine(uint64_t mergedLines);
