// End-to-end tests of the SD-card generator: determinism, file names, line ends, columns, and
// the repeated and missing times it plants for the merge to find.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e_support.h"

namespace {

// The arguments that made the bundled example; tools/README.md shows the same command.
constexpr std::string_view kExampleArguments =
    "--seed 1 --days 3 --start 2024-03-30 --channels 2 --repeats 1 --gaps 2";

constexpr std::string_view kSampleArguments =
    "--seed 7 --days 40 --start 2023-12-20 --channels 3 --repeats 5 --gaps 4";

// A card folder that does not exist yet, inside a fresh TempFolder: the generator makes it.
struct CardFolder {
    TempFolder dir;
    const std::string path = dir.path + "/card";
};

// Runs the generator with outdir and the space-separated arguments; returns its exit code.
int runGenerator(const std::string& outdir, std::string_view arguments) {
    std::vector<std::string> argv = {outdir};
    std::istringstream words{std::string(arguments)};
    for (std::string word; words >> word;) argv.push_back(word);
    return runExecutable(STRATALOOM_MAKE_SDCARD, argv, ".").exitCode;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
    if (name.size() != pattern.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

// The name patterns of the station files the program gathers: main, channels 1 to 8,
// Sensor, Sensor1.
constexpr std::string_view kStationFilePatterns[] = {
    "2??????.CSV",  "2???CH1?.CSV",       "2???CH2?.CSV",       "2???CH3?.CSV",
    "2???CH4?.CSV", "2???CH5?.CSV",       "2???CH6?.CSV",       "2???CH7?.CSV",
    "2???CH8?.CSV", "2?????Sensor-?.CSV", "2?????Sensor1-?.CSV"};

// The index of the one input group whose name pattern a name matches, or -1.
int groupOf(std::string_view name) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(std::size(kStationFilePatterns)); ++i) {
        if (matchesPattern(name, kStationFilePatterns[i])) {
            if (found >= 0) return -1;
            found = i;
        }
    }
    return found;
}

// Splits a file at CR LF; fails the test on a lone CR or LF or a missing last line end.
std::vector<std::string> crlfLines(const std::string& bytes, const std::string& name) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos || bytes.compare(end, 2, "\r\n") != 0) {
            ADD_FAILURE() << name << ": line " << lines.size() + 1 << " does not end in CR LF";
            return lines;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

size_t fieldCount(std::string_view line) {
    return std::count(line.begin(), line.end(), ',') + 1;
}

std::string timeOf(std::string_view line) {
    return std::string(line.substr(0, line.find(',')));
}

bool isStationTime(std::string_view time) {
    constexpr std::string_view kShape = "dddd/dd/dd dd:dd";
    if (time.size() != kShape.size()) return false;
    for (size_t i = 0; i < time.size(); ++i) {
        const bool digit = time[i] >= '0' && time[i] <= '9';
        if (kShape[i] == 'd' ? !digit : time[i] != kShape[i]) return false;
    }
    return true;
}

struct GroupLines {
    std::string header;
    std::vector<std::vector<std::string>> dataLinesPerFile;
};

// Reads every file of a card by group, in name order, checking names and line ends on the way.
std::map<int, GroupLines> readCard(const std::string& dir) {
    std::map<int, GroupLines> groups;
    for (const std::string& name : listFolder(dir)) {
        const int group = groupOf(name);
        EXPECT_GE(group, 0) << name << " matches no station file pattern";
        if (group < 0) continue;
        std::vector<std::string> lines = crlfLines(readFile(dir + "/" + name), name);
        if (lines.empty()) continue;
        GroupLines& groupLines = groups[group];
        if (groupLines.header.empty()) groupLines.header = lines.front();
        EXPECT_EQ(groupLines.header, lines.front()) << name;
        lines.erase(lines.begin());
        groupLines.dataLinesPerFile.push_back(std::move(lines));
    }
    return groups;
}

TEST(MakeSdcard, SameArgumentsGiveByteIdenticalFilesAndAnotherSeedDoesNot) {
    CardFolder first, second, reseeded;
    ASSERT_EQ(0, runGenerator(first.path, kSampleArguments));
    ASSERT_EQ(0, runGenerator(second.path, kSampleArguments));
    ASSERT_EQ(0, runGenerator(reseeded.path,
                              "--seed 8 --days 40 --start 2023-12-20 --channels 3 --repeats 5 "
                              "--gaps 4"));
    const std::vector<std::string> names = listFolder(first.path);
    ASSERT_EQ(names, listFolder(second.path));
    ASSERT_EQ(names, listFolder(reseeded.path));
    for (const std::string& name : names) {
        EXPECT_TRUE(readFile(first.path + "/" + name) == readFile(second.path + "/" + name))
            << name;
    }
    EXPECT_NE(readFile(first.path + "/202401A.CSV"), readFile(reseeded.path + "/202401A.CSV"));
}

TEST(MakeSdcard, WritesMonthlyAndYearlyFilesWithTheStationHeaders) {
    CardFolder card;
    ASSERT_EQ(0, runGenerator(card.path, kSampleArguments));
    const std::vector<std::string> expectedNames = {
        "202312A.CSV",         "202312Sensor-A.CSV", "202312Sensor1-A.CSV", "2023CH1A.CSV",
        "2023CH2A.CSV",        "2023CH3A.CSV",       "202401A.CSV",         "202401Sensor-A.CSV",
        "202401Sensor1-A.CSV", "2024CH1A.CSV",       "2024CH2A.CSV",        "2024CH3A.CSV",
    };
    EXPECT_EQ(expectedNames, listFolder(card.path));

    const std::map<int, GroupLines> groups = readCard(card.path);
    ASSERT_EQ(6u, groups.size());
    EXPECT_EQ(
        "Time,Indoor Temperature(℃),Indoor Humidity(%),Outdoor Temperature(℃),Outdoor "
        "Humidity(%),Dew Point(℃),Feels Like(℃),Wind(mph),Gust(mph),Wind Direction(deg),ABS "
        "Pressure(hPa),REL Pressure(hPa),Solar Rad(w/m2),UV-Index,Hourly Rain(mm),Event "
        "Rain(mm),Daily Rain(mm),Weekly Rain(mm),Monthly Rain(mm),Yearly Rain(mm)",
        groups.at(0).header);
    EXPECT_EQ(
        "Time,Temperature(\xE2\x84\x83),Dew point(\xE2\x84\x83),HeatIndex(\xE2\x84\x83),"
        "Humidity(%)",
        groups.at(2).header);
    const std::string& sensorHeader = groups.at(9).header;
    EXPECT_EQ(0u, sensorHeader.find("Time,Thunder count,Thunder distance,WH45 Temperature(\xE2\x84"
                                    "\x83),WH45 Humidity(%),"));
    EXPECT_EQ(32u, fieldCount(sensorHeader));
    EXPECT_NE(',', sensorHeader.back());
    EXPECT_EQ(",WN34CH8(\xE2\x84\x83)", sensorHeader.substr(sensorHeader.rfind(',')));
    EXPECT_EQ(
        "Time,WN35CH1hum(%),WN35CH2hum(%),WN35CH3hum(%),WN35CH4hum(%),WN35CH5hum(%),"
        "WN35CH6hum(%),WN35CH7hum(%),WN35CH8hum(%)",
        groups.at(10).header);

    for (const auto& [group, lines] : groups) {
        for (const auto& file : lines.dataLinesPerFile) {
            for (const std::string& line : file) {
                ASSERT_EQ(fieldCount(lines.header), fieldCount(line)) << line;
                ASSERT_TRUE(isStationTime(timeOf(line))) << line;
            }
        }
    }
}

TEST(MakeSdcard, PlantsExactlyTheAskedRepeatsAndGaps) {
    CardFolder card;
    ASSERT_EQ(0, runGenerator(card.path, kSampleArguments));
    const std::map<int, GroupLines> groups = readCard(card.path);

    int repeats = 0;
    std::map<int, std::set<std::string>> timesOfGroup;
    for (const auto& [group, lines] : groups) {
        for (const auto& file : lines.dataLinesPerFile) {
            for (size_t i = 0; i < file.size(); ++i) {
                if (i > 0 && timeOf(file[i]) == timeOf(file[i - 1])) ++repeats;
                timesOfGroup[group].insert(timeOf(file[i]));
            }
        }
    }
    EXPECT_EQ(5, repeats);

    // The main files hold every 5-minute time; each gap is one of them missing from a side file.
    const std::set<std::string>& mainTimes = timesOfGroup.at(0);
    EXPECT_EQ(40u * 288u, mainTimes.size());
    EXPECT_EQ("2023/12/20 00:00", *mainTimes.begin());
    EXPECT_EQ("2024/01/28 23:55", *mainTimes.rbegin());
    size_t gaps = 0;
    for (const auto& [group, times] : timesOfGroup) {
        EXPECT_TRUE(std::includes(mainTimes.begin(), mainTimes.end(), times.begin(), times.end()));
        gaps += mainTimes.size() - times.size();
    }
    EXPECT_EQ(4u, gaps);
}

TEST(MakeSdcard, ImperialCardCarriesImperialUnits) {
    CardFolder card;
    ASSERT_EQ(0, runGenerator(card.path, "--imperial --days 1 --start 2024-07-01 --channels 1"));
    const std::map<int, GroupLines> groups = readCard(card.path);
    const std::string& header = groups.at(0).header;
    for (std::string_view unit : {"Outdoor Temperature(\xE2\x84\x89)", "Wind(mph)",
                                  "REL Pressure(inHg)", "Yearly Rain(in)"}) {
        EXPECT_NE(std::string::npos, header.find(unit)) << unit;
    }
    EXPECT_EQ(std::string::npos, header.find("\xE2\x84\x83"));
    EXPECT_EQ(0u, groups.at(1).header.find("Time,Temperature(\xE2\x84\x89)"));
}

TEST(MakeSdcard, BundledExampleIsWhatItsCommandMakes) {
    CardFolder card;
    ASSERT_EQ(0, runGenerator(card.path, kExampleArguments));
    const std::string bundled = std::string(STRATALOOM_SOURCE_DIR) + "/examples/sdcard";
    const std::vector<std::string> names = listFolder(card.path);
    ASSERT_EQ(names, listFolder(bundled));
    for (const std::string& name : names) {
        EXPECT_TRUE(readFile(card.path + "/" + name) == readFile(bundled + "/" + name)) << name;
    }
}

TEST(MakeSdcard, RejectsBadArgumentsWithExitCodeOne) {
    constexpr std::string_view kBadArguments[] = {
        "--days 0",
        "--days x",
        "--start 2024-02-30",
        "--start 1999-12-31",
        "--channels 9",
        "--bogus 1",
        "--seed",
        "--days 1 --repeats 100",
        "--start 2999-12-31 --days 2",
    };
    for (std::string_view arguments : kBadArguments) {
        CardFolder card;
        EXPECT_EQ(1, runGenerator(card.path, arguments)) << arguments;
    }
}

}  // namespace
