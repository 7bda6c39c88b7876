// The merge loop: one merged line for every line of default.csv.
#include "merge/merge_phase.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "gather/group_concatenation.h"
#include "io/byte_blocks.h"
#include "io/console.h"
#include "io/run_failure.h"
#include "merge/merged_header.h"
#include "text/text_forms.h"
#include "text/time_key.h"
#include "wswin/wswin_file.h"

namespace {

// The fill texts: empty markers for a side file that has no line for a data line.
// With the empty-marker rule they are written without their markers at once; each
// marker stands between commas, so removing it later would give the same bytes.
struct FillTexts {
    std::string_view channel;
    std::string_view special1;
    std::string special;  // one marker per label of the special part
};

FillTexts makeFills(bool empty, size_t specialLabels) {
    FillTexts fills;
    fills.channel = empty ? ",,,," : ",--,--,--,--";
    fills.special1 = empty ? ",,,,,,,," : ",--,--,--,--,--,--,--,--";
    for (size_t i = 0; i < specialLabels; ++i) fills.special += empty ? "," : ",--";
    return fills;
}

// The group files the merge reads stand in the gathering's group table in the order of
// the pieces of a merged line: default.csv, the eight channels, special.csv, special1.csv.
constexpr size_t kDefaultGroup = 0;
constexpr size_t kSpecialGroup = 9;
constexpr size_t kSpecial1Group = 10;

std::string groupFilePath(const RunSettings& settings, size_t group) {
    return settings.outdir + std::string(kInputGroups[group].groupFileName);
}

// Opens the side files that exist and reads past their header lines.
void openSideFiles(const RunSettings& settings, MergeFiles& files) {
    for (size_t n = 1; n <= 8; ++n) {
        ChannelRecord& channel = files.channels[n - 1];
        channel.fileName = kInputGroups[n].groupFileName;
        if (!openLineReader(channel.reader, groupFilePath(settings, n))) continue;
        channel.headerLine = readLineOrEmpty(channel.reader);
        channel.lineCounter = 1;
    }
    // Their first lines are headers; the merged header takes its special parts elsewhere.
    if (openLineReader(files.special.reader, groupFilePath(settings, kSpecialGroup))) {
        readLineOrEmpty(files.special.reader);
    }
    if (openLineReader(files.special1.reader, groupFilePath(settings, kSpecial1Group))) {
        readLineOrEmpty(files.special1.reader);
    }
}

// The debug lines of a time-key mismatch, built out of line so that the per-line steps
// stay small enough to be inlined into the merge loop.
void printChannelMismatch(uint64_t defaultLineNumber, std::string_view defaultKey,
                          const ChannelRecord& channel, std::string_view channelKey) {
    printDebugLine("default.csv:" + std::to_string(defaultLineNumber) + " *" +
                   std::string(defaultKey) + "* --> " + std::string(channel.fileName) + ":" +
                   std::to_string(channel.lineCounter) + " *" + std::string(channelKey) + "*");
}

void printSideMismatch(uint64_t defaultLineNumber, std::string_view defaultKey,
                       std::string_view sideKey) {
    printDebugLine(std::to_string(defaultLineNumber) + " *" + std::string(defaultKey) + "* --> *" +
                   std::string(sideKey) + "*");
}

// The section of one channel for a data line: the values part of its line when that line
// carries the default key, otherwise the fill.
std::string_view channelSection(bool debug, uint64_t& errors, ChannelRecord& channel,
                                uint64_t defaultLineNumber, std::string_view defaultKey,
                                std::string_view fill) {
    if (!isOpen(channel.reader)) return fill;
    if (!channel.pending) {
        channel.currentLine = readLineOrEmpty(channel.reader);
        ++channel.lineCounter;
    }
    const std::string_view channelKey = timeKeyOf(channel.currentLine);
    // A line without a comma only gives one fill; it is never held.
    if (channelKey.empty()) return fill;
    if (sameTimeKey(channelKey, defaultKey)) {
        channel.pending = false;
        return channel.currentLine.substr(channelKey.size() - 1);
    }
    if (debug) printChannelMismatch(defaultLineNumber, defaultKey, channel, channelKey);
    ++errors;
    channel.pending = true;
    return fill;
}

// The section of special.csv or special1.csv: a line joins only on an equal key (both may
// be empty); otherwise it is held until a default line with its key comes.
std::string_view sideSection(bool debug, uint64_t& errors, SideFile& side,
                             uint64_t defaultLineNumber, std::string_view defaultKey,
                             std::string_view fill) {
    if (!isOpen(side.reader)) return fill;
    if (!side.pending) side.currentLine = readLineOrEmpty(side.reader);
    const std::string_view sideKey = timeKeyOf(side.currentLine);
    if (sameTimeKey(sideKey, defaultKey)) {
        side.pending = false;
        // The values part: from the first comma on, or the whole line without one.
        return sideKey.empty() ? side.currentLine : side.currentLine.substr(sideKey.size() - 1);
    }
    if (debug) printSideMismatch(defaultLineNumber, defaultKey, sideKey);
    ++errors;
    side.pending = true;
    return fill;
}

// The default line and the ten side sections of one data line, in their order. The
// views point into the readers' buffers and stay valid until the next line is read.
using MergedPieces = std::array<std::string_view, 11>;

// Copies the pieces one after the other to out.
void copyPieces(const MergedPieces& pieces, char* out) {
    for (std::string_view piece : pieces) {
        if (piece.empty()) continue;  // the line at a side file's end has no address
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
}

void closeMergeFiles(MergeFiles& files) {
    closeLineReader(files.defaultReader);
    closeLineWriter(files.merged);
    if (files.wswin) closeLineWriter(files.wswin->file);
    for (ChannelRecord& channel : files.channels) closeLineReader(channel.reader);
    closeLineReader(files.special.reader);
    closeLineReader(files.special1.reader);
}

}  // namespace

MergeCounts runMergePhase(const RunSettings& settings, const std::vector<FileIdentity>& gathered) {
    MergeFiles files;
    MergeCounts counts;
    const std::string defaultPath = groupFilePath(settings, kDefaultGroup);
    if (!openLineReader(files.defaultReader, defaultPath)) throw cannotOpenFile(defaultPath);
    printLine("merging all files");
    openSideFiles(settings, files);

    // When special.csv has no line for a data line, its section holds one empty marker
    // per label of the special part, so that every data line has the header's fields.
    FillTexts fills;
    std::string line;  // the line before the empty-marker rule, reused for every line
    MergedPieces pieces;
    std::string_view defaultLine;
    while (readLine(files.defaultReader, defaultLine)) {
        uint64_t lineNumber = ++counts.defaultLines;
        if (lineNumber == 1) {
            const MergedHeader header = buildMergedHeader(settings, gathered, files, defaultLine);
            counts.headerFields = header.fields;
            fills = makeFills(settings.empty, header.specialLabels);
            continue;
        }
        const std::string_view defaultKey = timeKeyOf(defaultLine);
        if (files.weewx) noteWeewxTime(files.weewx->times, defaultKey);
        pieces[0] = defaultLine;
        for (size_t n = 0; n < 8; ++n) {
            pieces[1 + n] = channelSection(settings.debug, counts.errors, files.channels[n],
                                           lineNumber, defaultKey, fills.channel);
        }
        pieces[9] = sideSection(settings.debug, counts.errors, files.special, lineNumber,
                                defaultKey, fills.special);
        pieces[10] = sideSection(settings.debug, counts.errors, files.special1, lineNumber,
                                 defaultKey, fills.special1);
        size_t size = 0;
        for (std::string_view piece : pieces) size += piece.size();

        // The line is put together in the merged file's buffer and changed there. With
        // the empty-marker rule, gathered lines and fills hold no marker any more, so the
        // line is only copied once more when one stands in it after all (a group file left
        // by an earlier run, or two pieces that meet in a "--"; PERFORMANCE.md).
        char* merged = lineSpace(files.merged, size + kReadablePast);
        copyPieces(pieces, merged);
        if (settings.empty && containsEmptyMarker(merged, size)) {
            line.assign(merged, size);
            line.resize(size + kReadablePast);  // the copy reads whole blocks
            size = copyWithoutEmptyMarkers(line.data(), size, merged);
        }
        if (files.wswin) writeWswinRow(*files.wswin, std::string_view(merged, size));
        if (settings.csv) copyExcelForm(merged, size, merged);
        commitLine(files.merged, size);
    }
    if (files.wswin) counts.wswinFields = files.wswin->dataFields.count;
    closeMergeFiles(files);
    if (files.weewx) counts.weewxReadings = writeWeewxImportConfig(*files.weewx, settings);
    return counts;
}
