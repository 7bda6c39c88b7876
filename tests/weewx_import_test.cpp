// End-to-end tests of -weewx: the configuration written beside the merged file, imported by
// weewx's own `weectl import` into a fresh station as an owner would import it, gives one
// record per merged line, with the merged readings in the station's units.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e_support.h"

namespace {

const std::string kBundledCard = std::string(STRATALOOM_SOURCE_DIR) + "/examples/sdcard";
// weewx 5.4 and the script that imports into a fresh station; beside the repository.
const std::string kImportCheck = STRATALOOM_WEEWX_IMPORT_CHECK;

// A test that runs weewx. weewx and its import script stand in the shared folder beside the
// repository, which a user's clone does not have, and weewx needs two Python modules: without
// either the test is skipped with a line that names what is missing and where. In CI (CI set),
// which has both, a missing one fails the test instead, so that CI never skips it unseen.
class WithWeewx : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing;
        if (!pathExists(kImportCheck)) {
            missing = "weewx's import is missing: these tests need " + kImportCheck +
                      " (weewx 5.4 in the shared folder beside the repository)";
        } else if (runExecutable("/usr/bin/python3", {"-c", "import configobj, Cheetah"}, ".")
                       .exitCode != 0) {
            missing =
                "weewx needs /usr/bin/python3 with python3-configobj and python3-cheetah "
                "(apt-get install -y python3-configobj python3-cheetah)";
        }
        // The program reads the cards' local times in the run's zone: UTC, as weewx is run.
        if (missing.empty()) {
            ::setenv("TZ", "UTC", 1);
            return;
        }
        if (std::getenv("CI") != nullptr && *std::getenv("CI") != '\0') FAIL() << missing;
        GTEST_SKIP() << missing;
    }
};

// A table read from a CSV file: its header and rows, split at separator.
struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    Table(const std::string& bytes, char separator) {
        for (std::string line : outputLines(bytes)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();  // Python's CSV lines
            (header.empty() ? header : rows.emplace_back()) = splitAt(line, separator);
        }
    }
    // The first column whose name begins with prefix.
    size_t column(const std::string& prefix) const {
        for (size_t i = 0; i < header.size(); ++i) {
            if (header[i].rfind(prefix, 0) == 0) return i;
        }
        ADD_FAILURE() << "no column " << prefix;
        return 0;
    }
};

// weewx's own import of a configuration in dir into a fresh station, run in UTC; the
// archive is written to dir/archive.csv.
RunResult importWithWeewx(const std::string& dir, const std::string& config) {
    return runExecutable("/usr/bin/env",
                         {"TZ=UTC", "bash", kImportCheck, dir + "/" + config, dir + "/archive.csv"},
                         dir);
}

// A merged reading: its value and the number of decimals it was written with; nothing for
// an empty marker or an empty field.
struct Reading {
    double value = 0;
    int decimals = 0;
};

std::optional<Reading> readingOf(std::string text, char decimalMark) {
    if (text.empty() || text == "--") return std::nullopt;
    const size_t mark = text.find(decimalMark);
    Reading reading;
    if (mark != std::string::npos) {
        reading.decimals = static_cast<int>(text.size() - mark - 1);
        text[mark] = '.';
    }
    size_t used = 0;
    reading.value = std::stod(text, &used);
    EXPECT_EQ(used, text.size()) << text;
    return reading;
}

