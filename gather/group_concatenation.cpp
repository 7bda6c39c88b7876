// Group concatenation of the station files of each input group.
#include "gather/group_concatenation.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "gather/file_discovery.h"
#include "gather/group_layout.h"
#include "io/byte_blocks.h"
#include "io/console.h"
#include "io/first_line.h"
#include "io/line_reader.h"
#include "io/line_writer.h"
#include "io/run_failure.h"
#include "io/whole_file.h"
#include "text/text_forms.h"
#include "text/time_key.h"

namespace {

struct GroupCounts {
    int64_t read = 0;     // every line read, header lines included
    int64_t written = 0;  // data lines written; the header line is not counted
    int64_t dropped = 0;  // data lines left out for a repeated time
    int64_t files = 0;    // station files that had at least one line
};

// A station file that has a line: its name and how its lines are laid out.
struct StationFile {
    std::string name;
    FileLayout layout;
};

std::string groupReportLine(const GroupCounts& counts, std::string_view groupFilePath) {
    std::string line = "r/w " + std::to_string(counts.read) + "/" + std::to_string(counts.written) +
                       " lines with " + std::to_string(counts.dropped) + " errors in " +
                       std::to_string(counts.files) + " files to ";
    line.append(groupFilePath);
    return line;
}

void appendNumber(std::string& text, int64_t number) {
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void printDroppedLine(std::string& text, std::string_view fileName, int64_t lineNumber,
                      std::string_view previousKey) {
    text.assign(fileName);
    text.append(" line ");
    appendNumber(text, lineNumber);
    text.append(" has same time as predecessor: ");
    text.append(previousKey);
    text.append(" ignored");
    printDebugLine(text);
}

// A data line of another width than its header: its surplus fields are left out, its
// missing ones filled.
void printOtherWidth(std::string& text, std::string_view fileName, int64_t lineNumber,
                     size_t fields, size_t width) {
    text.assign(fileName);
    text.append(" line ");
    appendNumber(text, lineNumber);
    text.append(" has ");
    appendNumber(text, static_cast<int64_t>(fields > width ? fields - width : width - fields));
    text.append(fields > width ? " fields more than its header: left out"
                               : " fields fewer than its header: filled");
    printDebugLine(text);
}

// Zero bytes that began a line (the stretch a power cut leaves on a card) were left out: a
// line of nothing else is dropped, and either way a debug line says so.
void printLeftOutZeros(std::string& text, std::string_view fileName, int64_t lineNumber,
                       size_t zeros, bool dropped) {
    text.assign(fileName);
    text.append(" line ");
    appendNumber(text, lineNumber);
    text.append(dropped ? " holds only " : " begins with ");
    appendNumber(text, static_cast<int64_t>(zeros));
    text.append(dropped ? " zero bytes: dropped" : " zero bytes: left out");
    printDebugLine(text);
}

// Reads the first line of every station file, so that the group header is known before
// the first data line is written. Files without a line are opened and left out.
std::vector<StationFile> readHeaders(std::string_view directoryPart,
                                     const std::vector<std::string>& fileNames,
                                     GroupGathering& gathering, GroupLayout& group) {
    std::vector<StationFile> files;
    std::string path;
    std::string header;
    for (const std::string& fileName : fileNames) {
        path.assign(directoryPart);
        path.append(fileName);
        FileIdentity identity;
        const FirstLineOutcome outcome = readFirstLine(path, header, identity);
        if (outcome == FirstLineOutcome::cannotOpen) throw cannotOpenFile(path, errno);
        gathering.opened.push_back(std::move(identity));
        if (outcome == FirstLineOutcome::noLine) continue;
        if (isTooWideForAStationFile(header)) {
            printLine(fileName + " has a header of more than " +
                      std::to_string(kMostStationHeaderFields) +
                      " fields, as no station writes: left out");
            continue;
        }
        files.push_back(StationFile{fileName, fileLayoutOf(header)});
        addToGroup(group, files.back().layout);
    }
    const std::vector<std::string>* first = files.empty() ? nullptr : &files.front().layout.fields;
    for (StationFile& file : files) {
        file.layout.copy = lineCopyOf(file.layout, group);
        if (file.layout.fields != *first) {
            gathering.header.differs = true;
            printLine(file.name + " has another header: its columns are placed by name");
        }
    }
    return files;
}

// Writes one data line, with every empty marker removed when empty is set. line must stay
// readable for kReadablePast bytes past its end.
inline void writeDataLine(LineWriter& writer, std::string_view line, bool empty) {
    if (empty) {
        char* room = lineSpace(writer, line.size() + kReadablePast);
        commitLine(writer, copyWithoutEmptyMarkers(line.data(), line.size(), room));
    } else {
        writeLine(writer, line);
    }
}

}  // namespace

GroupGathering concatenateGroup(const RunSettings& settings, std::string_view searchPattern,
                                std::string_view groupFilePath, NameCase nameCase) {
    const std::string_view directoryPart = directoryPartOf(searchPattern);
    GroupGathering gathering;
    GroupLayout group;
    const std::vector<StationFile> files =
        readHeaders(directoryPart, listMatchingFiles(searchPattern, nameCase), gathering, group);

    GroupCounts counts;
    LineReader station;
    WholeFile groupFile;
    std::string stationPath;
    KeptTimeKey previousKey;  // a copy: the line it came from is gone after the next read
    std::string debugText;
    std::string placed;  // a line laid out by name, reused
    PlacedLine placedRoom;
    const std::string_view fill = settings.empty ? "" : "--";
    // The fills after a line whose header is the start of the group header.
    std::string fills;
    for (size_t i = 0; i < group.fields.size(); ++i) fills += settings.empty ? "," : ",--";
    const auto fillsAfter = [&](const StationFile& file) {
        const size_t missing = group.fields.size() - file.layout.fields.size();
        return std::string_view(fills).substr(0, missing * (settings.empty ? 1 : 3));
    };
    std::string_view line;

    for (const StationFile& file : files) {
        stationPath.assign(directoryPart);
        stationPath.append(file.name);
        // A group file begun under its temporary name is removed on the way out.
        station.countCommas = true;
        station.leavesOutLeadingZeros = true;
        if (!openLineReader(station, stationPath)) throw cannotOpenFile(stationPath, errno);
        // The header was read before; the file may have lost its bytes since.
        if (!readLine(station, line)) {
            closeLineReader(station);
            continue;
        }
        ++counts.files;
        if (!isOpen(groupFile.writer)) {
            if (!beginWholeFile(groupFile, groupFilePath)) {
                throw cannotWriteFile(groupFilePath, errno);
            }
            gathering.header.written = true;
            gathering.header.line = groupHeaderLine(group);
            writeLine(groupFile.writer, gathering.header.line);
        }
        int64_t lineNumber = 1;
        keepTimeKey(previousKey, {});
        while (readLine(station, line)) {
            ++lineNumber;
            if (const size_t zeros = station.leadingZerosOfLastLine; zeros != 0) {
                const bool onlyZeros = line.empty();
                if (settings.debug) {
                    printLeftOutZeros(debugText, file.name, lineNumber, zeros, onlyZeros);
                }
                if (onlyZeros) {
                    ++counts.dropped;
                    continue;
                }
            }
            // Dropping is decided on the line as read, before any "--" is removed, and
            // only against the line last written from the same station file.
            const std::string_view timeKey = timeKeyOf(line);
            if (sameTimeKey(timeKey, keptTimeKey(previousKey))) {
                ++counts.dropped;
                if (settings.debug) {
                    printDroppedLine(debugText, file.name, lineNumber, keptTimeKey(previousKey));
                }
                continue;
            }
            keepTimeKey(previousKey, timeKey);
            ++counts.written;
            // Gateways end every line with a comma that opens no field.
            std::string_view values = line;
            size_t fields = commasOfLastLine(station) + 1;
            if (file.layout.endsWithComma && values.ends_with(',')) {
                values.remove_suffix(1);
                --fields;
            }
            // The scan that found the line counted its commas: a line cut short (a card
            // pulled while the station wrote) or one with more fields than its header is
            // seen without a second look at the line.
            const size_t width = file.layout.fields.size();
            const bool olderMarkers = olderMarkersMayStand(station) && dashBesidePoint(values);
            // A line without a comma has no time and no columns: it is written as it is, and
            // the merge gives it its width after joining, so that its empty key stays empty.
            if ((file.layout.copy == LineCopy::whole && fields == width && !olderMarkers) ||
                timeKey.empty()) {
                writeDataLine(groupFile.writer, values, settings.empty);
                continue;
            }
            if (file.layout.copy != LineCopy::byName && fields == width) {
                // The group header goes on where the file's ends: only the fills follow.
                placed.assign(values);
                placed.append(fillsAfter(file));
            } else {
                // Every field goes to its place in the group layout; a line of another width
                // than its header gets fills or loses the fields that have no place.
                placeFields(values, file.layout, group.fields.size(), fill, placedRoom, placed);
                if (settings.debug && fields != width) {
                    printOtherWidth(debugText, file.name, lineNumber, fields, width);
                }
            }
            size_t size = placed.size();
            // Some firmware writes a missing reading as "--.-" or "---.-": it becomes "--"
            // (the empty-marker rule removes it whole).
            if (olderMarkers && !settings.empty) size = replaceOlderMarkers(placed.data(), size);
            placed.resize(size);
            placed.append(kReadablePast, '\0');
            writeDataLine(groupFile.writer, std::string_view(placed.data(), size), settings.empty);
        }
        counts.read += lineNumber;
        closeLineReader(station);
    }
    if (isOpen(groupFile.writer) && !finishWholeFile(groupFile)) {
        throw cannotWriteFile(groupFilePath, errno);
    }
    printLine(groupReportLine(counts, groupFilePath));
    return gathering;
}

Gathering gatherAllGroups(const RunSettings& settings) {
    Gathering gathering;
    std::string searchPattern;
    std::string groupFilePath;
    // What killed runs left, also for the groups that have no station file this time.
    for (const InputGroup& group : kInputGroups) {
        removeLeftover(partPathOf(settings.outdir + std::string(group.groupFileName)));
    }
    for (size_t i = 0; i < kInputGroups.size(); ++i) {
        const InputGroup& group = kInputGroups[i];
        searchPattern.assign(settings.indir);
        searchPattern.append(group.namePattern);
        if (group.role == GroupRole::allSensors &&
            listMatchingFiles(searchPattern, group.nameCase).empty()) {
            continue;
        }
        groupFilePath.assign(settings.outdir);
        groupFilePath.append(group.groupFileName);
        GroupGathering gathered;
        try {
            gathered = concatenateGroup(settings, searchPattern, groupFilePath, group.nameCase);
        } catch (const std::bad_alloc&) {
            // A reader or writer that cannot grow for a long line names its own file.
            throw outOfMemory("writing", groupFilePath);
        }
        gathering.stationFiles.insert(gathering.stationFiles.end(),
                                      std::make_move_iterator(gathered.opened.begin()),
                                      std::make_move_iterator(gathered.opened.end()));
        gathering.headers[i] = std::move(gathered.header);
    }
    return gathering;
}
