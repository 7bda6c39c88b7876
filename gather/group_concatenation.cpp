// Group concatenation of the station files of each input group.
#include "gather/group_concatenation.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "gather/file_discovery.h"
#include "io/byte_blocks.h"
#include "io/console.h"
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

std::string groupReportLine(const GroupCounts& counts, std::string_view groupFilePath) {
    std::string line = "r/w " + std::to_string(counts.read) + "/" + std::to_string(counts.written) +
                       " lines with " + std::to_string(counts.dropped) + " errors in " +
                       std::to_string(counts.files) + " files to ";
    line.append(groupFilePath);
    return line;
}

void printDroppedLine(std::string& text, std::string_view fileName, int64_t lineNumber,
                      std::string_view previousKey) {
    text.assign(fileName);
    text.append(" line ");
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, lineNumber).ptr);
    text.append(" has same time as predecessor: ");
    text.append(previousKey);
    text.append(" ignored");
    printDebugLine(text);
}

// The path as opened and the file behind the open descriptor.
FileIdentity identityOf(const LineReader& station) {
    FileIdentity identity;
    if (!identityOfOpenFile(station.fd, station.path, identity)) {
        throw ioFailure("read", station.path, errno);
    }
    return identity;
}

}  // namespace

std::vector<FileIdentity> concatenateGroup(const RunSettings& settings,
                                           std::string_view searchPattern,
                                           std::string_view groupFilePath) {
    const std::string_view directoryPart = directoryPartOf(searchPattern);
    const std::vector<std::string> fileNames = listMatchingFiles(searchPattern);
    std::vector<FileIdentity> gathered;
    GroupCounts counts;
    LineReader station;
    WholeFile groupFile;
    std::string stationPath;
    std::string previousKey;  // a copy: the line it came from is gone after the next read
    std::string debugText;
    std::string_view line;

    for (const std::string& fileName : fileNames) {
        stationPath.assign(directoryPart);
        stationPath.append(fileName);
        // A group file begun under its temporary name is removed on the way out.
        if (!openLineReader(station, stationPath)) throw cannotOpenFile(stationPath);
        gathered.push_back(identityOf(station));
        if (!readLine(station, line)) {
            closeLineReader(station);
            continue;
        }
        // Only the group's first header line is kept; later ones are skipped whatever
        // they hold.
        ++counts.files;
        if (!isOpen(groupFile.writer)) {
            if (!beginWholeFile(groupFile, groupFilePath)) throw cannotWriteFile(groupFilePath);
            writeLine(groupFile.writer, line);
        }
        int64_t lineNumber = 1;
        previousKey.clear();
        while (readLine(station, line)) {
            ++lineNumber;
            // Dropping is decided on the line as read, before any "--" is removed, and
            // only against the line last written from the same station file.
            const std::string_view timeKey = timeKeyOf(line);
            if (sameTimeKey(timeKey, previousKey)) {
                ++counts.dropped;
                if (settings.debug) printDroppedLine(debugText, fileName, lineNumber, previousKey);
                continue;
            }
            if (settings.empty) {
                char* room = lineSpace(groupFile.writer, line.size() + kReadablePast);
                commitLine(groupFile.writer,
                           copyWithoutEmptyMarkers(line.data(), line.size(), room));
            } else {
                writeLine(groupFile.writer, line);
            }
            ++counts.written;
            previousKey.assign(timeKey);
        }
        counts.read += lineNumber;
        closeLineReader(station);
    }
    if (isOpen(groupFile.writer) && !finishWholeFile(groupFile)) {
        throw cannotWriteFile(groupFilePath);
    }
    printLine(groupReportLine(counts, groupFilePath));
    return gathered;
}

std::vector<FileIdentity> gatherAllGroups(const RunSettings& settings) {
    std::vector<FileIdentity> gathered;
    std::string searchPattern;
    std::string groupFilePath;
    // What killed runs left, also for the groups that have no station file this time.
    for (const InputGroup& group : kInputGroups) {
        removeLeftover(partPathOf(settings.outdir + std::string(group.groupFileName)));
    }
    for (const InputGroup& group : kInputGroups) {
        searchPattern.assign(settings.indir);
        searchPattern.append(group.namePattern);
        groupFilePath.assign(settings.outdir);
        groupFilePath.append(group.groupFileName);
        std::vector<FileIdentity> opened;
        try {
            opened = concatenateGroup(settings, searchPattern, groupFilePath);
        } catch (const std::bad_alloc&) {
            // A reader or writer that cannot grow for a long line names its own file.
            throw outOfMemory("writing", groupFilePath);
        }
        gathered.insert(gathered.end(), std::make_move_iterator(opened.begin()),
                        std::make_move_iterator(opened.end()));
    }
    return gathered;
}
