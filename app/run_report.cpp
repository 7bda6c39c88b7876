// Banner, settings report and summary lines.
#include "app/run_report.h"

#include "app/command_line.h"
#include "gather/input_groups.h"
#include "io/console.h"
#include "weewx/weewx_import.h"

// Builds the console text of a run from its settings, its gathering and its merge counts. The run
// sequence prints the returned strings; only the banner and the usage text are printed from here.
// The gathering and options lines need nothing but the settings, the lines on absent or earlier
// files follow the gathering, and the summary, coverage and row limit lines need a finished merge.
// No function keeps state between calls, so the order on the console is the caller's alone.
void printBanner() {
    printDebugLine("");
    printDebugLine("Tobrinvale Strataloom " + std::string(kProgramVersion));
    printLine("");
}

void printUsage() {
    static constexpr const char* kUsageLines[] = {
        "combine/convert CSV files coming from Ecowitt weather station to CSV/WSWin",
        "",
        "Usage: strataloom indir [outdir] [-wswin -csv -empty -debug -ansi -ascii] ",
        "",
        "[-wswin]         = create a optional WSWin-CSV",
        "[-csv]           = output to Excel/CSV with separator \";\" and , as point",
        "[-empty]         = use \"\" instead of \"--\" (empty value)",
        "[-debug]         = show extended debug information",
        "[-ansi]          = convert header line to ANSI",
        "[-ascii]         = convert header line to ASCII",
        "",
        "If outdir is not specified, the output is saved in the start directory.",
        "If outdir does not exist, it will be created.",
        "You may specify a file name with outdir to define the output file. If a WSWin",
        "file is also generated, it is given the same name, but preceded by \"WSWin-\".",
        "",
        "example: strataloom /indir/ /outdir/ -wswin -csv",
        "generates a Excel/CSV and a WSWin-compatible CSV in /outdir/ from all the",
        "files in /indir/",
        "",
    };
    for (const char* line : kUsageLines) printDebugLine(line);
    flushConsole();
}

// The run sequence prints this before the banner and returns, so the answer to a version request
// is this line alone.
std::string versionLine() {
    return "strataloom " + std::string(kProgramVersion);
}

std::string shownFolder(const std::string& folder) {
    return folder.empty() ? "./" : folder;
}

std::string gatheringLine(const RunSettings& settings) {
    return "gathering all files in " + settings.indir + " and merge them to " +
           shownFolder(settings.outdir);
}

std::string ignoredArgumentLine(const std::string& argument) {
    std::string line = "ignored: " + argument + " is not a switch (switches:";
    // The names come from kSwitches, so a switch added to that table appears here without a
    // change. Each brings its own leading space, which also parts the first name from the colon.
    for (const Switch& s : kSwitches) {
        line += ' ';
        line += s.name;
    }
    line += ')';
    return line;
}

namespace {

// The name patterns of the station files, the eight channel patterns as their first and
// last.
std::string stationNamePatterns() {
    // Walks kInputGroups in table order, and a separator goes in only once some text stands, so
    // the first pattern has none before it.
    std::string patterns;
    for (const InputGroup& group : kInputGroups) {
        const bool channel = group.role == GroupRole::channel;
        // Channels 2 to 7 are skipped; the " to " put before channel 8 stands for them. This reads
        // correctly only while the table has channel 1 before channel 8 with no group of another
        // role between them.
        if (channel && group.channel != 1 && group.channel != 8) continue;
        if (!patterns.empty()) patterns += channel && group.channel == 8 ? " to " : ", ";
        patterns += group.namePattern;
    }
    return patterns + ", also ending in .csv";
}

}  // namespace

std::string noStationFilesLine(const std::string& indir, const std::string& folderBelow) {
    std::string line = "No station files in " + shownFolder(indir) +
                       " (names looked for: " + stationNamePatterns() + ")";
    if (!folderBelow.empty()) line += "; " + folderBelow + " holds some: give that folder";
    return line;
}

std::string noMainFilesLine(const std::string& indir) {
    return "No main files (" +
           std::string(kInputGroups[groupIndexOf(GroupRole::main)].namePattern) +
           ") with readings in " + shownFolder(indir) + ": the merge follows their times";
}

std::string earlierGroupFileLine(const std::string& path, const TimeSpan& span) {
    // An empty first time means a group file that exists but holds no readings, so the text says
    // that instead of printing a range with two blank ends.
    return path + " of an earlier run is merged, as this card has no station files of its kind (" +
           (span.first.empty() ? std::string("no readings") : span.first + " to " + span.last) +
           ")";
}

std::string optionsLine(const RunSettings& settings) {
    std::string line = "create CSV";
    // ANSI wins when both flags are set, so the line names one encoding at most. With csv and
    // wswin set and the rest off, the result is "create CSV (with semicolon), create WSWin-CSV".
    if (settings.ansi) {
        line += " as ANSI";
    } else if (settings.ascii) {
        line += " as ASCII";
    }
    if (settings.csv) line += " (with semicolon)";
    if (settings.empty) line += ", empty \"--\" fields";
    if (settings.wswin) line += ", create WSWin-CSV";
    if (settings.weewx) line += ", create weewx import config";
    if (settings.debug) line += ", Debug on";
    return line;
}

