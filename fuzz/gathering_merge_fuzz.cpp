// Fuzz target: a small random station folder, gathered and merged by the whole run,
// checked against a plain model of group concatenation.
#include <dirent.h>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/run.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "gather/group_concatenation.h"
#include "io/console.h"
#include "testing/console_capture.h"
#include "testing/console_lines.h"
#include "text/reading_name.h"
#include "text/station_time.h"

namespace {

struct StationFile {
    std::string name;
    std::string orderKey;  // the name as name order compares it
    std::string bytes;
};

// Name order compares bytes as unsigned values after turning "A" to "Z" and the
// Latin-1 capitals 0xC0 to 0xDE (but 0xD7) into their lower-case forms.
std::string orderKeyOf(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        unsigned char byte = static_cast<unsigned char>(c);
        bool capital =
            (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
        if (capital) c = static_cast<char>(byte + 0x20);
    }
    return key;
}

// Zero bytes that begin a line are the stretch a power cut leaves on a card: left out.
size_t leadingZeros(std::string_view line) {
    const size_t first = line.find_first_not_of('\0');
    return first == std::string_view::npos ? line.size() : first;
}

// The lines of a file: LF, CR and CR LF end a line; the last line needs no line end.
std::vector<std::string_view> linesOf(std::string_view bytes) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

std::string withoutEmptyMarkers(std::string_view line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '-' && i + 1 < line.size() && line[i + 1] == '-') {
            ++i;
        } else {
            out.push_back(line[i]);
        }
    }
    return out;
}

std::vector<std::string> fieldsOf(std::string_view line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t comma = line.find(',', start);
        fields.emplace_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// A field that is exactly an older empty marker is one: "--", or nothing with -empty;
// elsewhere -empty removes every "--".
std::string markersAsWritten(std::string_view line, bool empty) {
    std::string out;
    const std::vector<std::string> fields = fieldsOf(line);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        const bool older = fields[i] == "--.-" || fields[i] == "---.-";
        const std::string field = older ? "--" : fields[i];
        out += empty ? withoutEmptyMarkers(field) : field;
    }
    return out;
}

std::string_view timeKeyOf(std::string_view line) {
    size_t comma = line.find(',');
    return comma == std::string_view::npos ? std::string_view() : line.substr(0, comma + 1);
}

// What concatenating one group must give.
struct GroupModel {
    int64_t read = 0, written = 0, dropped = 0, files = 0;
    bool listed = false;  // the group has station files, maybe only empty ones
    bool created = false;
    std::string bytes;                   // the group file
    std::vector<std::string> dataLines;  // its data lines, as written
    size_t headerFields = 0;             // fields of the group header
};

// A station file's header: its fields (time first), and whether its lines end with a
// comma that opens no field.
struct Header {
    std::vector<std::string> fields;
    bool closingComma = false;
};

// A file gives a header unless it has no line, its first line holds only zero bytes, or
// that line has more fields than any station writes (1000).
bool hasHeader(const std::vector<std::string_view>& lines) {
    if (lines.empty()) return false;
    std::string_view header = lines[0];
    const size_t zeros = leadingZeros(header);
    header.remove_prefix(zeros);
    if (zeros != 0 && header.empty()) return false;
    if (header.ends_with(',')) header.remove_suffix(1);
    return std::count(header.begin(), header.end(), ',') < 1000;
}

