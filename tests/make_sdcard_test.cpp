// End-to-end tests of the SD-card generator: determinism, file names, line ends, columns, the
// repeated and missing times it plants for the merge to find, and the newer console and the
// Wi-Fi gateway layouts with the same station's readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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

// Forty days from 20 December give 12 days of December and 28 of January, so one card crosses both
// a month's end and a year's end. The tests below count on these figures: 3 channels, 5 repeats
// and 4 gaps. Change them here and the expected names and counts must follow.
constexpr std::string_view kSampleArguments =
    "--seed 7 --days 40 --start 2023-12-20 --channels 3 --repeats 5 --gaps 4";

// A card folder that does not exist yet, inside a fresh TempFolder: the generator makes it.
struct CardFolder {
    // Members are built in the order they are declared, and path is made from dir.path, so dir has
    // to stand first.
    TempFolder dir;
    const std::string path = dir.path + "/card";
};

// Runs the generator with outdir and the space-separated arguments; returns its exit code.
int runGenerator(const std::string& outdir, std::string_view arguments) {
    // The folder goes first as one argument of its own. The rest is cut at white space with no
    // quoting, so a switch value given here cannot hold a space, and an empty string adds no
    // argument at all.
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
    // The result is the pattern's place in the array: 0 for the main files, 1 to 8 for the
    // channels, 9 for Sensor and 10 for Sensor1. The tests use these numbers as keys. A second
    // match returns -1 as no match does, so an ambiguous name is reported by readCard.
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
        // The search stops at whichever of CR and LF comes first, and the two bytes there must
        // then be the pair. A file that ends in a lone CR fails as well, since the comparison sees
        // just one byte.
        const size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos || bytes.compare(end, 2, "\r\n") != 0) {
            // The function returns a value, so it cannot use a fatal assertion. It records the
            // failure and hands back the lines read so far, and the caller goes on with a shorter
            // list.
            ADD_FAILURE() << name << ": line " << lines.size() + 1 << " does not end in CR LF";
            return lines;
        }
        lines.push_back(bytes.substr(start, end - start));
        // Stepping over both bytes puts start at the end of the file after the last line, so
        // "a\r\nb\r\n" gives "a" and "b" without an empty third line. An empty file gives no
        // lines.
        start = end + 2;
    }
    return lines;
}

// A trailing comma counts as one more, empty, field and an empty line counts as one field.
// splitFields cuts a line into the same number, so the two can be compared with each other.
size_t fieldCount(std::string_view line) {
    return std::count(line.begin(), line.end(), ',') + 1;
}

// For a line without a comma the search gives npos and the whole line is returned, so a header of
// one field or a cut line still yields a text.
std::string timeOf(std::string_view line) {
    return std::string(line.substr(0, line.find(',')));
}

// In the shape a 'd' stands for one digit and any other character for itself. The default is the
// console's form; the gateway test passes the one with hyphens. This checks the form alone, not
// whether month, day or hour is in range.
bool isStationTime(std::string_view time, std::string_view shape = "dddd/dd/dd dd:dd") {
    const std::string_view kShape = shape;
    if (time.size() != kShape.size()) return false;
    for (size_t i = 0; i < time.size(); ++i) {
        const bool digit = time[i] >= '0' && time[i] <= '9';
        if (kShape[i] == 'd' ? !digit : time[i] != kShape[i]) return false;
    }
    return true;
}

// The data lines stay apart by file, so that a search for repeated times compares neighbours
// within one file and not the end of one file with the start of the next.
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
        // The failure above does not stop the function. A name without a group is left out here,
        // since -1 must not become a key of the map.
        if (group < 0) continue;
        std::vector<std::string> lines = crlfLines(readFile(dir + "/" + name), name);
        if (lines.empty()) continue;
        GroupLines& groupLines = groups[group];
        // The first file of a group sets the header and the later ones must carry the same. A card
        // whose header changes between files, as after a change of firmware, therefore has to be
        // read with cardLines instead.
        if (groupLines.header.empty()) groupLines.header = lines.front();
        EXPECT_EQ(groupLines.header, lines.front()) << name;
        // The header goes out before the lines are stored, so index 0 of a stored file is its
        // first data line. In cardLines the first data line is at index 1.
        lines.erase(lines.begin());
        groupLines.dataLinesPerFile.push_back(std::move(lines));
    }
    return groups;
}

TEST(MakeSdcard, SameArgumentsGiveByteIdenticalFilesAndAnotherSeedDoesNot) {
    CardFolder first, second, reseeded;
    ASSERT_EQ(0, runGenerator(first.path, kSampleArguments));
    ASSERT_EQ(0, runGenerator(second.path, kSampleArguments));
    // The arguments differ from the sample's in the seed alone. The names must then still agree,
    // since they follow from the dates and channels, while the readings must not.
    ASSERT_EQ(0, runGenerator(reseeded.path,
                              "--seed 8 --days 40 --start 2023-12-20 --channels 3 --repeats 5 "
                              "--gaps 4"));
    const std::vector<std::string> names = listFolder(first.path);
    ASSERT_EQ(names, listFolder(second.path));
    ASSERT_EQ(names, listFolder(reseeded.path));
    for (const std::string& name : names) {
        // The contents are compared inside EXPECT_TRUE so that a difference prints the file's name
        // and not two whole files of thousands of lines.
        EXPECT_TRUE(readFile(first.path + "/" + name) == readFile(second.path + "/" + name))
            << name;
    }
    EXPECT_NE(readFile(first.path + "/202401A.CSV"), readFile(reseeded.path + "/202401A.CSV"));
}

