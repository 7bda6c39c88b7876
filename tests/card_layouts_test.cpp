// End-to-end tests on whole cards as stations write them (a console whose firmware changes,
// Wi-Fi gateways with and without Timestamp, a unit change within a month): every merged
// column under a reading's name holds that reading of the station file of its time, and
// every WSWin value is that reading in WSWin's unit. The expected values are read from the
// station files themselves, by the names of their own header fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e_support.h"

namespace {

bool isOlderMarker(const std::string& value) {
    return value == "--.-" || value == "---.-";
}

// A reading's name: the text before "(", without blanks, ASCII letters in lower case.
std::string nameOf(std::string_view field) {
    std::string name;
    for (char c : field.substr(0, field.find('('))) {
        if (c == ' ') continue;
        name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name;
}

// A field as a station owner reads it, whatever the firmware's spelling: without blanks,
// ASCII letters in lower case, the degree sign before C or F written as one sign. The union
// of the merged header holds each such field once, in the spelling that came first.
std::string spellingKey(std::string_view field) {
    std::string key;
    for (char c : field) {
        if (c != ' ') key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const auto& [from, to] :
         {std::pair<std::string_view, std::string_view>{"°c", "℃"}, {"°f", "℉"}}) {
        for (size_t at; (at = key.find(from)) != std::string::npos;) {
            key.replace(at, from.size(), to);
        }
    }
    return key;
}

// The readings of one kind of station file: per time, the value of each header field (by
// its spelling key). A
// time that repeats the line before it in the same file keeps its first line, and the
// first file that has a time gives it.
using Readings = std::map<std::string, std::map<std::string, std::string>>;

void readStationFile(const std::string& bytes, Readings& readings) {
    std::vector<std::string> lines = outputLines(bytes);
    if (lines.empty()) return;
    auto fieldsOf = [](std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.back() == ',') line.pop_back();  // a gateway's closing comma
        return splitAt(line, ',');
    };
    const std::vector<std::string> header = fieldsOf(lines[0]);
    std::string previous;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = fieldsOf(lines[i]);
        if (fields[0] == previous) continue;
        previous = fields[0];
        if (readings.count(fields[0]) != 0) continue;
        ASSERT_EQ(fields.size(), header.size()) << lines[i];
        auto& values = readings[fields[0]];
        for (size_t f = 1; f < fields.size(); ++f) values[spellingKey(header[f])] = fields[f];
    }
}

// Which kind of station file a name is.
std::string kindOf(const std::string& name) {
    if (name.find("llsensors") != std::string::npos) return "allsensors";
    if (name.find("Sensor1-") != std::string::npos) return "special1";
    if (name.find("Sensor-") != std::string::npos) return "special";
    const size_t ch = name.find("CH");
    if (ch != std::string::npos) return "CH" + name.substr(ch + 2, 1);
    return "default";
}

// One run on a card made by make_sdcard, with what its station files say.
struct CardRun {
    TempFolder dir;
    RunResult result;
    std::vector<std::vector<std::string>> merged;  // header first
    std::vector<std::vector<std::string>> rows;    // WSWin rows, header first
    std::map<std::string, Readings> readings;      // per kind of station file

    explicit CardRun(const std::vector<std::string>& layout) {
        std::vector<std::string> arguments = {dir.path + "/card", "--seed", "7"};
        arguments.insert(arguments.end(), layout.begin(), layout.end());
        const RunResult made = runExecutable(STRATALOOM_MAKE_SDCARD, arguments, dir.path);
        EXPECT_EQ(made.exitCode, 0) << made.output;
        for (const std::string& name : listFolder(dir.path + "/card")) {
            readStationFile(readFile(dir.path + "/card/" + name), readings[kindOf(name)]);
        }
        result = runProgram({"card", "out/m.csv", "-wswin"}, dir.path);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        expectRunInvariants(dir.path + "/out", result);
        merged = fieldsOfLines(dir.path + "/out/m.csv", ',');
        rows = fieldsOfLines(dir.path + "/out/WSWin-m.csv", ';');
    }
};