GroupModel modelGroup(std::vector<const StationFile*> files, bool empty) {
    // Names equal in name order all come, by their plain bytes.
    std::sort(files.begin(), files.end(), [](const StationFile* a, const StationFile* b) {
        return std::tie(a->orderKey, a->name) < std::tie(b->orderKey, b->name);
    });
    GroupModel model;
    model.listed = !files.empty();
    // The group header: the first header's fields, then each later field not yet there
    // (a text twice in one header is two fields); each file's fields go to their places.
    std::vector<std::string> group;
    std::vector<Header> headers;
    std::vector<std::vector<size_t>> places;
    for (const StationFile* file : files) {
        const std::vector<std::string_view> lines = linesOf(file->bytes);
        if (!hasHeader(lines)) continue;
        Header header;
        std::string_view line = lines[0].substr(leadingZeros(lines[0]));
        header.closingComma = !line.empty() && line.back() == ',';
        if (header.closingComma) line.remove_suffix(1);
        header.fields = fieldsOf(line);
        std::vector<size_t> place(header.fields.size(), 0);
        if (group.empty()) group.push_back(header.fields[0]);
        for (size_t i = 1; i < header.fields.size(); ++i) {
            // Fields are one reading when their names and units are one written another way.
            const std::string key = readingKey(header.fields[i]);
            const size_t occurrence = static_cast<size_t>(
                std::count_if(header.fields.begin() + 1, header.fields.begin() + i,
                              [&](const std::string& field) { return readingKey(field) == key; }));
            size_t seen = 0;
            size_t at = 0;
            for (size_t g = 1; g < group.size() && at == 0; ++g) {
                if (readingKey(group[g]) == key && seen++ == occurrence) at = g;
            }
            if (at == 0) {
                at = group.size();
                group.push_back(header.fields[i]);
            }
            place[i] = at;
        }
        headers.push_back(std::move(header));
        places.push_back(std::move(place));
    }
    model.headerFields = group.size();
    size_t withLines = 0;
    for (const StationFile* file : files) {
        std::string_view previousKey;
        bool first = true;
        const std::vector<std::string_view> lines = linesOf(file->bytes);
        if (!hasHeader(lines)) continue;
        const Header& header = headers[withLines];
        const std::vector<size_t>& place = places[withLines];
        ++withLines;
        for (std::string_view line : lines) {
            ++model.read;
            const size_t zeros = leadingZeros(line);
            line.remove_prefix(zeros);
            if (!first && zeros != 0 && line.empty()) {
                ++model.dropped;  // a line of nothing but zero bytes
                continue;
            }
            if (first) {
                first = false;
                ++model.files;
                if (!model.created) {
                    model.created = true;
                    for (size_t g = 0; g < group.size(); ++g) {
                        if (g > 0) model.bytes += ',';
                        model.bytes += group[g];
                    }
                    model.bytes += '\n';
                }
                continue;
            }
            std::string_view key = timeKeyOf(line);
            if (key == previousKey) {
                ++model.dropped;
                continue;
            }
            previousKey = key;
            std::string placed;
            if (key.empty()) {
                placed = line;  // no time: written as it is
            } else {
                // Every line with a time gets the group header's layout and width.
                std::string_view values = line;
                if (header.closingComma && !values.empty() && values.back() == ',') {
                    values.remove_suffix(1);
                }
                const std::vector<std::string> fields = fieldsOf(values);
                std::vector<std::string> slots(group.size(), "--");
                for (size_t i = 0; i < fields.size() && i < place.size(); ++i) {
                    slots[place[i]] = fields[i];
                }
                for (size_t g = 0; g < group.size(); ++g) {
                    if (g > 0) placed += ',';
                    placed += slots[g];
                }
                // A group of one field keeps the comma after the time: the line's time key.
                if (group.size() == 1 && fields.size() > 1) placed += ',';
            }
            std::string written = markersAsWritten(placed, empty);
            model.bytes.append(written).push_back('\n');
            model.dataLines.push_back(std::move(written));
            ++model.written;
        }
    }
    return model;
}