TEST(MakeSdcard, WritesMonthlyAndYearlyFilesWithTheStationHeaders) {
    CardFolder card;
    ASSERT_EQ(0, runGenerator(card.path, kSampleArguments));
    // Two months with a main, a Sensor and a Sensor1 file make six names, and two years with three
    // channel files each make the other six. The list stands in name order, the order in which it
    // is compared with the folder.
    const std::vector<std::string> expectedNames = {
        "202312A.CSV",         "202312Sensor-A.CSV", "202312Sensor1-A.CSV", "2023CH1A.CSV",
        "2023CH2A.CSV",        "2023CH3A.CSV",       "202401A.CSV",         "202401Sensor-A.CSV",
        "202401Sensor1-A.CSV", "2024CH1A.CSV",       "2024CH2A.CSV",        "2024CH3A.CSV",
    };
    EXPECT_EQ(expectedNames, listFolder(card.path));

    const std::map<int, GroupLines> groups = readCard(card.path);
    // Main, channels 1 to 3, Sensor and Sensor1 make six groups. Channels that were not asked for
    // must have no file.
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
    // A find result of 0 means that the header starts with this text. The rest of the long header
    // is pinned by its field count, the missing trailing comma and its last field.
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
                // A repeat is a line with the same time as the line just before it in its file.
                // The test on i keeps the first data line from looking back past the start.
                if (i > 0 && timeOf(file[i]) == timeOf(file[i - 1])) ++repeats;
                // The set keeps a repeated time once, so the repeats counted above cannot hide a
                // gap when the sizes are compared below.
                timesOfGroup[group].insert(timeOf(file[i]));
            }
        }
    }
    EXPECT_EQ(5, repeats);

    // The main files hold every 5-minute time; each gap is one of them missing from a side file.
    const std::set<std::string>& mainTimes = timesOfGroup.at(0);
    // One line in 5 minutes makes 12 an hour and 288 a day, so 40 days hold 11520 different times.
    EXPECT_EQ(40u * 288u, mainTimes.size());
    // The times are padded with zeros and run from year to minute, so the order of the strings in
    // the set is the order of time, and its first and last entries are the card's first and last
    // instants.
    EXPECT_EQ("2023/12/20 00:00", *mainTimes.begin());
    EXPECT_EQ("2024/01/28 23:55", *mainTimes.rbegin());
    size_t gaps = 0;
    for (const auto& [group, times] : timesOfGroup) {
        // Both ranges must be sorted for std::includes, which the sets see to. The check comes
        // before the subtraction because a time foreign to the main files would make a group's set
        // larger and cancel a gap. The main group is in this loop too and adds 0.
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
    // The bytes E2 84 89 are the sign ℉, and E2 84 83, searched for below, are ℃. Wind is in mph
    // on the metric console card as well, so it is no sign of the imperial switch by itself.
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
    // The folder must hold just the files that the command makes, and each must agree byte for
    // byte. Any change to the generator that alters its output for these arguments calls for the
    // example to be made anew.
    ASSERT_EQ(names, listFolder(bundled));
    for (const std::string& name : names) {
        EXPECT_TRUE(readFile(card.path + "/" + name) == readFile(bundled + "/" + name)) << name;
    }
}

TEST(MakeSdcard, RejectsBadArgumentsWithExitCodeOne) {
    // Some entries are wrong by themselves, such as 30 February or a switch without its value.
    // Others are wrong only in combination, such as two days from 2999-12-31 or a letter change
    // without the gateway switch.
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
        "--timestamp",
        "--letter-change 2024-01-03",
        "--gateway --firmware-change 2024-02",
        "--gateway --letter-change 2024-01-01",
        "--gateway --letter-change 2024-01-08",
        "--gateway --letter-change 2024-1-03",
        "--firmware-change 2024-01",
        "--firmware-change 2024-02 --days 31",
        "--firmware-change 2024-2",
        "--time-zone Nowhere/Place",
        "--time-zone ../zoneinfo/UTC",
        "--time-zone",
        "--clock-back 2024-01-03",
        "--clock-back 2024-01-03:0",
        "--clock-back 2024-01-01:2",
        "--clock-back 2024-01-08:2",
        "--start 2000-01-01 --clock-back 2000-01-02:2",
        "--firmware-change 2024-01-01",
        "--firmware-change 2024-01-32",
        "--firmware-change 2024-01-03 --days 2",
        "--gateway --firmware-change 2024-01-03",
    };
    for (std::string_view arguments : kBadArguments) {
        // A fresh folder for each entry means that what one run may leave behind cannot be the
        // reason why the next is turned down.
        CardFolder card;
        // The exit code must be exactly 1, so a program that ends in some other way does not pass
        // for one that rejected its arguments.
        EXPECT_EQ(1, runGenerator(card.path, arguments)) << arguments;
    }
}

// Real header lines of newer consoles and of Wi-Fi gateways, as station owners' files carry them.
constexpr std::string_view kConsoleBatteryHeader =
    "Time,Indoor Temperature(℃),Indoor Humidity(%),Outdoor Temperature(℃),"
    "Outdoor Humidity(%),Dew Point(℃),Feels Like(℃),Wind(m/s),Gust(m/s),Wind Direction(deg),"
    "ABS Pressure(hPa),REL Pressure(hPa),Solar Rad(w/m2),UV-Index,Console Battery (V),"
    "External Supply Battery (V),Charge,Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),"
    "Weekly Rain(mm),Monthly Rain(mm),Yearly Rain(mm)";

// Against the battery header this one gains VPD, Rain Rate and seven piezo fields, 32 fields in
// place of 23. It also writes the unit as a degree sign and a C, where the older one has the
// single character ℃. fieldKey makes the two spellings one.
constexpr std::string_view kConsolePiezoHeader =
    "Time,Indoor Temperature(°C),Indoor Humidity(%),Outdoor Temperature(°C),"
    "Outdoor Humidity(%),Dew Point(°C),Feels Like(°C),VPD(kPa),Wind(m/s),Gust(m/s),"
    "Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),Solar Rad(w/m2),UV-Index,"
    "Console Battery (V),External Supply Battery (V),Charge,Rain Rate(mm/Hr),Hourly Rain(mm),"
    "Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),Monthly Rain(mm),Yearly Rain(mm),"
    "Piezo Rate(mm/Hr),Piezo Hourly Rain(mm),Piezo Event Rain(mm),Piezo Daily Rain(mm),"
    "Piezo Weekly Rain(mm),Piezo Monthly Rain(mm),Piezo Yearly Rain(mm)";

// These are the fields of the console's piezo header in the same order, without the two battery
// voltages and Charge: 29 in place of 32.
constexpr std::string_view kGatewayMainHeader =
    "Time,Indoor Temperature(°C),Indoor Humidity(%),Outdoor Temperature(°C),"
    "Outdoor Humidity(%),Dew Point(°C),Feels Like(°C),VPD(kPa),Wind(m/s),Gust(m/s),"
    "Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),Solar Rad(w/m2),UV-Index,"
    "Rain Rate(mm/Hr),Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),"
    "Monthly Rain(mm),Yearly Rain(mm),Piezo Rate(mm/Hr),Piezo Hourly Rain(mm),"
    "Piezo Event Rain(mm),Piezo Daily Rain(mm),Piezo Weekly Rain(mm),Piezo Monthly Rain(mm),"
    "Piezo Yearly Rain(mm)";

