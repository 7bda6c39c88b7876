// Banner, settings report and summary lines.
#include "app/run_report.h"

#include "app/console.h"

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

std::string summaryLine(const RunSettings& settings, const RunCounts& counts) {
    return "Wrote " + std::to_string(counts.defaultLines) + " lines with " +
           std::to_string(counts.headerFieldCount) + " fields to " + settings.outdir +
           settings.mergedName + " with " + std::to_string(counts.errors) + " errors.";
}

std::string wswinSummaryLine(const RunSettings& settings, const RunCounts& counts) {
    return "WSWin-File " + settings.outdir + settings.wswinName + " with " +
           std::to_string(counts.defaultLines) + " lines (" +
           std::to_string(counts.wswinFieldCount) + " fields) created.";
}