// The join as its rule states it, on whole files: how many times of one side group file did
// not join default.csv's data lines. A side line joins a main line of the same key, byte for
// byte; one whose time comes before the main line's (or cannot be read while the main's can)
// is passed over, one error; one that comes later waits, one error. Times that go backwards
// split a file into stretches: a side still in the stretch that joined the main's ended one
// passes over the rest of it (up to the main's step back, as much again but an hour at
// most), and a side that steps back after joining the main's current stretch waits for the
// main's next one (until the main passes its step back by as much, an hour at most).
int64_t modelJoinErrors(const std::vector<std::string>& mainLines,
                        const std::vector<std::string>& sideLines, bool channel) {
    const auto seconds = [](std::string_view key) -> std::optional<int64_t> {
        if (key.size() <= 1) return std::nullopt;
        return readTimeColumnSeconds(key.substr(0, key.size() - 1), CurrentDate{});
    };
    constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();
    int64_t errors = 0;
    // The main files' stretch, last time and bound for passing over an ended stretch.
    int64_t mainStretch = 0, passUntil = kLowest;
    std::optional<int64_t> mainLast;
    // The side's next line, its held line, and its stretch's pairing.
    size_t next = 0;
    bool holding = false, noted = false, joined = false;
    std::string_view current;
    bool atEnd = false;
    int64_t paired = 0, waitUntil = kHighest;
    std::optional<int64_t> sideLast;
    const auto readNext = [&] {
        atEnd = next >= sideLines.size();
        current = atEnd ? std::string_view() : std::string_view(sideLines[next++]);
        noted = false;
    };
    for (const std::string& mainLine : mainLines) {
        const std::string_view key = timeKeyOf(mainLine);
        const std::optional<int64_t> mainTime = seconds(key);
        if (mainTime && mainLast && *mainTime < *mainLast) {
            ++mainStretch;
            passUntil = *mainLast + std::min<int64_t>(*mainLast - *mainTime, 3600);
        }
        if (mainTime) mainLast = mainTime;
        if (!holding) readNext();
        holding = false;
        for (;;) {
            const std::string_view sideKey = timeKeyOf(current);
            if (channel && sideKey.empty()) break;  // a fill, never held
            if (sideKey == key) {
                paired = mainStretch;
                joined = true;
                if (mainTime) sideLast = mainTime;
                break;
            }
            bool before = false;
            if (!atEnd && mainTime) {
                const std::optional<int64_t> sideTime = seconds(sideKey);
                if (!noted && sideTime) {
                    if (sideLast && *sideTime < *sideLast) {
                        const bool waitsForMain = joined && paired == mainStretch;
                        paired = waitsForMain ? mainStretch + 1 : mainStretch;
                        if (waitsForMain) {
                            waitUntil = *sideLast + std::min<int64_t>(*sideLast - *sideTime, 3600);
                        }
                        joined = false;
                    }
                    sideLast = sideTime;
                }
                noted = true;
                if (!sideTime) {
                    before = true;
                } else if (paired < mainStretch && joined && *sideTime <= passUntil) {
                    before = true;
                } else if (paired > mainStretch && *mainTime <= waitUntil) {
                    before = false;
                } else {
                    if (paired != mainStretch) joined = false;
                    paired = mainStretch;
                    before = *sideTime < *mainTime;
                }
            }
            ++errors;
            if (!before) {
                holding = true;
                break;
            }
            readNext();
        }
    }
    return errors;
}

void emptyFolder(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(path + "/" + name);
    }
    ::closedir(dir);
    for (const std::string& name : names) ::unlink(name.c_str());
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Checks the report line of one group: its counts add up and match the model.
void checkReportLine(std::string_view line, const GroupModel& model, const std::string& path) {
    long long read = 0, written = 0, dropped = 0, files = 0;
    std::string text(line);
    FUZZ_REQUIRE(std::sscanf(text.c_str(), "r/w %lld/%lld lines with %lld errors in %lld files",
                             &read, &written, &dropped, &files) == 4,
                 text);
    FUZZ_REQUIRE(read == files + written + dropped, text);
    FUZZ_REQUIRE(read == model.read && written == model.written && dropped == model.dropped &&
                     files == model.files,
                 text + " for " + path);
}