// With the timestamp switch the main header has 38 fields. Besides Timestamp in second place it
// gains BGT, WBGT, the ten-minute wind direction, the two batteries, Charge and two 24h rain
// fields, and it writes W/m2 with a capital.
constexpr std::string_view kGatewayTimestampMainHeader =
    "Time,Timestamp,Indoor Temperature(°C),Indoor Humidity(%),Outdoor Temperature(°C),"
    "Outdoor Humidity(%),Dew Point(°C),Feels Like(°C),BGT(°C),WBGT(°C),VPD(kPa),Wind(m/s),"
    "Gust(m/s),windDir_10min_avg(deg),Wind Direction(deg),ABS Pressure(hPa),"
    "REL Pressure(hPa),Solar Rad(W/m2),UV-Index,Console Battery (V),"
    "External Supply Battery (V),Charge,Rain Rate(mm/Hr),24h Rain(mm),Hourly Rain(mm),"
    "Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),Monthly Rain(mm),Yearly Rain(mm),"
    "Piezo Rate(mm/Hr),Piezo 24h Rain(mm),Piezo Hourly Rain(mm),Piezo Event Rain(mm),"
    "Piezo Daily Rain(mm),Piezo Weekly Rain(mm),Piezo Monthly Rain(mm),Piezo Yearly Rain(mm)";

// The header ends in a comma, so splitting it gives a last field with no name. Data lines must end
// in a comma too to have the same number of fields. The unit here is the single character ℃,
// although the main header of the same card writes °C.
constexpr std::string_view kAllSensorsHeader =
    "Time,CH1 Temperature(℃),CH1 Dew point(℃),CH1 HeatIndex(℃),CH1 Humidity(%),"
    "CH2 Temperature(℃),CH2 Dew point(℃),CH2 HeatIndex(℃),CH2 Humidity(%),CH3 Temperature(℃),"
    "CH3 Dew point(℃),CH3 HeatIndex(℃),CH3 Humidity(%),CH4 Temperature(℃),CH4 Dew point(℃),"
    "CH4 HeatIndex(℃),CH4 Humidity(%),CH5 Temperature(℃),CH5 Dew point(℃),CH5 HeatIndex(℃),"
    "CH5 Humidity(%),CH6 Temperature(℃),CH6 Dew point(℃),CH6 HeatIndex(℃),CH6 Humidity(%),"
    "CH7 Temperature(℃),CH7 Dew point(℃),CH7 HeatIndex(℃),CH7 Humidity(%),CH8 Temperature(℃),"
    "CH8 Dew point(℃),CH8 HeatIndex(℃),CH8 Humidity(%),WH35 CH1hum(%),WH35 CH2hum(%),"
    "WH35 CH3hum(%),WH35 CH4hum(%),WH35 CH5hum(%),WH35 CH6hum(%),WH35 CH7hum(%),"
    "WH35 CH8hum(%),Thunder count,Thunder distance(km),AQIN Temperature(℃),AQIN Humidity(%),"
    "AQIN CO2(ppm),AQIN PM2.5(ug/m3),AQIN PM10(ug/m3),AQIN PM1.0(ug/m3),AQIN PM4.0(ug/m3),"
    "SoilMoisture CH1(%),SoilMoisture CH2(%),SoilMoisture CH3(%),SoilMoisture CH4(%),"
    "SoilMoisture CH5(%),SoilMoisture CH6(%),SoilMoisture CH7(%),SoilMoisture CH8(%),"
    "SoilMoisture CH9(%),SoilMoisture CH10(%),SoilMoisture CH11(%),SoilMoisture CH12(%),"
    "SoilMoisture CH13(%),SoilMoisture CH14(%),SoilMoisture CH15(%),SoilMoisture CH16(%),"
    "Water CH1,Water CH2,Water CH3,Water CH4,Pm2.5 CH1(ug/m3),Pm2.5 CH2(ug/m3),"
    "Pm2.5 CH3(ug/m3),Pm2.5 CH4(ug/m3),WN34 CH1(℃),WN34 CH2(℃),WN34 CH3(℃),WN34 CH4(℃),"
    "WN34 CH5(℃),WN34 CH6(℃),WN34 CH7(℃),WN34 CH8(℃),LDS_Air CH1(mm),LDS_Depth CH1(mm),"
    "LDS_Heat CH1,LDS_Air CH2(mm),LDS_Depth CH2(mm),LDS_Heat CH2,LDS_Air CH3(mm),"
    "LDS_Depth CH3(mm),LDS_Heat CH3,LDS_Air CH4(mm),LDS_Depth CH4(mm),LDS_Heat CH4,";

// This one adds Timestamp, Thunder time and an AD field after each of the 16 soil channels. It
// also writes PM2.5 in capitals and °C in two characters, and it keeps the trailing comma.
constexpr std::string_view kAllSensorsTimestampHeader =
    "Time,Timestamp,CH1 Temperature(°C),CH1 Dew point(°C),CH1 HeatIndex(°C),CH1 Humidity(%),"
    "CH2 Temperature(°C),CH2 Dew point(°C),CH2 HeatIndex(°C),CH2 Humidity(%),"
    "CH3 Temperature(°C),CH3 Dew point(°C),CH3 HeatIndex(°C),CH3 Humidity(%),"
    "CH4 Temperature(°C),CH4 Dew point(°C),CH4 HeatIndex(°C),CH4 Humidity(%),"
    "CH5 Temperature(°C),CH5 Dew point(°C),CH5 HeatIndex(°C),CH5 Humidity(%),"
    "CH6 Temperature(°C),CH6 Dew point(°C),CH6 HeatIndex(°C),CH6 Humidity(%),"
    "CH7 Temperature(°C),CH7 Dew point(°C),CH7 HeatIndex(°C),CH7 Humidity(%),"
    "CH8 Temperature(°C),CH8 Dew point(°C),CH8 HeatIndex(°C),CH8 Humidity(%),WH35 CH1hum(%),"
    "WH35 CH2hum(%),WH35 CH3hum(%),WH35 CH4hum(%),WH35 CH5hum(%),WH35 CH6hum(%),"
    "WH35 CH7hum(%),WH35 CH8hum(%),Thunder time,Thunder count,Thunder distance(km),"
    "AQIN Temperature(°C),AQIN Humidity(%),AQIN CO2(ppm),AQIN PM2.5(ug/m3),AQIN PM10(ug/m3),"
    "AQIN PM1.0(ug/m3),AQIN PM4.0(ug/m3),SoilMoisture CH1(%),SoilMoistureAD CH1,"
    "SoilMoisture CH2(%),SoilMoistureAD CH2,SoilMoisture CH3(%),SoilMoistureAD CH3,"
    "SoilMoisture CH4(%),SoilMoistureAD CH4,SoilMoisture CH5(%),SoilMoistureAD CH5,"
    "SoilMoisture CH6(%),SoilMoistureAD CH6,SoilMoisture CH7(%),SoilMoistureAD CH7,"
    "SoilMoisture CH8(%),SoilMoistureAD CH8,SoilMoisture CH9(%),SoilMoistureAD CH9,"
    "SoilMoisture CH10(%),SoilMoistureAD CH10,SoilMoisture CH11(%),SoilMoistureAD CH11,"
    "SoilMoisture CH12(%),SoilMoistureAD CH12,SoilMoisture CH13(%),SoilMoistureAD CH13,"
    "SoilMoisture CH14(%),SoilMoistureAD CH14,SoilMoisture CH15(%),SoilMoistureAD CH15,"
    "SoilMoisture CH16(%),SoilMoistureAD CH16,Water CH1,Water CH2,Water CH3,Water CH4,"
    "PM2.5 CH1(ug/m3),PM2.5 CH2(ug/m3),PM2.5 CH3(ug/m3),PM2.5 CH4(ug/m3),WN34 CH1(°C),"
    "WN34 CH2(°C),WN34 CH3(°C),WN34 CH4(°C),WN34 CH5(°C),WN34 CH6(°C),WN34 CH7(°C),"
    "WN34 CH8(°C),LDS_Air CH1(mm),LDS_Depth CH1(mm),LDS_Heat CH1,LDS_Air CH2(mm),"
    "LDS_Depth CH2(mm),LDS_Heat CH2,LDS_Air CH3(mm),LDS_Depth CH3(mm),LDS_Heat CH3,"
    "LDS_Air CH4(mm),LDS_Depth CH4(mm),LDS_Heat CH4,";

