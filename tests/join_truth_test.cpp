// End-to-end tests of the join against the truth: cards from make_sdcard with lines taken
// away or spoilt, and each merged reading checked against the station line of its own
// instant, in the merged file and in the WSWin file, with the error count.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

// The card's file kinds: main, channel 1, Sensor and Sensor1 files.
constexpr std::array<std::string_view, 4> kPatterns = {"2??????.CSV", "2???CH1?.CSV",
                                                       "2?????Sensor-?.CSV", "2?????Sensor1-?.CSV"};

bool matches(std::string_view name, std::string_view pattern) {
    if (name.size() != pattern.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

struct StationLine {
    size_t file = 0;  // in the group's names
    std::string text;
    bool present = true;
};

// One kind of file: its files in name order and its data lines, one per instant of the card
// (made without repeats and gaps), in the order of the instants.
struct Group {
    std::vector<std::string> names;
    std::vector<std::string> headers;
    std::vector<StationLine> lines;
};

std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::array<Group, 4> readCard(const std::string& dir) {
    std::array<Group, 4> groups;
    for (const std::string& name : listFolder(dir)) {
        for (size_t g = 0; g < groups.size(); ++g) {
            if (!matches(name, kPatterns[g])) continue;
            Group& group = groups[g];
            const std::vector<std::string> lines = crlfLines(readFile(dir + "/" + name));
            group.headers.push_back(lines.front());
            for (size_t i = 1; i < lines.size(); ++i) {
                group.lines.push_back({group.names.size(), lines[i], true});
            }
            group.names.push_back(name);
        }
    }
    return groups;
}

std::string keyOf(const std::string& line) {
    return line.substr(0, line.find(','));
}

// An instant of the card by the time its files write and which time of that text it is.
struct Instant {
    std::string time;
    int occurrence = 0;
};

// What a case does to the card.
struct Case {
    std::string what;
    std::string card;  // make_sdcard's arguments, always with --channels 1 --repeats 0 --gaps 0
    std::vector<std::pair<size_t, Instant>> removed;              // (file kind, instant)
    std::vector<std::pair<Instant, std::string>> mainTimeSpoilt;  // the main line becomes this
    std::vector<std::string> filesRemoved;
    std::optional<std::string> mainHeader;
};

size_t stepOf(const Group& main, const Instant& instant) {
    int seen = 0;
    for (size_t s = 0; s < main.lines.size(); ++s) {
        if (keyOf(main.lines[s].text) == instant.time && seen++ == instant.occurrence) return s;
    }
    ADD_FAILURE() << "no " << instant.time << " #" << instant.occurrence;
    return 0;
}

// A reading checked in the merged file by its column's name, and in the WSWin file by its
// column code (0: none).
struct Reading {
    size_t group;
    std::string label;   // in the station file's header
    std::string column;  // in the merged header
    std::string wswinCode;
};

const std::string kCelsius = "\xE2\x84\x83";
const Reading kReadings[] = {
    {1, "Temperature(" + kCelsius + ")", "CH1 Temperature(" + kCelsius + ")", "3"},
    {1, "Humidity(%)", "CH1 Humidity(%)", "19"},
    {2, "WH45 CO2(ppm)", "WH45 CO2(ppm)", ""},
    {2, "SoilMoistureCH1(%)", "SoilMoistureCH1(%)", "29"},
    {3, "WN35CH1hum(%)", "WN35CH1hum(%)", "25"},
};

size_t indexOf(const std::vector<std::string>& fields, const std::string& name) {
    const auto at = std::find(fields.begin(), fields.end(), name);
    EXPECT_NE(at, fields.end()) << name;
    return static_cast<size_t>(at - fields.begin());
}

bool zoneinfoMissing() {
    return !std::filesystem::is_regular_file("/usr/share/zoneinfo/Europe/Berlin");
}

void runCase(const Case& c) {
    TempFolder dir;
    std::vector<std::string> argv = {dir.path + "/card"};
    std::istringstream words(c.card + " --channels 1 --repeats 0 --gaps 0");
    for (std::string word; words >> word;) argv.push_back(word);
    ASSERT_EQ(0, runExecutable(STRATALOOM_MAKE_SDCARD, argv, ".").exitCode);
    std::array<Group, 4> groups = readCard(dir.path + "/card");
    // Every kind has a line for every instant, with the same time.
    for (const Group& group : groups) {
        ASSERT_EQ(group.lines.size(), groups[0].lines.size());
        for (size_t s = 0; s < group.lines.size(); ++s) {
            ASSERT_EQ(keyOf(group.lines[s].text), keyOf(groups[0].lines[s].text));
        }
    }
    Group& main = groups[0];
    std::filesystem::create_directories(dir.path + "/in");
    std::vector<bool> spoilt(main.lines.size(), false);
    for (const auto& [group, instant] : c.removed) {
        groups[group].lines[stepOf(main, instant)].present = false;
    }
    for (const auto& [instant, text] : c.mainTimeSpoilt) {
        const size_t s = stepOf(main, instant);
        main.lines[s].text = text;
        spoilt[s] = true;
    }
    for (Group& group : groups) {
        for (size_t f = 0; f < group.names.size(); ++f) {
            const bool removed = std::find(c.filesRemoved.begin(), c.filesRemoved.end(),
                                           group.names[f]) != c.filesRemoved.end();
            std::string bytes;
            if (&group == &main && c.mainHeader) group.headers[f] = *c.mainHeader;
            bytes += group.headers[f] + "\r\n";
            for (StationLine& line : group.lines) {
                if (line.file != f) continue;
                if (removed) line.present = false;
                if (line.present) bytes += line.text + "\r\n";
            }
            if (!removed) writeFile(dir.path + "/in/" + group.names[f], bytes);
        }
    }

    const RunResult run = runProgram({"in", "out/m.csv", "-wswin"}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::vector<std::string>> merged =
        fieldsOfLines(dir.path + "/out/m.csv", ',');
    const std::vector<std::vector<std::string>> wswin =
        fieldsOfLines(dir.path + "/out/WSWin-m.csv", ';');

    std::vector<size_t> mainSteps;
    for (size_t s = 0; s < main.lines.size(); ++s) {
        if (main.lines[s].present) mainSteps.push_back(s);
    }
    ASSERT_EQ(merged.size(), mainSteps.size() + 1);
    ASSERT_EQ(wswin.size(), mainSteps.size() + 1);

    // Every main line whose instant a side file has carries that line's readings; every
    // other line has empty markers there.
    for (const Reading& reading : kReadings) {
        const Group& side = groups[reading.group];
        const std::vector<std::string> labels = splitAt(side.headers.front(), ',');
        const size_t field = indexOf(labels, reading.label);
        const size_t column = indexOf(merged[0], reading.column);
        const size_t code = reading.wswinCode.empty() ? 0 : indexOf(wswin[0], reading.wswinCode);
        for (size_t i = 0; i < mainSteps.size(); ++i) {
            const size_t s = mainSteps[i];
            const bool joins = side.lines[s].present && !spoilt[s];
            const std::string truth =
                joins ? splitAt(side.lines[s].text, ',').at(field) : std::string("--");
            ASSERT_EQ(merged[i + 1].at(column), truth)
                << reading.column << " on merged line " << i + 2 << " " << main.lines[s].text;
            if (code == 0) continue;
            std::string wswinTruth = truth;
            std::replace(wswinTruth.begin(), wswinTruth.end(), '.', ',');
            ASSERT_EQ(wswin[i + 1].at(code), wswinTruth)
                << "WSWin " << reading.wswinCode << " on line " << i + 2;
        }
    }

    // Errors: each main line a side file has no line for, each side line of an instant the
    // main files lack (before the last main line: later ones are never read), and a side line
    // that waited on a spoilt main time and is passed over at the next.
    uint64_t errors = 0;
    const size_t lastMain = mainSteps.empty() ? 0 : mainSteps.back();
    for (size_t g = 1; g < groups.size(); ++g) {
        for (size_t s = 0; s < main.lines.size(); ++s) {
            const bool onMain = main.lines[s].present;
            const bool onSide = groups[g].lines[s].present;
            if (onMain && (!onSide || spoilt[s])) ++errors;
            if (onSide && (!onMain || spoilt[s]) && s < lastMain) ++errors;
        }
    }
    EXPECT_EQ(linesAfter(run, "merging all files").front(),
              "Wrote " + std::to_string(mainSteps.size() + 1) + " lines with " +
                  std::to_string(merged[0].size()) + " fields to out/m.csv with " +
                  std::to_string(errors) + " errors.");
}

TEST(JoinTruth, EveryReadingJoinsTheLineOfItsOwnInstant) {
    const std::string month = "--days 40 --start 2024-05-20";
    const std::string berlin = "--time-zone Europe/Berlin ";
    const std::string autumn = berlin + "--days 3 --start 2024-10-26";
    const std::string autumnLong = berlin + "--days 10 --start 2024-10-25";
    const std::string back = "--days 10 --start 2024-05-05 --clock-back 2024-05-10:2";
    const Case cases[] = {
        {"main line missing mid-month", month, {{0, {"2024/05/25 11:10"}}}, {}, {}, {}},
        {"main line missing at a month's start", month, {{0, {"2024/06/01 00:00"}}}, {}, {}, {}},
        {"main line missing at a month's end", month, {{0, {"2024/05/31 23:55"}}}, {}, {}, {}},
        {"side lines missing",
         month,
         {{1, {"2024/05/25 11:10"}}, {3, {"2024/06/01 00:00"}}},
         {},
         {},
         {}},
        {"one month of main files beside yearly channel and monthly Sensor files of more "
         "months: side files begin before and end after the main files",
         "--days 45 --start 2024-05-25",
         {},
         {},
         {"202405A.CSV", "202407A.CSV"},
         {}},
        {"a main time that cannot be read",
         month,
         {},
         {{{"2024/05/25 11:10"}, "2024/05/25 11:1u,1,2,3"}},
         {},
         {}},
        {"a main line cut before its first comma",
         month,
         {},
         {{{"2024/05/25 11:10"}, "2024/05/25 11:1"}},
         {},
         {}},
        {"the repeated autumn hour in every file", autumn, {}, {}, {}, {}},
        {"main lacks the last line of the first pass",
         autumn,
         {{0, {"2024/10/27 02:55", 0}}},
         {},
         {},
         {}},
        {"main lacks the first line of the second pass",
         autumn,
         {{0, {"2024/10/27 02:00", 1}}},
         {},
         {},
         {}},
        {"main lacks a line inside the second pass",
         autumn,
         {{0, {"2024/10/27 02:30", 1}}},
         {},
         {},
         {}},
        {"a side lacks the last line of the first pass",
         autumn,
         {{1, {"2024/10/27 02:55", 0}}},
         {},
         {},
         {}},
        {"a side lacks the first line of the second pass",
         autumn,
         {{3, {"2024/10/27 02:00", 1}}},
         {},
         {},
         {}},
        {"a side lacks a line of each pass",
         autumn,
         {{2, {"2024/10/27 02:30", 0}}, {2, {"2024/10/27 02:30", 1}}},
         {},
         {},
         {}},
        {"the hour that the spring change skips",
         berlin + "--days 3 --start 2024-03-30",
         {},
         {},
         {},
         {}},
        {"November main files beside side files that hold the autumn change",
         autumnLong,
         {},
         {},
         {"202410A.CSV"},
         {}},
        {"a Sensor file that begins after the autumn change",
         autumnLong,
         {},
         {},
         {"202410Sensor-A.CSV", "202410Sensor1-A.CSV"},
         {}},
        {"a clock set back two days in every file", back, {}, {}, {}, {}},
        {"a clock set back, main lacks the last line before",
         back,
         {{0, {"2024/05/09 23:55", 0}}},
         {},
         {},
         {}},
        {"a clock set back, a side lacks the first line after",
         back,
         {{1, {"2024/05/08 00:00", 1}}},
         {},
         {},
         {}},
        {"a one-field main header: an empty first line", month, {}, {}, {}, ""},
        {"a one-field main header: Time", month, {}, {}, {}, "Time"},
        {"a one-field main header: Time,", month, {}, {}, {}, "Time,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.card.find("--time-zone") != std::string::npos && zoneinfoMissing()) {
            const char* ci = std::getenv("CI");
            if (ci != nullptr && *ci != '\0') FAIL() << "no zoneinfo for Europe/Berlin";
            continue;
        }
        runCase(c);
    }
}

}  // namespace
