// Banner, settings report and summary lines.
#include "app/run_report.h"

#include "app/console.h"
#include "app/run_context.h"

void printBanner() {
    printDebugLine("");
    printDebugLine("Tobrinvale Strataloom " + std::string(kProgramVersion));
    printLine("");
}

std::string versionLine() {
    return "strataloom " + std::string(kProgramVersion);
}

std::string gatheringLine(const RunSettings& settings) {
    return "gathering all files in " + settings.indir + " and merge them to " + settings.outdir;
}

std::string optionsLine(const RunSettings& settings) {
    std::string line = "create CSV";
    if (settings.ansi) {
        line += " as ANSI";
    } else if (settings.ascii) {
        line += " as ASCII";
    }
    if (settings.csv) line += " (with semicolon)";
    if (settings.empty) line += ", empty \"--\" fields";
    if (settings.wswin) line += ", create WSWin-CSV";
    if (settings.debug) line += ", Debug on";
    return line;
}

std::string summaryLine(const RunContext& run) {
    return "Wrote " + std::to_string(run.counts.defaultLines) + " lines with " +
           std::to_string(run.headerFields.count) + " fields to " + run.settings.outdir +
           run.settings.mergedName + " with " + std::to_string(run.counts.errors) + " errors.";
}

std::string wswinSummaryLine(const RunContext& run) {
    return "WSWin-File " + run.settings.outdir + run.settings.wswinName + " with " +
           std::to_string(run.counts.defaultLines) + " lines (" +
           std::to_string(run.dataFields.count) + " fields) created.";
}

std::optional<std::string> rowLimitLine(uint64_t mergedLines) {
    if (mergedLines <= kSpreadsheetRowLimit) return std::nullopt;
    // Even at one reading a minute a year has at most 527,040 lines, so one run per year fits.
    // Each year wants an output folder of its own: a group file left there by another
    // year would be merged again for a kind that this year's folder lacks.
    return "Note: a spreadsheet shows only the first " + std::to_string(kSpreadsheetRowLimit) +
           " of these " + std::to_string(mergedLines) +
           " lines; to stay below, run once per year on a folder holding only that year's "
           "station files (and an output folder per year).";
}