// Every line of every file in a card folder, by file name, checked for CR LF on the way.
std::map<std::string, std::vector<std::string>> cardLines(const std::string& dir) {
    std::map<std::string, std::vector<std::string>> files;
    for (const std::string& name : listFolder(dir)) {
        files[name] = crlfLines(readFile(dir + "/" + name), name);
    }
    return files;
}

std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    size_t start = 0;
    // The condition both finds the next comma and tests for the end. Empty fields are kept:
    // "a,,b," gives "a", "", "b" and "", the last from the line below the loop.
    for (size_t comma; (comma = line.find(',', start)) != std::string_view::npos;
         start = comma + 1) {
        fields.emplace_back(line.substr(start, comma - start));
    }
    fields.emplace_back(line.substr(start));
    return fields;
}

// Seconds since 1970 of a "YYYY-MM-DD HH:MM" time read as UTC.
long long utcSeconds(const std::string& time) {
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0, so "2024-05-20 00:05" becomes year 124 and
    // month 4. The parts are cut at fixed places, so the time must already have its full padded
    // form.
    parts.tm_year = std::stoi(time.substr(0, 4)) - 1900;
    parts.tm_mon = std::stoi(time.substr(5, 2)) - 1;
    parts.tm_mday = std::stoi(time.substr(8, 2));
    parts.tm_hour = std::stoi(time.substr(11, 2));
    parts.tm_min = std::stoi(time.substr(14, 2));
    // timegm reads the parts as UTC whatever zone the machine is set to. mktime would make the
    // result depend on where the test runs.
    return static_cast<long long>(timegm(&parts));
}

// The older gateway layout writes "--.-" where a one-decimal value is missing, and the other
// layouts write "--". Callers must test for both before std::stod, which throws on either.
bool isMissing(std::string_view value) {
    return value == "--" || value == "--.-";
}

TEST(MakeSdcard, GatewayCardHasRealHeadersItsTimeFormAndTrailingCommas) {
    struct Case {
        std::string_view switches;
        std::string_view mainHeader;
        std::string_view allSensorsHeader;
        bool timestamp;
        bool olderMarkers;  // "--.-" for a missing one-decimal value
    };
    // The older layout goes with the older marker. Each case names the whole header of both kinds
    // of file, so a field added, moved or respelt in the generator fails here.
    const Case cases[] = {
        {"--gateway", kGatewayMainHeader, kAllSensorsHeader, false, true},
        {"--gateway --timestamp", kGatewayTimestampMainHeader, kAllSensorsTimestampHeader, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        CardFolder card;
        ASSERT_EQ(0, runGenerator(card.path,
                                  "--seed 3 --days 35 --start 2024-05-20 --channels 2 "
                                  "--repeats 4 --gaps 3 " +
                                      std::string(c.switches)));
        const auto files = cardLines(card.path);
        // The 35 days take in 12 of May and 23 of June, so there are two months of two files. A
        // gateway has no files by channel: the channels are columns of the Allsensors file.
        const std::vector<std::string> expectedNames = {"202405A.csv", "202405Allsensors_A.csv",
                                                        "202406A.csv", "202406Allsensors_A.csv"};
        ASSERT_EQ(expectedNames, listFolder(card.path));

        int repeats = 0;
        std::set<std::string> mainTimes, allSensorsTimes;
        for (const auto& [name, lines] : files) {
            const bool allSensors = name.find("Allsensors") != std::string::npos;
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(allSensors ? c.allSensorsHeader : c.mainHeader, lines.front()) << name;
            const std::vector<std::string> header = splitFields(lines.front());
            // The lambda gives a field's position in this file's header, so the checks do not
            // depend on the column order. A name passed to it must stand in the header, as an
            // absent one gives the header's size, which is no valid index into the fields.
            const auto column = [&header](std::string_view field) {
                return std::find(header.begin(), header.end(), field) - header.begin();
            };
            for (size_t i = 1; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                const std::vector<std::string> fields = splitFields(line);
                ASSERT_EQ(header.size(), fields.size()) << name << ": " << line;
                ASSERT_TRUE(isStationTime(fields[0], "dddd-dd-dd dd:dd")) << line;
                // This checks both directions at once: an Allsensors line must end in a comma and
                // a main line must not.
                EXPECT_EQ(allSensors, line.back() == ',') << line;
                if (c.timestamp) {
                    // No time zone is given here, so the stamp is the written time read as if it
                    // were UTC. The time zone test below expects true instants instead.
                    EXPECT_EQ(std::to_string(utcSeconds(fields[0])), fields[1]);
                }
                if (i > 1 && fields[0] == timeOf(lines[i - 1])) ++repeats;
                (allSensors ? allSensorsTimes : mainTimes).insert(fields[0]);
                if (!allSensors) {
                    EXPECT_EQ(std::string::npos, line.find("--.-")) << line;
                    // The checks below ask for channel and sensor columns, which a main file does
                    // not have.
                    continue;
                }
                // Channels above --channels are missing; a water-leak sensor reports text.
                const std::string unit = c.olderMarkers ? "(℃)" : "(°C)";
                // The card was made with two channels, so the third must show the marker of its
                // layout. A whole number such as the humidity below has "--" in both layouts.
                EXPECT_EQ(c.olderMarkers ? "--.-" : "--", fields[column("CH3 Temperature" + unit)]);
                EXPECT_EQ(c.olderMarkers ? "--.-" : "--", fields[column("WN34 CH8" + unit)]);
                EXPECT_EQ("--", fields[column("CH3 Humidity(%)")]);
                EXPECT_EQ("--", fields[column("SoilMoisture CH9(%)")]);
                EXPECT_EQ("Normal", fields[column("Water CH1")]);
                if (!c.olderMarkers) {
                    EXPECT_EQ(std::string::npos, line.find("--.-")) << line;
                }
            }
        }
        EXPECT_EQ(4, repeats);
        EXPECT_EQ(35u * 288u, mainTimes.size());
        EXPECT_TRUE(std::includes(mainTimes.begin(), mainTimes.end(), allSensorsTimes.begin(),
                                  allSensorsTimes.end()));
        // The Allsensors files are the one side group of a gateway card, so the three gaps can be
        // read off as a single difference. The std::includes check above makes sure that the
        // difference consists of missing main times.
        EXPECT_EQ(mainTimes.size() - 3, allSensorsTimes.size());
    }
}

// A field's text with the spellings of different firmware made one: no spaces, ASCII letters
// in lower case, one degree sign, and the sensors' older and newer names.
std::string fieldKey(std::string_view field) {
    std::string key;
    for (char ch : field) {
        // Only the ASCII capitals change. The bytes of a degree sign lie outside that range and
        // pass through as they are.
        if (ch != ' ') key += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    // The replacements come after the lowering and so are written in lower case. "WH35 CH1hum(%)"
    // of a gateway becomes "wh35ch1hum(%)" and then "wn35ch1hum(%)", the key that the console's
    // "WN35CH1hum(%)" gets too.
    for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"°c", "℃"},
                                   {"°f", "℉"},
                                   {"aqin", "wh45"},
                                   {"wh35", "wn35"}}) {
        // The loop ends because no replacement contains the text it replaces. A new pair in the
        // list has to keep to that.
        for (size_t at; (at = key.find(from)) != std::string::npos;)
            key.replace(at, from.size(), to);
    }
    return key;
}

