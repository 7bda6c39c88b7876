// Builds and writes the merged header line.
#include "merge/merged_header.h"

#include <algorithm>

#include "gather/file_discovery.h"
#include "io/console.h"
#include "io/line_reader.h"
#include "io/run_failure.h"
#include "merge/output_identity.h"
#include "text/field_splitter.h"
#include "text/text_forms.h"
#include "wswin/wswin_file.h"

namespace {

constexpr std::string_view kDefaultChannelLabels[4] = {"Temperature", "Dewpoint", "HeatIndex",
                                                       "Humidity"};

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
    for (const std::string& name : listMatchingFiles(searchPattern)) {
        if (!openLineReader(reader, folder + name)) continue;  // unreadable: try the next one
        const std::string_view firstLine = readLineOrEmpty(reader);
        size_t comma = firstLine.find(',');
        std::string found =
            comma == std::string_view::npos ? "" : std::string(firstLine.substr(comma));
        closeLineReader(reader);
        if (!found.empty()) return found;
    }
    return "";
}

std::string buildSpecialPart(std::string_view indir) {
    std::string part = findSensorHeader(indir, "??????Sensor-?.CSV");
    if (part.empty()) part = kBuiltInSpecialHeader;
    // The station writes the degree sign of these labels as the single byte F8.
    return replaceAll(part,
                      "\xF8"
                      "C",
                      "\xE2\x84\x83");
}

std::string buildSpecial1Part(std::string_view indir) {
    std::string part = findSensorHeader(indir, "??????Sensor1-?.CSV");
    if (part.empty()) part = kBuiltInSpecial1Header;
    return part;
}

MergedHeader buildMergedHeader(const RunSettings& settings,
                               const std::vector<FileIdentity>& gathered, MergeFiles& files,
                               std::string_view firstLine) {
    const std::string mergedPath = settings.outdir + settings.mergedName;
    if (isGroupFileName(settings.mergedName) || namesFileTheRunReads(mergedPath, gathered, files) ||
        !createLineWriter(files.merged, mergedPath)) {
        throw cannotWriteFile(mergedPath);
    }

    std::string header(firstLine);
    for (int n = 1; n <= 8; ++n) appendChannelLabels(n, files.channels[n - 1].headerLine, header);
    const std::string specialPart = buildSpecialPart(settings.indir);
    const std::string special1Part = buildSpecial1Part(settings.indir);
    header += specialPart;
    header += special1Part;

    // The header as the station files wrote it: the WSWin file takes its units from it.
    FieldTable headerFields;
    splitFields(headerFields, ',', header);
    MergedHeader merged;
    merged.fields = headerFields.count;
    // Every part after the default part has a comma before each of its labels.
    merged.specialLabels =
        static_cast<size_t>(std::count(specialPart.begin(), specialPart.end(), ','));
    if (settings.empty) removeEmptyMarkers(header);
    if (settings.weewx) {
        files.weewx = std::make_unique<WeewxImport>();
        startWeewxImport(*files.weewx, settings, headerFields,
                         static_cast<int>(1 + std::count(firstLine.begin(), firstLine.end(), ',')));
        if (namesFileTheRunReads(files.weewx->path, gathered, files)) {
            throw cannotWriteFile(files.weewx->path);
        }
    }
    if (settings.wswin) {
        const std::string wswinPath = settings.outdir + settings.wswinName;
        if (namesFileTheRunReads(wswinPath, gathered, files)) {
            throw cannotWriteFile(wswinPath);
        }
        const MergedLayout layout{1 + std::count(firstLine.begin(), firstLine.end(), ','),
                                  static_cast<int64_t>(merged.specialLabels),
                                  std::count(special1Part.begin(), special1Part.end(), ',')};
        files.wswin = std::make_unique<WswinWriter>();
        startWswinFile(*files.wswin, wswinPath, headerFields, layout, settings.empty);
    }
    applyHeaderTextForm(header, settings);
    writeLine(files.merged, header);
    return merged;
}