// The station file kind and header field of each merged column: the main part, the channel
// part (labels "CHn " + the channel file's field), the special and special1 parts and the
// AllSensors part, each as wide as its group file's header says.
std::vector<std::pair<std::string, std::string>> columnSources(const CardRun& run) {
    const std::vector<std::string>& header = run.merged.front();
    const auto labelsOf = [&](const char* groupFile) {
        return splitAt(outputLines(readFile(run.dir.path + "/out/" + groupFile)).at(0), ',')
                   .size() -
               1;
    };
    std::vector<std::pair<std::string, std::string>> sources(header.size());
    size_t column = 1;
    const auto take = [&](const std::string& kind, size_t width, size_t prefix) {
        for (size_t end = column + width; column < end; ++column) {
            sources[column] = {kind, header[column].substr(prefix)};
        }
    };
    take("default", labelsOf("default.csv"), 0);
    if (run.readings.count("allsensors") == 0) {
        for (int n = 1; n <= 8; ++n) take("CH" + std::to_string(n), 4, 4);
        take("special", labelsOf("special.csv"), 0);
        take("special1", labelsOf("special1.csv"), 0);
    } else {
        // A newer gateway's Timestamp stands in the main part only: its Allsensors files'
        // Timestamp is the same on every line that joins, and one name may stand once.
        const std::string header =
            outputLines(readFile(run.dir.path + "/out/allsensors.csv")).at(0);
        const bool timestamp = header.rfind("Time,Timestamp,", 0) == 0;
        take("allsensors", labelsOf("allsensors.csv") - (timestamp ? 1 : 0), 0);
    }
    EXPECT_EQ(column, header.size()) << "every merged column has its station field";
    return sources;
}

// Every merged data line holds, under each column, the reading its station file has for that
// time under that field, or "--" where the file has no line for the time or no such field.
void expectMergedReadings(const CardRun& run) {
    const auto sources = columnSources(run);
    size_t checked = 0;
    for (size_t row = 1; row < run.merged.size(); ++row) {
        const std::vector<std::string>& line = run.merged[row];
        ASSERT_EQ(line.size(), sources.size()) << "row " << row;
        for (size_t column = 1; column < line.size(); ++column) {
            const auto& [kind, field] = sources[column];
            std::string expected = "--";
            const auto file = run.readings.find(kind);
            if (file != run.readings.end()) {
                const auto values = file->second.find(line[0]);
                const std::string key = spellingKey(field);
                if (values != file->second.end() && values->second.count(key) != 0) {
                    expected = values->second.at(key);
                    if (isOlderMarker(expected)) expected = "--";
                }
            }
            ASSERT_EQ(line[column], expected) << line[0] << " " << kind << " " << field
                                              << " (merged column " << column + 1 << ")";
            ++checked;
        }
    }
    EXPECT_GT(checked, 50000u);
}

// A WSWin value in the comma form; false for "--" and anything that is no number.
bool readDecimalComma(std::string_view text, double& value) {
    if (text.empty() || text == "--") return false;
    std::string plain(text);
    for (char& c : plain) {
        if (c == ',') c = '.';
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    }
    value = std::stod(plain);
    return true;
}

// What WSWin wants of a reading: a value in its unit (℃, km/h, hPa, mm, W/m² of 126.7 lux)
// with one or two decimals, or the text as the station wrote it with a decimal comma.
struct Expected {
    bool converted = false;
    double value = 0;
    int decimals = 1;
    std::string text;
};