// Every value of a card by time and field key; the time written as on a console, the fields
// of a channel file named "CHn " as on a gateway, both missing markers as "--".
using CardReadings = std::map<std::string, std::map<std::string, std::string>>;

CardReadings cardReadings(const std::string& dir) {
    CardReadings readings;
    for (const auto& [name, lines] : cardLines(dir)) {
        // In "2024CH1A.CSV" the letters CH stand at place 4, after the year, and the digit at
        // place 6. Its "Humidity(%)" then gets the key "ch1humidity(%)", the same as a gateway's
        // "CH1 Humidity(%)". Other names get no prefix.
        const size_t channelAt = name.find("CH");
        const std::string prefix = channelAt == 4 ? "CH" + name.substr(6, 1) + " " : std::string();
        const std::vector<std::string> header = splitFields(lines.front());
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> fields = splitFields(lines[i]);
            std::string time = fields[0];
            // A gateway writes its dates with hyphens. With slashes the times of both layouts are
            // equal as keys.
            std::replace(time.begin(), time.end(), '-', '/');
            for (size_t f = 1; f < header.size() && f < fields.size(); ++f) {
                // The field without a name comes from the trailing comma, and Timestamp has no
                // counterpart in the other layouts.
                if (header[f].empty() || header[f] == "Timestamp") continue;
                // A second line with the same time overwrites the first, so the map holds one
                // reading per time and field. The tests that use it make their cards with no
                // repeats.
                readings[time][fieldKey(prefix + header[f])] =
                    isMissing(fields[f]) ? "--" : fields[f];
            }
        }
    }
    return readings;
}