// The folder and the name are joined as they are, so outdir must be empty or end in a slash:
// "/out/" and "a.csv" give "/out/a.csv". An empty outdir shows the bare name here, not "./".
std::string summaryLine(const RunSettings& settings, const MergeCounts& counts) {
    return "Wrote " + std::to_string(counts.defaultLines) + " lines with " +
           std::to_string(counts.headerFields) + " fields to " + settings.outdir +
           settings.mergedName + " with " + std::to_string(counts.errors) + " errors.";
}

// The line count is the merged file's defaultLines, as in the summary line; only the field count
// is the WSWin file's own.
std::string wswinSummaryLine(const RunSettings& settings, const MergeCounts& counts) {
    return "WSWin-File " + settings.outdir + settings.wswinName + " with " +
           std::to_string(counts.defaultLines) + " lines (" + std::to_string(counts.wswinFields) +
           " fields) created.";
}

std::string weewxConfigLine(const WeewxImportReport& report) {
    std::string line = "weewx import config " + report.configPath + " created (" +
                       std::to_string(report.readingsMapped) + " readings mapped; local times in " +
                       report.zone + ")";
    // One count above zero brings in both, so the other may read 0, as in "left out: 0 lines at a
    // local time that does not exist, 60 lines whose time repeats...".
    if (report.noInstant > 0 || report.repeatedTimes > 0) {
        line += "; left out: " + std::to_string(report.noInstant) +
                " lines at a local time that does not exist, " +
                std::to_string(report.repeatedTimes) +
                " lines whose time repeats or precedes the record before";
    }
    return line;
}

// Lines are added from the widest gap to the narrowest: station silences, then side parts, then
// single columns. The cut at the end takes from the back, so column lines are the first to go.
std::vector<std::string> coverageLines(const Coverage& coverage) {
    std::vector<std::string> lines;
    const std::string of = std::to_string(coverage.dataLines);
    const StationSilences& silences = coverage.silences;
    if (silences.count > 0) {
        lines.push_back("default.csv: the station logged nothing " +
                        std::to_string(silences.count) + " times (" +
                        std::to_string(silences.missingTimes) + " times of its " +
                        std::to_string(silences.usualStep) + " s step), longest after " +
                        silences.longest.first + " until " + silences.longest.last);
    }
    // Each entry gets a line without a check of its count, so parts must hold only those that
    // missed times.
    for (const PartCoverage& part : coverage.parts) {
        lines.push_back(part.fileName + ": " + std::to_string(part.missing) + " of " + of +
                        " times missing in " + std::to_string(part.stretches) +
                        " stretches, longest " + part.longest.first + " to " + part.longest.last +
                        " (" + std::to_string(part.longest.times) + " times)");
    }
    // Columns empty in as many lines (one sensor's dropouts) share a line, in column order.
    std::vector<bool> said(coverage.columns.size(), false);
    // Each column not yet said opens a line and collects the later ones with its count. With A 3,
    // B 5 and C 3, the first pass writes 3 for "A, C", the second 5 for "B", and C is then
    // skipped.
    for (size_t c = 0; c < coverage.columns.size(); ++c) {
        if (said[c]) continue;
        std::string labels;
        for (size_t d = c; d < coverage.columns.size(); ++d) {
            // Only the counts are compared, not which lines are empty, so two columns with equally
            // many gaps at different times share a line too. The search starts at c itself, so
            // labels is never empty.
            if (said[d] || coverage.columns[d].lines != coverage.columns[c].lines) continue;
            said[d] = true;
            if (!labels.empty()) labels += ", ";
            labels += coverage.columns[d].label;
        }
        lines.push_back("default.csv: " + std::to_string(coverage.columns[c].lines) + " of " + of +
                        " lines without a reading in " + labels);
    }
    // The closing line takes one of the 12 places, so 11 stay: 15 lines give rest = 4 and a total
    // of 12. Exactly 12 pass uncut, and rest is at least 2. It must be computed before the resize,
    // which changes the size it is taken from.
    if (lines.size() > kMostCoverageLines) {
        const size_t rest = lines.size() - (kMostCoverageLines - 1);
        lines.resize(kMostCoverageLines - 1);
        lines.push_back("and " + std::to_string(rest) + " more of these lines");
    }
    return lines;
}

std::optional<std::string> rowLimitLine(uint64_t mergedLines) {
    // A count equal to the limit still fits. Two years of 365 days at one reading a minute make
    // 1,051,200 lines, 2,624 too many, and bring the note.
    if (mergedLines <= kSpreadsheetRowLimit) return std::nullopt;
    // Even at one reading a minute a year has at most 527,040 lines, so one run per year fits.
    // Each year wants an output folder of its own: a group file left there by another
    // year would be merged again for a kind that this year's folder lacks.
    return "Note: a spreadsheet shows only the first " + std::to_string(kSpreadsheetRowLimit) +
           " of these " + std::to_string(mergedLines) +
           " lines; to stay below, run once per year on a folder holding only that year's "
           "station files (and an output folder per year).";
}