Expected wswinValueOf(const std::string& field, const std::string& reading) {
    std::string unit = field.find('(') == std::string::npos ? "" : field.substr(field.find('('));
    for (char& c : unit) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const std::map<std::string, std::pair<double, int>> factors = {
        {"(m/s)", {3.6, 1}},          {"(mph)", {1.60934, 1}},  {"(knot)", {1.852, 1}},
        {"(knots)", {1.852, 1}},      {"(inhg)", {33.8639, 1}}, {"(mmhg)", {1.33322, 1}},
        {"(kpa)", {10, 1}},           {"(in)", {25.4, 2}},      {"(lux)", {1 / 126.7, 2}},
        {"(klux)", {1000 / 126.7, 2}}};
    Expected expected;
    const bool fahrenheit = unit == "(\xE2\x84\x89)" || unit ==
                                                            "(\xC2\xB0"
                                                            "f)";
    if (!fahrenheit && factors.count(unit) == 0) {
        expected.text = reading;
        for (char& c : expected.text) c = c == '.' ? ',' : c;
        if (isOlderMarker(reading)) expected.text = "--";
        return expected;
    }
    expected.converted = true;
    if (reading == "--" || isOlderMarker(reading)) return expected;  // no number: "--"
    const double v = std::stod(reading);
    if (fahrenheit) {
        expected.value = (v - 32) * 5 / 9;
    } else {
        expected.value = v * factors.at(unit).first;
        expected.decimals = factors.at(unit).second;
    }
    expected.text = "number";
    return expected;
}

// The merged columns of each WSWin code's reading, as a station owner names it.
const std::map<int, std::vector<std::string>> kReadingOfCode = {
    {1, {"indoortemperature"}},
    {17, {"indoorhumidity"}},
    {133, {"relpressure"}},
    {2, {"outdoortemperature"}},
    {18, {"outdoorhumidity"}},
    {35, {"wind"}},
    {36, {"winddirection"}},
    {45, {"gust"}},
    {134, {"dailyrain"}},
    {42, {"solarrad"}},
    {41, {"uv-index"}},
    {3, {"ch1temperature"}},
    {19, {"ch1humidity"}},
    {4, {"ch2temperature"}},
    {20, {"ch2humidity"}},
    {5, {"ch3temperature"}},
    {21, {"ch3humidity"}},
    {6, {"ch4temperature"}},
    {22, {"ch4humidity"}},
    {7, {"ch5temperature"}},
    {23, {"ch5humidity"}},
    {8, {"ch6temperature"}},
    {24, {"ch6humidity"}},
    {29, {"soilmoisturech1"}},
    {30, {"soilmoisturech2"}},
    {31, {"soilmoisturech3"}},
    {32, {"soilmoisturech4"}},
    {25, {"wn35ch1hum", "wh35ch1hum"}},
    {26, {"wn35ch2hum", "wh35ch2hum"}},
    {27, {"wn35ch3hum", "wh35ch3hum"}},
    {28, {"wn35ch4hum", "wh35ch4hum"}},
    {13, {"wn34ch1"}},
    {14, {"wn34ch2"}},
    {15, {"wn34ch3"}},
    {16, {"wn34ch4"}},
};

// Every WSWin row has the date and time of its merged line, and for each code the reading
// of its name in WSWin's unit: from the first column of that name that holds a reading
// (after a unit change a reading stands in two columns, one of them "--").
void expectWswinReadings(const CardRun& run) {
    const std::vector<std::string>& header = run.merged.front();
    const std::vector<std::string>& codes = run.rows.front();
    ASSERT_EQ(codes.size(), 37u);
    ASSERT_EQ(run.rows.size(), run.merged.size());
    for (size_t row = 1; row < run.rows.size(); ++row) {
        const std::vector<std::string>& values = run.rows[row];
        const std::vector<std::string>& line = run.merged[row];
        ASSERT_EQ(values.size(), 37u);
        const std::string& time = line[0];  // yyyy/mm/dd hh:mm or yyyy-mm-dd hh:mm
        EXPECT_EQ(values[0] + ";" + values[1], time.substr(8, 2) + "." + time.substr(5, 2) + "." +
                                                   time.substr(0, 4) + ";" + time.substr(11, 5));
        for (size_t c = 2; c < 37; ++c) {
            const std::vector<std::string>& names = kReadingOfCode.at(std::stoi(codes[c]));
            std::vector<size_t> columns;
            for (size_t column = 1; column < header.size(); ++column) {
                const std::string name = nameOf(header[column]);
                if (std::find(names.begin(), names.end(), name) != names.end()) {
                    columns.push_back(column);
                }
            }
            ASSERT_FALSE(columns.empty()) << "no merged column for WSWin code " << codes[c];
            size_t chosen = columns.front();
            for (size_t column : columns) {
                if (line[column] != "--" && !line[column].empty()) {
                    chosen = column;
                    break;
                }
            }
            const Expected expected = wswinValueOf(header[chosen], line[chosen]);
            const std::string& written = values[c];
            if (!expected.converted || expected.text != "number") {
                ASSERT_EQ(written, expected.converted ? "--" : expected.text)
                    << time << " code " << codes[c] << " from " << header[chosen];
                continue;
            }
            double value = 0;
            ASSERT_TRUE(readDecimalComma(written, value)) << written;
            const size_t comma = written.find(',');
            ASSERT_NE(comma, std::string::npos) << written;
            EXPECT_EQ(written.size() - comma - 1, static_cast<size_t>(expected.decimals));
            EXPECT_NEAR(value, expected.value, 0.5 * std::pow(10, -expected.decimals) + 1e-9)
                << time << " code " << codes[c] << " from " << header[chosen] << " "
                << line[chosen];
        }
    }
}