TEST(MakeSdcard, EveryLayoutCarriesTheSameStationsReadings) {
    // Fields that the layouts write in different units: the other's key, its factor and the
    // largest difference that rounding leaves.
    struct Conversion {
        std::string_view key;
        std::string_view consoleKey;
        double factor;
        double tolerance;
    };
    // For wind, 0.44704 is the number of m/s in one mph. Two values rounded to one decimal can
    // differ by 0.05 × 0.44704 + 0.05, about 0.072, which 0.08 allows. The console's thunder
    // distance names no unit, so its number is compared as it stands; 0.55 allows for one side
    // being a whole number.
    constexpr Conversion kConversions[] = {
        {"wind(m/s)", "wind(mph)", 0.44704, 0.08},
        {"gust(m/s)", "gust(mph)", 0.44704, 0.08},
        {"thunderdistance(km)", "thunderdistance", 1.0, 0.55},
        {"thunderdistance(mi)", "thunderdistance", 1.0, 0.55},
    };
    struct Case {
        std::string_view console;
        std::string_view other;
    };
    // The six days from 28 May run to 2 June, so a firmware change in June falls inside the card
    // and both layouts are compared. Repeats and gaps are off so that each time has one line in
    // each kind of file.
    constexpr std::string_view kCard =
        "--seed 4 --days 6 --start 2024-05-28 --channels 3 --repeats 0 --gaps 0";
    const Case cases[] = {
        {"", "--gateway"},
        {"", "--gateway --timestamp"},
        {"", "--firmware-change 2024-06"},
        {"--imperial", "--imperial --gateway --timestamp"},
        {"--imperial", "--imperial --firmware-change 2024-06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        CardFolder console, other;
        ASSERT_EQ(0, runGenerator(console.path, std::string(kCard) + " " + std::string(c.console)));
        ASSERT_EQ(0, runGenerator(other.path, std::string(kCard) + " " + std::string(c.other)));
        const CardReadings expected = cardReadings(console.path);
        const CardReadings actual = cardReadings(other.path);
        ASSERT_EQ(6u * 288u, actual.size());
        long compared = 0;
        for (const auto& [time, values] : actual) {
            const auto& consoleValues = expected.at(time);
            for (const auto& [key, value] : values) {
                // A key found on both cards must have the same text, with no tolerance. A key
                // without a partner is tried against the conversions below, and one that fits
                // neither, such as a field that only the newer layout has, is passed over.
                if (const auto same = consoleValues.find(key); same != consoleValues.end()) {
                    ASSERT_EQ(same->second, value) << time << " " << key;
                    ++compared;
                    continue;
                }
                for (const Conversion& conversion : kConversions) {
                    if (conversion.key != key) continue;
                    const std::string& consoleValue =
                        consoleValues.at(std::string(conversion.consoleKey));
                    // A reading must be missing on both cards or on neither. This comes first
                    // because the marker cannot be turned into a number.
                    ASSERT_EQ(consoleValue == "--", value == "--") << time << " " << key;
                    if (value != "--") {
                        ASSERT_NEAR(std::stod(consoleValue) * conversion.factor, std::stod(value),
                                    conversion.tolerance)
                            << time << " " << key;
                    }
                    ++compared;
                }
            }
        }
        // The main readings and, on a gateway, the channels and sensors.
        EXPECT_GT(compared, static_cast<long>(actual.size()) * 20);
    }
}

TEST(MakeSdcard, LetterChangeGoesOnUnderBWithTheOtherTemperatureUnit) {
    // Of the 12 days three come before the change on 25 May, seven follow it in May and two lie in
    // June. The card so shows letter A, letter B and the return to A in a new month.
    constexpr std::string_view kCard =
        "--seed 4 --days 12 --start 2024-05-22 --channels 3 --repeats 0 --gaps 0 --gateway";
    CardFolder unchanged, changed;
    ASSERT_EQ(0, runGenerator(unchanged.path, kCard));
    ASSERT_EQ(0, runGenerator(changed.path, std::string(kCard) + " --letter-change 2024-05-25"));
    const std::vector<std::string> expectedNames = {
        "202405A.csv", "202405Allsensors_A.csv", "202405Allsensors_B.csv", "202405B.csv",
        "202406A.csv", "202406Allsensors_A.csv"};
    ASSERT_EQ(expectedNames, listFolder(changed.path));

    const auto files = cardLines(changed.path);
    for (const std::string_view kind : {"", "Allsensors_"}) {
        const std::string a = "202405" + std::string(kind) + "A.csv";
        const std::string b = "202405" + std::string(kind) + "B.csv";
        // The expected header is made from the one under A by exchanging the unit alone, so any
        // other difference between the files fails. Both spellings are exchanged because the main
        // file writes °C and the Allsensors file ℃.
        std::string fahrenheit = files.at(a).front();
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"(°C)", "(°F)"}, {"(℃)", "(℉)"}}) {
            for (size_t at; (at = fahrenheit.find(from)) != std::string::npos;) {
                fahrenheit.replace(at, from.size(), to);
            }
        }
        // Were there no Celsius unit in the header, the exchange would do nothing and the next
        // check could pass without a change of unit.
        EXPECT_NE(files.at(a).front(), fahrenheit);
        EXPECT_EQ(fahrenheit, files.at(b).front()) << b;
        // The month after the change begins under A, in the new unit.
        EXPECT_EQ(fahrenheit, files.at("202406" + std::string(kind) + "A.csv").front());
        EXPECT_LT(timeOf(files.at(a).back()), "2024-05-25 00:00");
        EXPECT_EQ("2024-05-25 00:00", timeOf(files.at(b)[1]));
        EXPECT_EQ("2024-05-31 23:55", timeOf(files.at(b).back()));
    }

    // The same readings, the temperatures in °F from the change on.
    const CardReadings expected = cardReadings(unchanged.path);
    long converted = 0;
    for (const auto& [time, values] : cardReadings(changed.path)) {
        for (const auto& [key, value] : values) {
            const size_t unit = key.find("(℉)");
            // A field that is not in Fahrenheit must be unchanged in its text, whichever side of
            // the change it lies on. That covers the temperatures before the change and the
            // readings that are not temperatures.
            if (unit == std::string::npos) {
                ASSERT_EQ(expected.at(time).at(key), value) << time << " " << key;
                continue;
            }
            // The Celsius key is rebuilt around the unit. "(℉)" takes 5 bytes, two brackets and
            // three for the sign, hence the step of 5 to reach the rest of the key.
            const std::string& celsius =
                expected.at(time).at(key.substr(0, unit) + "(℃)" + key.substr(unit + 5));
            ASSERT_EQ(celsius == "--", value == "--") << time << " " << key;
            if (value == "--") continue;
            // The Celsius value rounded to 0.1 can be off by 0.05, which is 0.09 in Fahrenheit,
            // and the rounding of the other value adds 0.05. The sum of 0.14 stays under the 0.15
            // allowed.
            ASSERT_NEAR(std::stod(celsius) * 1.8 + 32.0, std::stod(value), 0.15) << time << key;
            ++converted;
        }
    }
    // This guards against a run in which no key carries the Fahrenheit sign. The nine days from
    // the change on have 2592 times, so the bound of 20160 is met with about eight temperatures
    // per time.
    EXPECT_GT(converted, 7L * 288L * 10L);
}

TEST(MakeSdcard, FirmwareChangeSwitchesTheMainAndSensorHeadersAtItsMonth) {
    // The card has 17 days of May and 16 of June, so the change at the month's start lies between
    // two files of each monthly kind.
    constexpr std::string_view kCard = "--seed 4 --days 33 --start 2024-05-15 --channels 3";
    CardFolder unchanged, changed;
    ASSERT_EQ(0, runGenerator(unchanged.path, kCard));
    ASSERT_EQ(0, runGenerator(changed.path, std::string(kCard) + " --firmware-change 2024-06"));
    const auto files = cardLines(changed.path);
    const auto before = cardLines(unchanged.path);
    // A change that falls on the start of a month needs no second letter: the new month opens a
    // new file anyway, so the names are those of the unchanged card.
    ASSERT_EQ(listFolder(unchanged.path), listFolder(changed.path));
    EXPECT_EQ(kConsoleBatteryHeader, files.at("202405A.CSV").front());
    EXPECT_EQ(kConsolePiezoHeader, files.at("202406A.CSV").front());

    // The Sensor header gains the WH45's PM1.0 and PM4.0 after its PM10.
    const std::string sensorHeader = before.at("202405Sensor-A.CSV").front();
    EXPECT_EQ(sensorHeader, files.at("202405Sensor-A.CSV").front());
    std::string gained = sensorHeader;
    const std::string pm10 = "WH45 Pm10(ug/m3),";
    // find gives the place where the PM10 field starts, and adding its length, comma included,
    // moves the insertion to just after it.
    gained.insert(gained.find(pm10) + pm10.size(), "WH45 Pm1.0(ug/m3),WH45 Pm4.0(ug/m3),");
    EXPECT_EQ(gained, files.at("202406Sensor-A.CSV").front());

    for (const auto& [name, lines] : files) {
        const size_t fields = splitFields(lines.front()).size();
        for (const std::string& line : lines) ASSERT_EQ(fields, fieldCount(line)) << name << line;
        // Channel and Sensor1 files do not change with the firmware.
        if (name.find("CH") != std::string::npos || name.find("Sensor1") != std::string::npos) {
            // Whole files are compared, header and data, so the new firmware must not shift the
            // readings of the kinds it leaves alone.
            EXPECT_EQ(before.at(name), lines) << name;
        }
    }
    for (const std::string& line : files.at("202406Sensor-A.CSV")) {
        const std::vector<std::string> f = splitFields(line);
        // This passes over the header line and lines without a PM2.5 value. The other three values
        // are taken to be present whenever that one is, since std::stod would throw on a marker.
        if (f[0] == "Time" || isMissing(f[6])) continue;
        // PM1.0 <= PM2.5 <= PM4.0 <= PM10
        EXPECT_LE(std::stod(f[8]), std::stod(f[6])) << line;
        EXPECT_LE(std::stod(f[6]), std::stod(f[9])) << line;
        EXPECT_LE(std::stod(f[9]), std::stod(f[7])) << line;
    }
}