std::string excelForm(std::string_view line) {
    std::string out(line);
    for (char& c : out) {
        if (c == ',') {
            c = ';';
        } else if (c == '.') {
            c = ',';
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string indir = fuzzFolder() + "/in/";
    const std::string outdir = fuzzFolder() + "/out/";
    ::mkdir(indir.c_str(), 0755);
    ::mkdir(outdir.c_str(), 0755);
    emptyFolder(fuzzFolder() + "/in");
    emptyFolder(fuzzFolder() + "/out");

    const uint8_t switches = input.ConsumeIntegral<uint8_t>();
    const bool empty = switches & 1;
    const bool csv = switches & 2;
    std::vector<std::string> arguments = {indir, outdir + "m.csv"};
    if (empty) arguments.push_back("-empty");
    if (csv) arguments.push_back("-csv");
    if (switches & 4) arguments.push_back("-debug");
    if (switches & 8) arguments.push_back("-wswin");
    if (switches & 16) arguments.push_back("-ansi");
    if (switches & 32) arguments.push_back("-ascii");

    // The station files: names from the group patterns with any byte but "/" and NUL
    // for each "?"; a name that is already taken is not made again.
    std::vector<StationFile> stationFiles;
    std::array<std::vector<const StationFile*>, kInputGroups.size()> filesOfGroup;
    std::vector<size_t> groupOfFile;
    const int fileCount = input.ConsumeIntegralInRange(0, 12);
    stationFiles.reserve(static_cast<size_t>(fileCount));
    for (int i = 0; i < fileCount && input.remaining_bytes() > 0; ++i) {
        const size_t group = input.ConsumeIntegralInRange<size_t>(0, kInputGroups.size() - 1);
        std::string name(kInputGroups[group].namePattern);
        for (char& c : name) {
            if (c != '?') continue;
            c = input.ConsumeIntegral<char>();
            if (c == '/' || c == '\0') c = 'x';
        }
        StationFile file{name, orderKeyOf(name), input.ConsumeRandomLengthString(1 << 16)};
        bool taken = std::any_of(stationFiles.begin(), stationFiles.end(),
                                 [&](const StationFile& other) { return other.name == file.name; });
        if (taken) continue;
        writeFile(indir + file.name, file.bytes);
        stationFiles.push_back(std::move(file));
        groupOfFile.push_back(group);
    }
    for (size_t i = 0; i < stationFiles.size(); ++i)
        filesOfGroup[groupOfFile[i]].push_back(&stationFiles[i]);

    std::array<GroupModel, kInputGroups.size()> models;
    for (size_t group = 0; group < kInputGroups.size(); ++group) {
        models[group] = modelGroup(filesOfGroup[group], empty);
    }

    // Without a line in any main file there is no default.csv, and the run would end
    // on the fatal message for it: gather only.
    const bool merges = models[0].created;
    const std::string console = captureConsole([&] {
        if (merges) {
            FUZZ_REQUIRE(runStrataloom(arguments) == 0, "the run ends normally");
        } else {
            RunSettings settings;
            settings.indir = indir;
            settings.outdir = outdir;
            settings.empty = empty;
            settings.debug = switches & 4;
            gatherAllGroups(settings);
        }
    });

    // Every group: one report line whose counts add up and match the model, and a
    // group file that holds every data line but the dropped ones. The AllSensors group
    // is reported only when it has station files.
    const std::vector<std::string> lines = outputLines(console);
    const size_t reported = models.back().listed ? kInputGroups.size() : kInputGroups.size() - 1;
    size_t group = 0;
    for (std::string_view line : lines) {
        if (group == reported) break;
        const std::string path = outdir + std::string(kInputGroups[group].groupFileName);
        if (line.substr(0, 4) != "r/w " || !endsWith(line, " files to " + path)) continue;
        checkReportLine(line, models[group], path);
        if (models[group].created) {
            FUZZ_REQUIRE(readFile(path) == models[group].bytes, "group file " + path);
        } else {
            FUZZ_REQUIRE(::access(path.c_str(), F_OK) != 0,
                         "no group file without a line: " + path);
        }
        ++group;
    }
    FUZZ_REQUIRE(group == reported, "a report line per group\n" + escapedBytes(console, 4000));
    if (!merges) return 0;

    // The merged file has as many lines as default.csv, and each data line begins with
    // its default.csv line.
    const GroupModel& main = models[0];
    const std::string merged = readFile(outdir + "m.csv");
    const std::vector<std::string> mergedLines = outputLines(merged);
    const uint64_t defaultLines = static_cast<uint64_t>(main.written) + 1;
    FUZZ_REQUIRE(mergedLines.size() == defaultLines && !merged.empty() && merged.back() == '\n',
                 "merged lines " + std::to_string(mergedLines.size()));
    for (size_t i = 0; i < main.dataLines.size(); ++i) {
        std::string start = csv ? excelForm(main.dataLines[i]) : main.dataLines[i];
        // A main file of one field keeps the comma after each time for the join; the merged
        // line has the time alone there.
        const std::string_view key = timeKeyOf(main.dataLines[i]);
        if (main.headerFields == 1 && !key.empty() && key.size() == main.dataLines[i].size()) {
            start.pop_back();
        }
        FUZZ_REQUIRE(mergedLines[i + 1].substr(0, start.size()) == start, escapedBytes(start));
    }
    const std::string summaryStart = "Wrote " + std::to_string(defaultLines) + " lines with ";
    const auto summary = std::find_if(lines.begin(), lines.end(), [&](std::string_view line) {
        return line.substr(0, summaryStart.size()) == summaryStart;
    });
    FUZZ_REQUIRE(summary != lines.end(),
                 "summary line with " + std::to_string(defaultLines) + " lines");
    // Its errors: every time that did not join, of every side group file there is.
    int64_t errors = 0;
    for (size_t g = 1; g < kInputGroups.size(); ++g) {
        if (!models[g].created) continue;
        errors += modelJoinErrors(main.dataLines, models[g].dataLines,
                                  kInputGroups[g].role == GroupRole::channel);
    }
    FUZZ_REQUIRE(summary->ends_with(" with " + std::to_string(errors) + " errors."),
                 *summary + " where the model has " + std::to_string(errors) + " errors");
    if (switches & 8) {
        const std::string wswin = readFile(outdir + "WSWin-m.csv");
        FUZZ_REQUIRE(outputLines(wswin).size() == defaultLines, "one WSWin line per merged line");
    }
    return 0;
}