TEST(CardLayouts, AConsoleWhoseFirmwareChangesBetweenTwoMonths) {
    CardRun run({"--days", "6", "--start", "2024-05-28", "--firmware-change", "2024-06",
                 "--channels", "3"});
    const std::vector<std::string> console = outputLines(run.result.output);
    EXPECT_NE(std::find(console.begin(), console.end(),
                        "202406A.CSV has another header: its columns are placed by name"),
              console.end());
    expectMergedReadings(run);
    expectWswinReadings(run);
}

// A firmware that comes within a month writes ℃ as °C, "w/m2" as "W/m2" and "Pm2.5" as
// "PM2.5": every reading stays in the one column of its first spelling, and only the new
// readings of that firmware open columns.
TEST(CardLayouts, AConsoleWhoseFirmwareChangesSpellingsWithinAMonth) {
    CardRun run({"--days", "6", "--start", "2024-06-12", "--firmware-change", "2024-06-15",
                 "--channels", "2"});
    const std::vector<std::string> console = outputLines(run.result.output);
    EXPECT_NE(std::find(console.begin(), console.end(),
                        "202406B.CSV has another header: its columns are placed by name"),
              console.end());
    const std::vector<std::string>& header = run.merged.front();
    for (const std::string name : {"outdoortemperature", "indoortemperature", "dewpoint",
                                   "solarrad", "pm2.5ch1", "wh45pm2.5"}) {
        EXPECT_EQ(std::count_if(header.begin(), header.end(),
                                [&](const std::string& column) { return nameOf(column) == name; }),
                  1)
            << name;
    }
    EXPECT_NE(std::find(header.begin(), header.end(), "Outdoor Temperature(℃)"), header.end());
    EXPECT_NE(std::find(header.begin(), header.end(), "Solar Rad(w/m2)"), header.end());
    expectMergedReadings(run);
    expectWswinReadings(run);
}

TEST(CardLayouts, AGatewayWithTheOlderAllSensorsFile) {
    CardRun run({"--gateway", "--days", "4", "--start", "2024-05-20", "--channels", "3"});
    expectMergedReadings(run);
    expectWswinReadings(run);
}

TEST(CardLayouts, AGatewayWithTimestampsAndAUnitChangeWithinAMonth) {
    CardRun run({"--gateway", "--timestamp", "--days", "5", "--start", "2024-05-28",
                 "--letter-change", "2024-05-30", "--channels", "2"});
    const std::vector<std::string> console = outputLines(run.result.output);
    EXPECT_NE(
        std::find(console.begin(), console.end(),
                  "202405Allsensors_B.csv has another header: its columns are placed by name"),
        console.end());
    expectMergedReadings(run);
    expectWswinReadings(run);
}

TEST(CardLayouts, AnImperialGatewayWithAUnitChange) {
    CardRun run({"--gateway", "--imperial", "--days", "4", "--start", "2024-02-27",
                 "--letter-change", "2024-02-29", "--channels", "4"});
    expectMergedReadings(run);
    expectWswinReadings(run);
}

}  // namespace