// A firmware that comes on a day within a month: that month's files go on under letter B in
// the newer layout, which also writes the later letter case ("W/m2", "PM2.5").
TEST(MakeSdcard, FirmwareChangeWithinAMonthGoesOnUnderBInTheLaterSpelling) {
    constexpr std::string_view kCard =
        "--seed 4 --days 8 --start 2024-06-10 --channels 1 --repeats 0 --gaps 0";
    CardFolder unchanged, changed;
    ASSERT_EQ(0, runGenerator(unchanged.path, kCard));
    ASSERT_EQ(0, runGenerator(changed.path, std::string(kCard) + " --firmware-change 2024-06-14"));
    // The monthly kinds each get a second file, Sensor1 included. The yearly channel file goes on
    // under A.
    const std::vector<std::string> expectedNames = {
        "202406A.CSV",         "202406B.CSV",         "202406Sensor-A.CSV", "202406Sensor-B.CSV",
        "202406Sensor1-A.CSV", "202406Sensor1-B.CSV", "2024CH1A.CSV"};
    ASSERT_EQ(expectedNames, listFolder(changed.path));
    const auto files = cardLines(changed.path);
    const auto before = cardLines(unchanged.path);
    EXPECT_EQ(kConsoleBatteryHeader, files.at("202406A.CSV").front());
    std::string later(kConsolePiezoHeader);
    // The expected header differs from the one for a change at a month's start in the case of this
    // single unit, 6 characters long.
    later.replace(later.find("(w/m2)"), 6, "(W/m2)");
    EXPECT_EQ(later, files.at("202406B.CSV").front());
    const std::string sensorB = files.at("202406Sensor-B.CSV").front();
    EXPECT_EQ(std::string::npos, sensorB.find("Pm2.5")) << sensorB;
    EXPECT_NE(std::string::npos, sensorB.find("WH45 PM2.5(ug/m3)")) << sensorB;
    EXPECT_NE(std::string::npos, sensorB.find("PM2.5CH1(ug/m3)")) << sensorB;
    EXPECT_EQ(before.at("202406Sensor-A.CSV").front(), files.at("202406Sensor-A.CSV").front());
    for (const std::string_view kind : {"", "Sensor-", "Sensor1-"}) {
        const std::vector<std::string>& a = files.at("202406" + std::string(kind) + "A.CSV");
        const std::vector<std::string>& b = files.at("202406" + std::string(kind) + "B.CSV");
        EXPECT_LT(timeOf(a.back()), "2024/06/14 00:00") << kind;
        EXPECT_EQ("2024/06/14 00:00", timeOf(b[1])) << kind;
    }
    // The same readings before and after the change, whatever the spelling of their fields.
    const CardReadings expected = cardReadings(unchanged.path);
    long compared = 0;
    for (const auto& [time, values] : cardReadings(changed.path)) {
        for (const auto& [key, value] : values) {
            const auto same = expected.at(time).find(key);
            // The newer firmware writes fields that the unchanged card does not have, so a key
            // without a partner is no error here. The count at the end makes sure that enough keys
            // did find one.
            if (same == expected.at(time).end()) continue;  // a reading of the newer firmware
            ASSERT_EQ(same->second, value) << time << " " << key;
            ++compared;
        }
    }
    EXPECT_GT(compared, 8L * 288L * 40L);
}

TEST(MakeSdcard, NewLayoutsGiveTheSameBytesForTheSameArguments) {
    // The 20 days from 20 February reach into March, so both changes happen inside the card: the
    // letter on 25 February and the firmware on 1 March.
    constexpr std::string_view kArguments[] = {
        "--seed 9 --days 20 --start 2024-02-20 --gateway --timestamp --letter-change 2024-02-25",
        "--seed 9 --days 20 --start 2024-02-20 --imperial --firmware-change 2024-03",
    };
    for (std::string_view arguments : kArguments) {
        CardFolder first, second;
        ASSERT_EQ(0, runGenerator(first.path, arguments));
        ASSERT_EQ(0, runGenerator(second.path, arguments));
        EXPECT_EQ(folderFiles(first.path), folderFiles(second.path)) << arguments;
    }
}

// "YYYY-MM-DD HH:MM" of seconds since 1970 read as UTC.
std::string gatewayTime(int64_t seconds) {
    // This is the way back from utcSeconds. It knows nothing of zones: a caller who wants a local
    // time adds the zone's offset to the seconds first.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &utc);
    return text;
}

// Berlin's clock changes of 2024, in true seconds since 1970: summer time from 31 March 01:00
// UTC to 27 October 01:00 UTC.
constexpr int64_t kBerlinSummerFrom = 1711846800;
constexpr int64_t kBerlinSummerUntil = 1729990800;

bool zoneinfoMissing() {
    return !std::filesystem::is_regular_file("/usr/share/zoneinfo/Europe/Berlin");
}