// Seconds since 1970 of "2024/03/30 00:05" read as UTC.
long long utcSeconds(const std::string& time) {
    std::tm tm{};
    tm.tm_year = std::stoi(time.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(time.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(time.substr(8, 2));
    tm.tm_hour = std::stoi(time.substr(11, 2));
    tm.tm_min = std::stoi(time.substr(14, 2));
    return static_cast<long long>(::timegm(&tm));
}

// How a merged column's readings become the station's metricwx units.
struct Conversion {
    double factor = 1;
    double offset = 0;  // subtracted before the factor
    double operator()(double v) const { return (v - offset) * factor; }
};
const Conversion kSame = {1, 0};
const Conversion kFahrenheitToCelsius = {5.0 / 9.0, 32};
const Conversion kMphToMetresPerSecond = {0.44704, 0};
const Conversion kInHgToHectopascal = {33.8639, 0};
const Conversion kInchToMm = {25.4, 0};

// A card and the units of its columns.
struct Card {
    std::string name;
    Conversion temperature, pressure, rain, wind;
    std::string pressureColumn, rainColumn, windColumn;
    int readingsMapped;
};

struct ImportCase {
    std::string card;  // "bundled", "imperial" or "gateway"
    std::vector<std::string> switches;
    std::string mergedName = "m.csv";  // in out/
};

void PrintTo(const ImportCase& c, std::ostream* out) {
    *out << c.card;
    for (const std::string& option : c.switches) *out << " " << option;
    *out << " " << c.mergedName;
}

class WeewxImport : public WithWeewx, public ::testing::WithParamInterface<ImportCase> {};

// The merged file, with -weewx and the case's switches, imported by weewx: every merged data
// line is one record at its time, and each checked reading equals the merged one in the
// station's units within half a unit of its last written decimal.
TEST_P(WeewxImport, EveryMergedLineBecomesARecordWithItsReadings) {
    const ImportCase& c = GetParam();
    TempFolder dir;
    std::string cardFolder = kBundledCard;
    Card card = {
        "bundled",         kSame,       kSame, kSame, kMphToMetresPerSecond, "REL Pressure(hPa)",
        "Yearly Rain(mm)", "Wind(mph)", 23};
    if (c.card == "imperial") {
        // Three days over a new year, with rain, its yearly reset and outdoor gaps.
        cardFolder = dir.path + "/card";
        ASSERT_EQ(runExecutable(STRATALOOM_MAKE_SDCARD,
                                {cardFolder, "--imperial", "--days", "3", "--start", "2023-12-30",
                                 "--seed", "3"},
                                ".")
                      .exitCode,
                  0);
        card = {"imperial",        kFahrenheitToCelsius,  kInHgToHectopascal,
                kInchToMm,         kMphToMetresPerSecond, "REL Pressure(inHg)",
                "Yearly Rain(in)", "Wind(mph)",           23};
    }
    if (c.card == "gateway") {
        // A Wi-Fi gateway's card: a Timestamp column, which weewx takes the time from, and
        // the channels in the AllSensors part.
        cardFolder = dir.path + "/card";
        ASSERT_EQ(runExecutable(STRATALOOM_MAKE_SDCARD,
                                {cardFolder, "--gateway", "--timestamp", "--days", "3", "--start",
                                 "2023-12-30", "--seed", "3", "--channels", "2"},
                                ".")
                      .exitCode,
                  0);
        card = {"gateway",         kSame,       kSame, kSame, kSame, "REL Pressure(hPa)",
                "Yearly Rain(mm)", "Wind(m/s)", 37};
    }
    std::vector<std::string> arguments = {cardFolder, "out/" + c.mergedName, "-weewx"};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    const RunResult run = runProgram(arguments, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectRunInvariants(dir.path + "/out", run);
    const std::string config =
        "out/" + c.mergedName.substr(0, c.mergedName.size() - 4) + "-weewx.conf";
    // The line after the summary, before any coverage line.
    const std::vector<std::string> lines = outputLines(run.output);
    const auto summary = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Wrote ", 0) == 0;
    });
    ASSERT_NE(summary, lines.end());
    ASSERT_NE(summary + 1, lines.end());
    EXPECT_EQ(*(summary + 1), "weewx import config " + dir.path + "/" + config + " created (" +
                                  std::to_string(card.readingsMapped) +
                                  " readings mapped; local times in UTC)");

    const RunResult import = importWithWeewx(dir.path, config);
    ASSERT_EQ(import.exitCode, 0) << import.errors;

    const bool excel = std::find(c.switches.begin(), c.switches.end(), "-csv") != c.switches.end();
    const Table merged(readFile(dir.path + "/out/" + c.mergedName), excel ? ';' : ',');
    const Table archive(readFile(dir.path + "/archive.csv"), ',');
    ASSERT_GT(merged.rows.size(), 800u);
    ASSERT_EQ(archive.rows.size(), merged.rows.size()) << import.errors;
    EXPECT_NE(import.errors.find("imported " + std::to_string(merged.rows.size()) + " records"),
              std::string::npos);

    struct Checked {
        std::string weewxField, mergedColumn;
        Conversion conversion;
    };
    const Checked checked[] = {
        {"outTemp", "Outdoor Temperature(", card.temperature},
        {"outHumidity", "Outdoor Humidity(%)", kSame},
        {"barometer", card.pressureColumn, card.pressure},
        {"windSpeed", card.windColumn, card.wind},
        {"extraTemp1", "CH1 Temperature(", card.temperature},
    };
    const char mark = excel ? ',' : '.';
    const size_t timeColumn = archive.column("dateTime");
    const size_t rainColumn = archive.column("rain");
    const size_t yearlyColumn = merged.column(card.rainColumn);
    std::optional<Reading> previousYearly;
    bool firstRecord = true;
    size_t readings = 0;
    for (size_t i = 0; i < merged.rows.size(); ++i) {
        const std::vector<std::string>& line = merged.rows[i];
        const std::vector<std::string>& record = archive.rows[i];
        ASSERT_EQ(record.size(), archive.header.size());
        ASSERT_EQ(std::stoll(record[timeColumn]), utcSeconds(line[0])) << line[0];
        for (const Checked& check : checked) {
            const std::optional<Reading> reading =
                readingOf(line[merged.column(check.mergedColumn)], mark);
            const std::string& stored = record[archive.column(check.weewxField)];
            if (!reading) {
                EXPECT_EQ(stored, "") << check.weewxField << " at " << line[0];
                continue;
            }
            ASSERT_NE(stored, "") << check.weewxField << " at " << line[0];
            const double tolerance =
                0.5 * std::pow(10.0, -reading->decimals) * check.conversion.factor + 1e-9;
            EXPECT_NEAR(std::stod(stored), check.conversion(reading->value), tolerance)
                << check.weewxField << " at " << line[0];
            ++readings;
        }
        // Rain per record: the rise of the yearly total since the record before, the total
        // itself after its reset, nothing for a missing total, 0 after one and at the start.
        const std::optional<Reading> yearly = readingOf(line[yearlyColumn], mark);
        std::optional<double> rain;
        double tolerance = 1e-9;
        if (firstRecord || !previousYearly) {
            rain = 0.0;
        } else if (yearly) {
            rain = card.rain(yearly->value >= previousYearly->value
                                 ? yearly->value - previousYearly->value
                                 : yearly->value);
            tolerance += std::pow(10.0, -yearly->decimals) * card.rain.factor;
        }
        const std::string& storedRain = record[rainColumn];
        if (rain) {
            ASSERT_NE(storedRain, "") << line[0];
            EXPECT_NEAR(std::stod(storedRain), *rain, tolerance) << line[0];
        } else {
            EXPECT_EQ(storedRain, "") << line[0];
        }
        previousYearly = yearly;
        firstRecord = false;
    }
    EXPECT_GT(readings, merged.rows.size() * 4) << "few readings were compared";
}

TEST_F(WithWeewx, AMissingYearlyTotalGivesNoRainAndTheRecordAfterItNone) {
    TempFolder dir;
    makeDirectories(dir.path + "/in");
    writeFile(dir.path + "/in/202405A.CSV",
              "Time,Outdoor Temperature(\xE2\x84\x83),Yearly Rain(mm)\n"
              "2024/05/01 00:00,10.0,1.0\n"
              "2024/05/01 00:05,10.1,1.2\n"
              "2024/05/01 00:10,--,--\n"
              "2024/05/01 00:15,10.3,1.5\n"
              "2024/05/01 00:20,10.4,1.6\n");
    ASSERT_EQ(runProgram({"in", "out/m.csv", "-weewx"}, dir.path).exitCode, 0);
    const RunResult import = importWithWeewx(dir.path, "out/m-weewx.conf");
    ASSERT_EQ(import.exitCode, 0) << import.errors;
    const Table archive(readFile(dir.path + "/archive.csv"), ',');
    ASSERT_EQ(archive.rows.size(), 5u);
    // The rain of 00:10 to 00:15 is lost: weewx has no total to take the rise from.
    const char* rain[] = {"0.0", "0.2", "", "0.0", "0.1"};
    for (size_t i = 0; i < 5; ++i) {
        const std::string& stored = archive.rows[i][archive.column("rain")];
        if (*rain[i] == '\0') {
            EXPECT_EQ(stored, "") << i;
        } else {
            ASSERT_NE(stored, "") << i;
            EXPECT_NEAR(std::stod(stored), std::stod(rain[i]), 1e-9) << i;
        }
        EXPECT_EQ(archive.rows[i][archive.column("interval")], "5") << i;
    }
}

// A main file with a Timestamp column, the true Unix time of a station whose clock runs two
// hours ahead of UTC: weewx takes each record's time from it, not from the time column,
// also when it is the last column of the main files (the channel labels follow it).
TEST_F(WithWeewx, TheMainFilesTimestampGivesTheTimeWhereverItStands) {
    const std::string celsius = "(\xE2\x84\x83)";
    const std::string headers[] = {
        "Time,Timestamp,Indoor Temperature" + celsius + ",Outdoor Temperature" + celsius,
        "Time,Indoor Temperature" + celsius + ",Outdoor Temperature" + celsius + ",Timestamp",
    };
    for (const std::string& header : headers) {
        SCOPED_TRACE(header);
        TempFolder dir;
        makeDirectories(dir.path + "/in");
        std::string mainFile = header + "\r\n";
        std::vector<long long> timestamps;
        for (const std::string time :
             {"2024/05/01 00:00", "2024/05/01 00:05", "2024/05/01 00:10"}) {
            timestamps.push_back(utcSeconds(time) - 2 * 3600);
            std::string line = time;
            for (const std::string& field : splitAt(header, ',')) {
                if (field == "Timestamp") line += "," + std::to_string(timestamps.back());
                if (field.rfind("Indoor", 0) == 0) line += ",21.0";
                if (field.rfind("Outdoor", 0) == 0) line += ",10.5";
            }
            mainFile += line + "\r\n";
        }
        writeFile(dir.path + "/in/202405A.CSV", mainFile);
        const RunResult run = runProgram({"in", "out/m.csv", "-weewx"}, dir.path);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const RunResult import = importWithWeewx(dir.path, "out/m-weewx.conf");
        ASSERT_EQ(import.exitCode, 0) << import.errors;
        const Table archive(readFile(dir.path + "/archive.csv"), ',');
        ASSERT_EQ(archive.rows.size(), timestamps.size());
        for (size_t i = 0; i < timestamps.size(); ++i) {
            EXPECT_EQ(std::stoll(archive.rows[i][archive.column("dateTime")]), timestamps[i])
                << "record " << i << " (the time column read as UTC gives "
                << timestamps[i] + 2 * 3600 << ")";
            EXPECT_EQ(archive.rows[i][archive.column("outTemp")], "10.5") << i;
        }
    }
}

// The name a merged column is known by: before "(", no blanks, ASCII letters in lower case.
std::string readingNameOf(const std::string& column) {
    std::string name;
    for (char c : column.substr(0, column.find('('))) {
        if (c != ' ') name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name;
}

bool isFahrenheit(const std::string& column) {
    return column.find(
               "(\xC2\xB0"
               "F)") != std::string::npos ||
           column.find("(\xE2\x84\x89)") != std::string::npos;
}

// A card of make_sdcard, merged with -weewx in the given zone and imported by weewx: every
// merged line is one record at its true instant (firstInstant + 5 minutes per line when
// given, else the line's time read as UTC), and each temperature the merged line holds,
// in whichever column of its reading and unit, is in its record in °C: exactly, or within
// half a unit of the decimal written after a conversion from °F.
struct CardImport {
    std::vector<std::string> card;  // make_sdcard's arguments after the folder
    const char* zone;
    long long firstInstant;  // 0: each line's time read as UTC
};

void PrintTo(const CardImport& c, std::ostream* out) {
    for (const std::string& argument : c.card) *out << argument << " ";
    *out << "TZ=" << c.zone;
}

class WeewxCardImport : public WithWeewx, public ::testing::WithParamInterface<CardImport> {};

TEST_P(WeewxCardImport, EveryLineOneRecordAtItsInstantWithEveryTemperature) {
    const CardImport& c = GetParam();
    TempFolder dir;
    std::vector<std::string> made = {dir.path + "/card", "--seed", "5",      "--channels", "2",
                                     "--repeats",        "0",      "--gaps", "0"};
    made.insert(made.end(), c.card.begin(), c.card.end());
    ASSERT_EQ(runExecutable(STRATALOOM_MAKE_SDCARD, made, ".").exitCode, 0);
    ::setenv("TZ", c.zone, 1);  // the run's zone, which the program is started with
    const RunResult run = runProgram({"card", "out/m.csv", "-weewx"}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The weewx line; coverage lines may follow it.
    std::string lastLine;
    for (const std::string& line : outputLines(run.output)) {
        if (line.rfind("weewx import config ", 0) == 0) lastLine = line;
    }
    EXPECT_EQ(lastLine.rfind("weewx import config " + dir.path + "/out/m-weewx.conf created (", 0),
              0u)
        << lastLine;
    EXPECT_NE(lastLine.find("; local times in " + std::string(c.zone) + ")"), std::string::npos)
        << lastLine;
    EXPECT_EQ(lastLine.find("left out"), std::string::npos) << lastLine;
    EXPECT_EQ(outputLines(readFile(dir.path + "/out/m-weewx.conf"))
                  .front()
                  .rfind("# Time zone of the station's local times: " + std::string(c.zone), 0),
              0u);

    const RunResult import = importWithWeewx(dir.path, "out/m-weewx.conf");
    ASSERT_EQ(import.exitCode, 0) << import.errors;
    const Table merged(readFile(dir.path + "/out/m.csv"), ',');
    const Table archive(readFile(dir.path + "/archive.csv"), ',');
    ASSERT_GE(merged.rows.size(), 576u);
    ASSERT_EQ(archive.rows.size(), merged.rows.size()) << import.errors;

    const std::pair<std::string, std::string> temperatures[] = {
        {"outTemp", "outdoortemperature"},
        {"inTemp", "indoortemperature"},
        {"dewpoint", "dewpoint"},
        {"extraTemp1", "ch1temperature"},
    };
    size_t compared = 0;
    for (size_t i = 0; i < merged.rows.size(); ++i) {
        const std::vector<std::string>& line = merged.rows[i];
        const std::vector<std::string>& record = archive.rows[i];
        const long long instant = c.firstInstant != 0
                                      ? c.firstInstant + 300 * static_cast<long long>(i)
                                      : utcSeconds(line[0]);
        ASSERT_EQ(std::stoll(record[archive.column("dateTime")]), instant) << line[0];
        for (const auto& [field, name] : temperatures) {
            std::optional<Reading> reading;
            bool fahrenheit = false;
            for (size_t k = 1; k < merged.header.size() && !reading; ++k) {
                if (readingNameOf(merged.header[k]) != name) continue;
                reading = readingOf(line[k], '.');
                fahrenheit = isFahrenheit(merged.header[k]);
            }
            const std::string& stored = record[archive.column(field)];
            if (!reading) {
                EXPECT_EQ(stored, "") << field << " at " << line[0];
                continue;
            }
            ASSERT_NE(stored, "") << field << " at " << line[0];
            const double celsius = fahrenheit ? (reading->value - 32) * 5 / 9 : reading->value;
            const double tolerance =
                fahrenheit ? 0.5 * std::pow(10.0, -reading->decimals - 1) + 1e-9 : 1e-9;
            EXPECT_NEAR(std::stod(stored), celsius, tolerance) << field << " at " << line[0];
            ++compared;
        }
    }
    EXPECT_GT(compared, merged.rows.size() * 3);
    ::unsetenv("TZ");
}

INSTANTIATE_TEST_SUITE_P(
    Cards, WeewxCardImport,
    ::testing::Values(
        // ℃ becomes °C, w/m2 W/m2 and Pm2.5 PM2.5 within a month
        CardImport{
            {"--days", "3", "--start", "2024-06-13", "--firmware-change", "2024-06-14"}, "UTC", 0},
        // °C becomes °F within a month
        CardImport{{"--gateway", "--timestamp", "--days", "3", "--start", "2024-05-29",
                    "--letter-change", "2024-05-30"},
                   "UTC",
                   0},
        // Berlin's spring and autumn changes, without and with a Timestamp: the first
        // reading at 00:00 local time, 2024-03-29 23:00 and 2024-10-25 22:00 UTC
        CardImport{{"--time-zone", "Europe/Berlin", "--days", "2", "--start", "2024-03-30"},
                   "Europe/Berlin",
                   1711753200},
        CardImport{{"--time-zone", "Europe/Berlin", "--days", "2", "--start", "2024-10-26"},
                   "Europe/Berlin",
                   1729893600},
        CardImport{{"--gateway", "--timestamp", "--time-zone", "Europe/Berlin", "--days", "2",
                    "--start", "2024-03-30"},
                   "Europe/Berlin",
                   1711753200},
        CardImport{{"--gateway", "--timestamp", "--time-zone", "Europe/Berlin", "--days", "2",
                    "--start", "2024-10-26"},
                   "Europe/Berlin",
                   1729893600}));

// The config is checked and begun with the merged file, written whole as its name + ".part"
// and put in place with it: a config that cannot be written leaves no output of the run,
// and a link at its name is replaced, not written through.
TEST(WeewxConfigFile, TheConfigIsWrittenWholeWithTheMergedFile) {
    TempFolder dir;
    makeDirectories(dir.path + "/out/m-weewx.conf");  // a folder where the config goes
    const RunResult refused = runProgram({kBundledCard, "out/m.csv", "-weewx"}, dir.path);
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_EQ(
        linesAfter(refused, "merging all files"),
        (std::vector<std::string>{"Is a directory", "Cannot write file out/m-weewx.conf!\a"}));
    EXPECT_FALSE(pathExists(dir.path + "/out/m.csv"));

    TempFolder linked;
    makeDirectories(linked.path + "/out");
    ASSERT_EQ(::symlink("m.csv", (linked.path + "/out/m-weewx.conf").c_str()), 0);
    const RunResult run = runProgram({kBundledCard, "out/m.csv", "-weewx"}, linked.path);
    EXPECT_EQ(run.exitCode, 0);
    struct stat status;
    ASSERT_EQ(::lstat((linked.path + "/out/m-weewx.conf").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(countLines(readFile(linked.path + "/out/m.csv")), 865);
    EXPECT_EQ(readFile(linked.path + "/out/m-weewx.conf").substr(0, 1), "#");
    EXPECT_FALSE(pathExists(linked.path + "/out/m-weewx.conf.part"));
}

// The name of a case in test lists: the card and its switches without their dashes, and
// "_quoted" for the merged file whose name holds quote marks.
std::string caseName(const ::testing::TestParamInfo<ImportCase>& info) {
    std::string name = info.param.card;
    for (const std::string& option : info.param.switches) {
        name += '_';
        name.append(option, 1);
    }
    if (info.param.mergedName != "m.csv") name += "_quoted";
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, WeewxImport,
    ::testing::Values(ImportCase{"bundled", {}}, ImportCase{"bundled", {"-csv"}},
                      ImportCase{"bundled", {"-ansi"}},
                      // Both quote marks, a blank and a "#" in the path that file = names.
                      ImportCase{"bundled", {}, "a' # \"b.csv"}, ImportCase{"imperial", {}},
                      ImportCase{"imperial", {"-csv", "-empty"}},
                      ImportCase{"imperial", {"-ascii"}}, ImportCase{"gateway", {}},
                      ImportCase{"gateway", {"-csv", "-empty"}}),
    caseName);

}  // namespace
