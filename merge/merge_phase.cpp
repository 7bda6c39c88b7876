// The merge loop: one merged line for every line of default.csv.
#include "merge/merge_phase.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "io/byte_blocks.h"
#include "io/console.h"
#include "io/run_failure.h"
#include "merge/coverage.h"
#include "merge/merged_header.h"
#include "merge/output_files.h"
#include "text/field_splitter.h"
#include "text/station_time.h"
#include "text/text_forms.h"
#include "text/time_key.h"
#include "wswin/wswin_file.h"

namespace {

std::string groupFilePath(const RunSettings& settings, size_t group) {
    return settings.outdir + std::string(kInputGroups[group].groupFileName);
}

// Opens a group file for reading; false when there is none to read. A group file left by an
// earlier run is read only when it is a regular file of the output folder itself (the run
// only ever leaves such files): anything else there is named on the console and taken as
// absent. Any other error in opening it ends the run, so that a part is never left out in
// silence.
bool openGroupFile(LineReader& reader, const std::string& path) {
    switch (openLeftFile(reader, path)) {
        case LeftFileOpening::opened:
            return true;
        case LeftFileOpening::missing:
            return false;
        case LeftFileOpening::notRegular:
            printLine(path + " is not a regular file of the output folder: not read");
            return false;
        case LeftFileOpening::failed:
            break;
    }
    throw cannotOpenFile(path, errno);
}

// Opens the side files that exist and reads their header lines, then chooses the parts of
// the merged line: only an opened allsensors.csv has one, and a gateway card, whose
// allsensors.csv holds every extra channel and sensor, gets no channel, special and special1
// parts, which none of its files could fill.
void openSideFiles(const RunSettings& settings, const Gathering& gathering, MergeFiles& files) {
    bool consoleSideFile = false;
    bool allSensorsFile = false;
    size_t s = 0;
    for (size_t group = 0; group < kInputGroups.size(); ++group) {
        if (kInputGroups[group].role == GroupRole::main) continue;
        SideFile& side = files.sides[s++];
        side.group = group;
        side.role = kInputGroups[group].role;
        side.fileName = kInputGroups[group].groupFileName;
        // A group file left by an earlier run has the commas of its lines counted.
        side.reader.countCommas = !gathering.headers[group].written;
        if (!openGroupFile(side.reader, groupFilePath(settings, group))) continue;
        side.headerLine = readLineOrEmpty(side.reader);
        side.lineCounter = 1;
        (side.role == GroupRole::allSensors ? allSensorsFile : consoleSideFile) = true;
    }
    const bool consoleParts = consoleSideFile || !allSensorsFile;
    for (SideFile& side : files.sides) {
        const bool part = side.role == GroupRole::allSensors ? isOpen(side.reader) : consoleParts;
        if (part) files.parts[files.partCount++] = &side;
    }
}

// The debug line of a time-key mismatch, naming the side file and its line as for every
// side file; built out of line so that the per-line steps stay small enough to be inlined
// into the merge loop.
void printMismatch(uint64_t defaultLineNumber, std::string_view defaultKey, const SideFile& side,
                   std::string_view sideKey) {
    printDebugLine("default.csv:" + std::to_string(defaultLineNumber) + " *" +
                   std::string(defaultKey) + "* --> " + std::string(side.fileName) + ":" +
                   std::to_string(side.lineCounter) + " *" + std::string(sideKey) + "*");
}

// The time key of the current default line and its time, read on every line for the order
// of the join (the stations' own form is read at once).
struct DefaultKey {
    std::string_view key;
    std::optional<int64_t> seconds;
};

// The seconds of a time key (its trailing comma dropped), or nothing when it holds no
// readable date and time: empty, cut or corrupted.
std::optional<int64_t> secondsOfKey(std::string_view key) {
    if (key.size() <= 1) return std::nullopt;
    key.remove_suffix(1);
    return readTimeColumnSeconds(key, CurrentDate{});
}

void readSideLine(SideFile& side) {
    side.atEnd = !readLine(side.reader, side.currentLine);
    if (side.atEnd) side.currentLine = {};
    side.timeNoted = false;
    ++side.lineCounter;
}

// The values part of the side's current line, which carries the default key: from the first
// comma on, or the whole line without one.
std::string_view valuesPart(SideFile& side, std::string_view sideKey, const MainOrder& order,
                            const DefaultKey& main) {
    side.pending = false;
    noteJoin(side.order, order, main.seconds);
    side.timeNoted = true;
    if (sideKey.empty()) return side.currentLine;
    std::string_view values = side.currentLine.substr(sideKey.size() - 1);
    if (side.skipsTimestamp) {
        const size_t next = values.find(',', 1);
        values = next == std::string_view::npos ? std::string_view() : values.substr(next);
    }
    return values;
}

// True when the side's current line can never join this or a later default line: its time
// comes before the default line's (in the order of their stretches), or cannot be read while
// the default line's can. An unreadable default time orders nothing, and the end of a file
// is kept.
bool comesBefore(SideFile& side, std::string_view sideKey, const MainOrder& order,
                 const DefaultKey& main) {
    if (side.atEnd || !main.seconds) return false;
    const std::optional<int64_t> sideSeconds = secondsOfKey(sideKey);
    if (!side.timeNoted) {
        noteSideTime(side.order, sideSeconds, order);
        side.timeNoted = true;
    }
    return !sideSeconds ||
           orderSideLine(side.order, *sideSeconds, order, *main.seconds) == SideTurn::passOver;
}

void printPassedOver(const SideFile& side, std::string_view sideKey, uint64_t defaultLineNumber,
                     std::string_view defaultKey) {
    printDebugLine(std::string(side.fileName) + ":" + std::to_string(side.lineCounter) + " *" +
                   std::string(sideKey) + "* passed over at default.csv:" +
                   std::to_string(defaultLineNumber) + " *" + std::string(defaultKey) + "*");
}

// The side file's part when its current line does not carry the default key. Lines that
// come before the default line in time have no default line and are passed over, one error
// each; a line that comes after waits with its fill, one error for the default line. Keys
// still join only when equal byte for byte.
[[gnu::noinline]] std::string_view sidePartOutOfStep(bool debug, uint64_t& errors, SideFile& side,
                                                     uint64_t defaultLineNumber,
                                                     const MainOrder& order,
                                                     const DefaultKey& main) {
    const bool channel = side.role == GroupRole::channel;
    std::string_view sideKey = timeKeyOf(side.currentLine);
    while (comesBefore(side, sideKey, order, main)) {
        if (debug) printPassedOver(side, sideKey, defaultLineNumber, main.key);
        ++errors;
        readSideLine(side);
        sideKey = timeKeyOf(side.currentLine);
        if (channel && sideKey.empty()) {
            side.pending = false;
            return side.fill;
        }
        if (sameTimeKey(sideKey, main.key)) return valuesPart(side, sideKey, order, main);
    }
    if (debug) printMismatch(defaultLineNumber, main.key, side, sideKey);
    ++errors;
    side.pending = true;
    return side.fill;
}

// The part of one side file for a data line: the values part of its line when that line
// carries the default key, otherwise its fill (see sidePartOutOfStep). Channels and the
// other side files differ in one rule only: a channel line without a comma gives one fill
// and is never held, while the line of another side file joins a default line whose key is
// empty too.
std::string_view sidePart(bool debug, uint64_t& errors, SideFile& side, uint64_t defaultLineNumber,
                          const MainOrder& order, const DefaultKey& main) {
    if (!isOpen(side.reader)) return side.fill;
    if (!side.pending) readSideLine(side);
    const std::string_view sideKey = timeKeyOf(side.currentLine);
    if (side.role == GroupRole::channel && sideKey.empty()) return side.fill;
    if (sameTimeKey(sideKey, main.key)) return valuesPart(side, sideKey, order, main);
    return sidePartOutOfStep(debug, errors, side, defaultLineNumber, order, main);
}

enum class PieceCheck { none, counted, scanned };

// The default line and the parts of the side files for one data line, in their order,
// with the width each must have. The views point into the readers' buffers and stay valid
// until the next line is read.
struct MergedPieces {
    std::array<std::string_view, kInputGroups.size()> text;
    std::array<int64_t, kInputGroups.size()> width{};
    // How the width of a piece is known on each line: a group file that this run gathered
    // has the width of its header on every line, and its header is its part's (nearly
    // always); one left by an earlier run has its lines counted by its reader; one whose
    // header is not its part's is counted here.
    std::array<PieceCheck, kInputGroups.size()> check{};
    bool anyChecked = false;
    size_t count = 0;
};

// What the checked pieces of a line were found to hold.
struct PiecesCheck {
    std::array<int64_t, kInputGroups.size()> fields{};
    bool widthsDiffer = false;
    bool olderMarkers = false;
};

// Copies the pieces one after the other to out.
void copyPieces(const MergedPieces& pieces, char* out) {
    for (size_t p = 0; p < pieces.count; ++p) {
        const std::string_view piece = pieces.text[p];
        if (piece.empty()) continue;  // the line at a side file's end has no address
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
}

// The fields of each piece that is not a fill, from the commas its reader counted (a side
// part's values begin with the comma before its first value), so that a piece of another
// width than its part (a line cut short when the card was pulled, or one with more fields
// than its header) is seen; and whether an older empty marker may stand in one.
PiecesCheck checkPieces(const MergedPieces& pieces, const MergeFiles& files, bool everyPiece) {
    PiecesCheck check;
    for (size_t p = 0; p < pieces.count; ++p) {
        check.fields[p] = pieces.width[p];
        const std::string_view piece = pieces.text[p];
        const SideFile* side = p == 0 ? nullptr : files.parts[p - 1];
        PieceCheck how = pieces.check[p];
        if (everyPiece && how == PieceCheck::none) how = PieceCheck::scanned;
        if (how == PieceCheck::none || (side != nullptr && piece.data() == side->fill.data())) {
            continue;
        }
        const LineReader& reader = side != nullptr ? side->reader : files.defaultReader;
        const bool counted = how == PieceCheck::counted;
        // A piece of no bytes is the empty line at the end of its file.
        const size_t commas =
            piece.empty() ? 0
            : counted     ? commasOfLastLine(reader)
                          : static_cast<size_t>(std::count(piece.begin(), piece.end(), ','));
        // A part without its file's Timestamp has one comma fewer than its line.
        const bool withoutTimestamp = side != nullptr && side->skipsTimestamp && counted;
        check.fields[p] = static_cast<int64_t>(commas) + (p == 0 ? 1 : 0) -
                          (withoutTimestamp && commas > 0 ? 1 : 0);
        check.widthsDiffer |= check.fields[p] != pieces.width[p];
        check.olderMarkers |= (!counted || olderMarkersMayStand(reader)) && dashBesidePoint(piece);
    }
    return check;
}

void printWidthMismatch(std::string_view fileName, uint64_t lineNumber, int64_t fields,
                        int64_t width) {
    const bool longer = fields > width;
    printDebugLine(std::string(fileName) + " line " + std::to_string(lineNumber) + " has " +
                   std::to_string(longer ? fields - width : width - fields) + " fields " +
                   (longer ? "more than its header: left out" : "fewer than its header: filled"));
}

// The piece cut or filled to its width: the fields beyond it are left out, a missing field
// is an empty marker (nothing with -empty).
void appendPieceOfWidth(std::string_view piece, bool first, int64_t fields, int64_t width,
                        bool empty, std::string& out) {
    if (fields > width) {
        // Keep the text before the comma that opens field width + 1.
        int64_t commas = first ? 1 : 0;
        size_t cut = 0;
        for (; cut < piece.size(); ++cut) {
            if (piece[cut] == ',' && ++commas > width) break;
        }
        out.append(piece.substr(0, cut));
        return;
    }
    out.append(piece);
    for (int64_t i = fields; i < width; ++i) out += empty ? "," : ",--";
}

// Puts the pieces together again with every piece at its width, into out.
void assembleAtWidths(const MergedPieces& pieces, const PiecesCheck& check, bool empty,
                      std::string& out) {
    out.clear();
    for (size_t p = 0; p < pieces.count; ++p) {
        appendPieceOfWidth(pieces.text[p], p == 0, check.fields[p], pieces.width[p], empty, out);
    }
}

// The widths of the pieces, from the header step, and how each is checked on every line.
void setPieceWidths(const Gathering& gathering, const MergeFiles& files,
                    std::string_view defaultHeader, MergedPieces& pieces) {
    const auto labels = [](std::string_view line) {
        return static_cast<int64_t>(std::count(line.begin(), line.end(), ','));
    };
    const auto checkOf = [&](const LineReader& reader, size_t group, int64_t width,
                             bool skipsTimestamp = false) {
        const GroupHeader& gathered = gathering.headers[group];
        if (!isOpen(reader)) return PieceCheck::none;  // it only ever gives its fill
        if (reader.countCommas) return PieceCheck::counted;
        const int64_t gatheredWidth =
            labels(gathered.line) + (group == 0 ? 1 : 0) - (skipsTimestamp ? 1 : 0);
        return gatheredWidth == width ? PieceCheck::none : PieceCheck::scanned;
    };
    pieces.width[0] = 1 + labels(defaultHeader);
    pieces.check[0] = checkOf(files.defaultReader, groupIndexOf(GroupRole::main), pieces.width[0]);
    for (size_t p = 0; p < files.partCount; ++p) {
        const SideFile& side = *files.parts[p];
        pieces.width[1 + p] = side.width;
        pieces.check[1 + p] = checkOf(side.reader, side.group, side.width, side.skipsTimestamp);
    }
    pieces.anyChecked = false;
    for (size_t p = 0; p < pieces.count; ++p) {
        pieces.anyChecked |= pieces.check[p] != PieceCheck::none;
    }
}

// A line whose pieces are not all of their widths, or that holds an older empty
// marker: each piece is cut or filled to its width in line, which then replaces the line
// in merged (the room of the merged file). Returns the new size.
size_t putLineInColumns(const RunSettings& settings, MergeFiles& files, uint64_t lineNumber,
                        const MergedPieces& pieces, const PiecesCheck& check, std::string& line,
                        char*& merged) {
    if (settings.debug) {
        for (size_t p = 0; p < pieces.count; ++p) {
            if (check.fields[p] == pieces.width[p]) continue;
            const SideFile* side = p == 0 ? nullptr : files.parts[p - 1];
            printWidthMismatch(side ? side->fileName : "default.csv",
                               side ? side->lineCounter : lineNumber, check.fields[p],
                               pieces.width[p]);
        }
    }
    assembleAtWidths(pieces, check, settings.empty, line);
    // Some firmware writes a missing reading as "--.-" or "---.-": it becomes "--".
    const size_t size = replaceOlderMarkers(line.data(), line.size());
    merged = lineSpace(files.merged.writer, size + kReadablePast);
    std::memcpy(merged, line.data(), size);
    return size;
}

void startCoverageOf(const MergeFiles& files, std::string_view defaultHeader,
                     CoverageRecorder& coverage) {
    std::vector<std::string_view> names;
    std::vector<bool> open;
    for (size_t p = 0; p < files.partCount; ++p) {
        names.push_back(files.parts[p]->fileName);
        open.push_back(isOpen(files.parts[p]->reader));
    }
    startCoverage(coverage, names, open, defaultHeader);
}

// A part that got its fill had no line for the time of the default line.
inline void noteCoverage(const MergeFiles& files, const MergedPieces& pieces,
                         const DefaultKey& main, std::string_view defaultLine,
                         CoverageRecorder& coverage) {
    noteMainLine(coverage, main.key, main.seconds, defaultLine);
    for (size_t p = 0; p < files.partCount; ++p) {
        notePart(coverage, p, pieces.text[1 + p].data() == files.parts[p]->fill.data(), main.key);
    }
}

void closeMergeFiles(MergeFiles& files) {
    closeLineReader(files.defaultReader);
    finishOutputFiles(files);
    for (SideFile& side : files.sides) closeLineReader(side.reader);
}

}  // namespace

MergeCounts runMergePhase(const RunSettings& settings, const Gathering& gathering) {
    MergeFiles files;
    MergeCounts counts;
    const std::string defaultPath = groupFilePath(settings, groupIndexOf(GroupRole::main));
    files.defaultReader.countCommas = !gathering.headers[groupIndexOf(GroupRole::main)].written;
    if (!openGroupFile(files.defaultReader, defaultPath)) throw cannotOpenFile(defaultPath);
    printLine("merging all files");
    openSideFiles(settings, gathering, files);

    std::string line;  // a line put together again, reused for every line that needs it
    MainOrder order;   // the stretches of default.csv's times
    CoverageRecorder coverage;
    MergedPieces pieces;
    pieces.count = 1 + files.partCount;
    std::string_view defaultLine;
    while (readLine(files.defaultReader, defaultLine)) {
        uint64_t lineNumber = ++counts.defaultLines;
        if (lineNumber == 1) {
            counts.headerFields = buildMergedHeader(settings, gathering, files, defaultLine);
            setPieceWidths(gathering, files, defaultLine, pieces);
            startCoverageOf(files, defaultLine, coverage);
            continue;
        }
        const std::string_view defaultKey = timeKeyOf(defaultLine);
        pieces.text[0] = defaultLine;
        // A main file of one field keeps the comma after each time for the join; the
        // merged line has the time alone there, before the side parts.
        if (pieces.width[0] == 1 && !defaultKey.empty() &&
            defaultLine.size() == defaultKey.size()) {
            pieces.text[0].remove_suffix(1);
        }
        const DefaultKey main{defaultKey, secondsOfKey(defaultKey)};
        noteMainTime(order, main.seconds);
        for (size_t p = 0; p < files.partCount; ++p) {
            pieces.text[1 + p] =
                sidePart(settings.debug, counts.errors, *files.parts[p], lineNumber, order, main);
        }
        noteCoverage(files, pieces, main, defaultLine, coverage);
        size_t size = 0;
        for (size_t p = 0; p < pieces.count; ++p) size += pieces.text[p].size();

        // The line is put together in the merged file's buffer and changed there.
        char* merged = lineSpace(files.merged.writer, size + kReadablePast);
        copyPieces(pieces, merged);
        // The gathering gave every line with a time its width; a line without one has not
        // been given a width, to keep its key empty for the join.
        if (pieces.anyChecked || defaultKey.empty()) {
            if (const PiecesCheck check = checkPieces(pieces, files, defaultKey.empty());
                check.widthsDiffer || check.olderMarkers) {
                size = putLineInColumns(settings, files, lineNumber, pieces, check, line, merged);
            }
        }
        // With the empty-marker rule, gathered lines and fills hold no marker any more, so
        // the line is only copied once more when one stands in it after all (a group file
        // left by an earlier run, or two pieces that meet in a "--"; PERFORMANCE.md).
        if (settings.empty && containsEmptyMarker(merged, size)) {
            line.reserve(size + kReadablePast);  // one allocation of the size at most
            line.assign(merged, size);
            line.resize(size + kReadablePast);  // the copy reads whole blocks
            size = copyWithoutEmptyMarkers(line.data(), size, merged);
        }
        if (files.wswin) writeWswinRow(*files.wswin, std::string_view(merged, size));
        if (files.weewx) noteWeewxLine(*files.weewx, defaultKey, std::string_view(merged, size));
        if (settings.csv) copyExcelForm(merged, size, merged);
        commitLine(files.merged.writer, size);
    }
    if (files.wswin) counts.wswinFields = countedFields(files.wswin->dataFields.count);
    counts.coverage = finishCoverage(coverage);
    if (files.weewx) counts.weewx = writeWeewxImportConfig(*files.weewx, settings);
    closeMergeFiles(files);
    return counts;
}