TEST(MakeSdcard, TimeZoneWritesTheConsolesLocalTimesAndTheTrueTimestamp) {
    if (zoneinfoMissing()) {
        const char* ci = std::getenv("CI");
        // FAIL leaves the test at once, so the skip below is reached only where CI is unset or
        // empty. On a CI system a missing zone so shows as a failure and not as a skipped test.
        if (ci != nullptr && *ci != '\0') FAIL() << "no zoneinfo for Europe/Berlin";
        GTEST_SKIP() << "no zoneinfo for Europe/Berlin on this system";
    }
    struct Case {
        std::string_view start;
        std::string_view changeDay;  // the day of the change, as the files write it
        size_t linesOfThatDay;       // 23 or 25 hours of 12 lines
        int linesAt0230;             // the hour the change skips or repeats
        size_t files;                // 3 * 288 true steps reach into April in spring
    };
    // Both cards have 864 true steps, 72 hours. In spring the clock gains an hour on them and the
    // last line is 2 April 00:55, so April adds two files. In autumn the card ends on 28 October
    // at 22:55 and stays within one month.
    constexpr Case kCases[] = {
        {"2024-03-30", "2024-03-31", 23 * 12, 0, 4},
        {"2024-10-26", "2024-10-27", 25 * 12, 2, 2},
    };
    for (const Case& c : kCases) {
        const std::string arguments =
            "--gateway --timestamp --time-zone Europe/Berlin --days 3 "
            "--repeats 0 --gaps 0 --start " +
            std::string(c.start);
        CardFolder card;
        ASSERT_EQ(0, runGenerator(card.path, arguments));
        const auto files = cardLines(card.path);
        ASSERT_EQ(c.files, files.size()) << arguments;
        std::map<bool, int> linesOfChangeDay, at0230;  // main files, AllSensors files
        for (const auto& [name, lines] : files) {
            const bool allSensors = name.find("Allsensors") != std::string::npos;
            int64_t previous = 0;
            for (size_t i = 1; i < lines.size(); ++i) {
                const std::vector<std::string> f = splitFields(lines[i]);
                // The second field holds the true instant, which keeps the two passes of the
                // repeated autumn hour apart where the written time cannot.
                const int64_t instant = std::stoll(f[1]);
                // True instants follow each other every 5 minutes; the written time is the
                // instant in Berlin's time of that instant.
                if (i > 1) {
                    ASSERT_EQ(previous + 300, instant) << name << lines[i];
                } else if (name.starts_with(std::string(c.start.substr(0, 4)) +
                                            std::string(c.start.substr(5, 2)))) {
                    ASSERT_EQ(std::string(c.start) + " 00:00", f[0]) << name;
                }
                // The end is not part of summer time: at the instant of the autumn change the
                // offset is already one hour.
                const bool summer = instant >= kBerlinSummerFrom && instant < kBerlinSummerUntil;
                // The offset is two hours in summer and one in winter. In spring 00:55 UTC is
                // written as 01:55, and the next step, 01:00 UTC, as 03:00, which is why no line
                // says 02:30 that day.
                ASSERT_EQ(gatewayTime(instant + (summer ? 7200 : 3600)), f[0]) << name;
                if (f[0].starts_with(c.changeDay)) ++linesOfChangeDay[allSensors];
                if (f[0] == std::string(c.changeDay) + " 02:30") ++at0230[allSensors];
                previous = instant;
            }
        }
        for (const bool allSensors : {false, true}) {
            EXPECT_EQ(c.linesOfThatDay, static_cast<size_t>(linesOfChangeDay[allSensors]))
                << arguments << " AllSensors " << allSensors;
            // Indexing the map makes a missing entry 0, so the spring case, where no line was
            // counted, compares 0 with 0.
            EXPECT_EQ(c.linesAt0230, at0230[allSensors]) << arguments << " " << allSensors;
        }
    }

    // A console writes the repeated hour twice in every file too.
    CardFolder console;
    ASSERT_EQ(0, runGenerator(console.path,
                              "--time-zone Europe/Berlin --days 2 --start "
                              "2024-10-26 --channels 1 --repeats 0 --gaps 0"));
    for (const auto& [name, lines] : cardLines(console.path)) {
        EXPECT_EQ(2, std::count_if(lines.begin(), lines.end(),
                                   [](const std::string& line) {
                                       return line.starts_with("2024/10/27 02:30,");
                                   }))
            << name;
        // Two days are 576 true steps however the clock moves, and the header makes one line more.
        // The repeated hour thus takes its lines from the end of the card, which stops at 22:55
        // local time.
        EXPECT_EQ(2u * 288u + 1u, lines.size()) << name;
    }
}

TEST(MakeSdcard, ClockSetBackRepeatsDaysInEveryFileAndAppendsToTheEarlierMonth) {
    // Four true days from 30 October; on 2 November the clock is set back to 31 October.
    CardFolder card;
    ASSERT_EQ(0, runGenerator(card.path,
                              "--days 4 --start 2024-10-30 --clock-back 2024-11-02:2 "
                              "--channels 1 --repeats 0 --gaps 0"));
    const auto files = cardLines(card.path);
    const std::vector<std::string> october = {"2024/10/30", "2024/10/31", "2024/10/31"};
    // The written days run 30 October, 31 October, 1 November and 31 October again. The monthly
    // files of October therefore get a second 31st after the first, while the yearly channel file
    // keeps the days in the order in which they were written.
    const std::map<std::string, std::vector<std::string>> kDaysOfFile = {
        {"202410A.CSV", october},
        {"202410Sensor-A.CSV", october},
        {"202410Sensor1-A.CSV", october},
        {"202411A.CSV", {"2024/11/01"}},
        {"202411Sensor-A.CSV", {"2024/11/01"}},
        {"202411Sensor1-A.CSV", {"2024/11/01"}},
        {"2024CH1A.CSV", {"2024/10/30", "2024/10/31", "2024/11/01", "2024/10/31"}},
    };
    ASSERT_EQ(kDaysOfFile.size(), files.size());
    for (const auto& [name, days] : kDaysOfFile) {
        const std::vector<std::string>& lines = files.at(name);
        // One header and 288 lines a day: the lines written after the clock went back must join
        // the existing file without a second header.
        ASSERT_EQ(days.size() * 288 + 1, lines.size()) << name;
        EXPECT_TRUE(lines.front().starts_with("Time,")) << name;
        for (size_t i = 1; i < lines.size(); ++i) {
            // The step within the day gives the expected time, 12 steps to the hour. For i = 300
            // the step is 299 % 288 = 11, which is 00:55, and 299 / 288 = 1 picks the file's
            // second day.
            const size_t step = (i - 1) % 288;
            // A space, five characters of time and a comma make 7, and the closing zero fills the
            // eighth place. With the 10 characters of the date that gives the 17 compared below.
            char clock[8];
            std::snprintf(clock, sizeof clock, " %02zu:%02zu,", step / 12, step % 12 * 5);
            ASSERT_EQ(days[(i - 1) / 288] + clock, lines[i].substr(0, 17)) << name << " " << i;
        }
    }
}

}  // namespace
