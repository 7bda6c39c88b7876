// Builds and writes the merged header line.
#include "merge/merged_header.h"

#include <algorithm>
#include <cerrno>

#include "gather/file_discovery.h"
#include "gather/group_layout.h"
#include "io/console.h"
#include "io/line_reader.h"
#include "io/run_failure.h"
#include "merge/output_files.h"
#include "text/field_splitter.h"
#include "text/text_forms.h"
#include "wswin/wswin_file.h"

namespace {

// The label of the Unix time that newer gateways write after the time column.
constexpr std::string_view kTimestampLabel = ",Timestamp";

constexpr std::string_view kDefaultChannelLabels[4] = {"Temperature", "Dewpoint", "HeatIndex",
                                                       "Humidity"};

// The labels of a part: each is preceded by a comma.
int64_t labelCount(std::string_view part) {
    return std::count(part.begin(), part.end(), ',');
}

// The part of a header line from its first comma on; a comma that ends the line opens no
// label (gateways end every line with one).
std::string labelsOf(std::string_view headerLine) {
    const size_t comma = headerLine.find(',');
    if (comma == std::string_view::npos) return "";
    std::string_view labels = headerLine.substr(comma);
    if (labels.size() > 1 && labels.ends_with(',')) labels.remove_suffix(1);
    return std::string(labels);
}

// A part with no line for a data line: one empty marker per label (nothing with -empty).
std::string fillOf(int64_t width, bool empty) {
    std::string fill;
    for (int64_t i = 0; i < width; ++i) fill += empty ? "," : ",--";
    return fill;
}

}  // namespace

void appendChannelLabels(int channel, std::string_view headerLine, std::string& out) {
    const std::string prefix = ",CH" + std::to_string(channel) + " ";
    if (headerLine.empty()) {
        for (std::string_view label : kDefaultChannelLabels) {
            out += prefix;
            out += label;
        }
        return;
    }
    FieldTable fields;
    int count = splitFields(fields, ',', headerLine);
    if (count != 5) printLine("problem with ext-sensor " + std::to_string(channel) + " file!");
    // A field the line lacks gives an empty label; fields after the fifth are not used.
    for (int k = 2; k <= 5; ++k) {
        out += prefix;
        out += k <= count ? fieldAt(fields, k) : std::string_view();
    }
}

std::string findSensorHeader(std::string_view indir, std::string_view namePattern) {
    const std::string searchPattern = std::string(indir) + std::string(namePattern);
    // Names are opened under the folder that was listed, so listing and opening agree.
    const std::string folder(directoryPartOf(searchPattern));
    LineReader reader;
    for (const std::string& name :
         listMatchingFiles(searchPattern, NameCase::extensionEitherCase)) {
        // Only a file that is gone since the listing is skipped: any other error could put
        // the labels of another Sensor file over these columns.
        if (!openLineReader(reader, folder + name)) {
            if (errno == ENOENT) continue;
            throw cannotOpenFile(folder + name, errno);
        }
        const std::string_view header = readLineOrEmpty(reader);
        // A header wider than any station writes is no Sensor file's (the gathering said so).
        if (isTooWideForAStationFile(header)) {
            closeLineReader(reader);
            continue;
        }
        std::string found = labelsOf(header);
        closeLineReader(reader);
        if (!found.empty()) return found;
    }
    return "";
}

std::string buildSpecialPart(std::string_view indir, const GroupHeader& gathered) {
    // Sensor files that disagree are merged under the union of their labels; otherwise the
    // first Sensor header of the card names them, as it always has.
    std::string part =
        gathered.differs ? labelsOf(gathered.line) : findSensorHeader(indir, "??????Sensor-?.CSV");
    if (part.empty()) part = kBuiltInSpecialHeader;
    // The station writes the degree sign of these labels as the single byte F8.
    return replaceAll(part,
                      "\xF8"
                      "C",
                      "\xE2\x84\x83");
}

std::string buildSpecial1Part(std::string_view indir, const GroupHeader& gathered) {
    std::string part =
        gathered.differs ? labelsOf(gathered.line) : findSensorHeader(indir, "??????Sensor1-?.CSV");
    if (part.empty()) part = kBuiltInSpecial1Header;
    return part;
}

int buildMergedHeader(const RunSettings& settings, const Gathering& gathering, MergeFiles& files,
                      std::string_view firstLine) {
    beginOutputFiles(settings, gathering.stationFiles, files);

    // Each part after the default one: its labels, and so its width and its fill.
    std::string header(firstLine);
    std::array<int64_t, kMergedPartCount> widths;
    widths.fill(-1);
    widths[static_cast<size_t>(MergedPart::defaultPart)] = 1 + labelCount(firstLine);
    int channel = 0;
    for (size_t p = 0; p < files.partCount; ++p) {
        SideFile& side = *files.parts[p];
        std::string part;
        MergedPart merged = MergedPart::channels;
        switch (side.role) {
            case GroupRole::channel:
                appendChannelLabels(++channel, side.headerLine, part);
                break;
            case GroupRole::sensor:
                part = buildSpecialPart(settings.indir,
                                        gathering.headers[groupIndexOf(GroupRole::sensor)]);
                merged = MergedPart::special;
                break;
            case GroupRole::sensor1:
                part = buildSpecial1Part(settings.indir,
                                         gathering.headers[groupIndexOf(GroupRole::sensor1)]);
                merged = MergedPart::special1;
                break;
            case GroupRole::allSensors:
                part = labelsOf(side.headerLine);
                // Its Timestamp is the main part's on every line it joins: a second column
                // of one name, which a program reading columns by name cannot tell apart.
                side.skipsTimestamp =
                    part.starts_with(kTimestampLabel) &&
                    (part.size() == kTimestampLabel.size() || part[kTimestampLabel.size()] == ',');
                if (side.skipsTimestamp) part.erase(0, kTimestampLabel.size());
                merged = MergedPart::allSensors;
                break;
            case GroupRole::main:
                break;
        }
        side.width = labelCount(part);
        side.fill = fillOf(side.width, settings.empty);
        int64_t& width = widths[static_cast<size_t>(merged)];
        width = std::max<int64_t>(width, 0) + side.width;
        header += part;
    }

    // The header as the station files wrote it: the WSWin file takes its units from it.
    FieldTable headerFields;
    splitFields(headerFields, ',', header);
    if (settings.empty) removeEmptyMarkers(header);
    if (files.weewx) {
        startWeewxImport(*files.weewx, headerFields,
                         static_cast<int>(1 + std::count(firstLine.begin(), firstLine.end(), ',')));
    }
    if (settings.wswin) {
        startWswinFile(*files.wswin, headerFields, layoutOfParts(widths), settings.empty);
    }
    applyHeaderTextForm(header, settings);
    writeLine(files.merged.writer, header);
    return countedFields(headerFields.count);
}
