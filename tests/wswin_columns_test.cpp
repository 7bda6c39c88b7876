// End-to-end tests that each WSWin column carries the reading its code names, on the bundled
// example (the 20-column main header of the first consoles) and on an imperial card.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e_support.h"

namespace {

const std::string kBundledCard = std::string(STRATALOOM_SOURCE_DIR) + "/examples/sdcard";

// A value as a spreadsheet with a decimal comma reads it: an optional "-", digits and an
// optional "," with digits; nothing else.
bool readDecimalComma(std::string_view text, double& value) {
    std::string plain;
    size_t at = 0;
    if (at < text.size() && text[at] == '-') plain += text[at++];
    const size_t digitsStart = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') plain += text[at++];
    if (at == digitsStart) return false;
    if (at < text.size() && text[at] == ',') {
        plain += '.';
        const size_t fractionStart = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') plain += text[at++];
        if (at == fractionStart) return false;
    }
    if (at != text.size()) return false;
    value = std::stod(plain);
    return true;
}

// "2024/03/30 00:05" as a WSWin row writes it: "30.03.2024;00:05".
std::string wswinDateTime(const std::string& time) {
    return time.substr(8, 2) + "." + time.substr(5, 2) + "." + time.substr(0, 4) + ";" +
           time.substr(11, 5);
}

struct CardRun {
    TempFolder dir;
    RunResult result;
    std::vector<std::vector<std::string>> merged;  // header first, split at ","
    std::vector<std::vector<std::string>> rows;    // header first, split at ";"

    explicit CardRun(const std::string& card) {
        result = runProgram({card, "out/m.csv", "-wswin"}, dir.path);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        expectRunInvariants(dir.path + "/out", result);
        merged = fieldsOfLines(dir.path + "/out/m.csv", ',');
        rows = fieldsOfLines(dir.path + "/out/WSWin-m.csv", ';');
    }

    size_t mergedColumn(const std::string& name) const {
        for (size_t i = 0; i < merged.front().size(); ++i) {
            if (merged.front()[i] == name) return i;
        }
        ADD_FAILURE() << "the merged header has no column " << name;
        return 0;
    }

    size_t wswinColumn(const std::string& code) const {
        for (size_t i = 2; i < rows.front().size(); ++i) {
            if (rows.front()[i] == code) return i;
        }
        ADD_FAILURE() << "the WSWin header has no code " << code;
        return 0;
    }
};

TEST(WswinRows, EveryRowOfTheExampleCarriesTheReadingsItsCodesName) {
    CardRun run(kBundledCard);
    ASSERT_EQ(run.rows.size(), run.merged.size());
    ASSERT_GT(run.rows.size(), 800u);
    const std::string celsius = "\xE2\x84\x83";
    const std::pair<std::string, std::string> codeAndColumn[] = {
        {"3", "CH1 Temperature(" + celsius + ")"},
        {"19", "CH1 Humidity(%)"},
        {"4", "CH2 Temperature(" + celsius + ")"},
        {"29", "SoilMoistureCH1(%)"},
        {"25", "WN35CH1hum(%)"},
        {"13", "WN34CH1(" + celsius + ")"},
        {"133", "REL Pressure(hPa)"},
        {"134", "Daily Rain(mm)"},
    };
    for (const auto& [code, name] : codeAndColumn) {
        const size_t merged = run.mergedColumn(name);
        const size_t wswin = run.wswinColumn(code);
        size_t compared = 0;
        // Rows and merged lines stand in the same order, one for one.
        for (size_t i = 1; i < run.rows.size(); ++i) {
            const std::vector<std::string>& line = run.merged[i];
            const std::vector<std::string>& row = run.rows[i];
            ASSERT_EQ(row[0] + ";" + row[1], wswinDateTime(line[0])) << "row " << i;
            std::string expected = merged < line.size() ? line[merged] : "";
            for (char& c : expected) c = c == '.' ? ',' : c;
            ASSERT_EQ(row[wswin], expected) << "code " << code << ", " << name << ", row " << i;
            compared += expected != "--";
        }
        EXPECT_GT(compared, run.rows.size() / 2) << "code " << code << " has few readings";
    }
}

TEST(WswinRows, AnImperialCardGivesMetricReadingsThatADecimalCommaReaderTakes) {
    TempFolder card;
    ASSERT_EQ(runExecutable(STRATALOOM_MAKE_SDCARD,
                            {card.path, "--imperial", "--days", "3", "--start", "2024-01-30"}, ".")
                  .exitCode,
              0);
    CardRun run(card.path);
    ASSERT_GT(run.rows.size(), 800u);
    // The plausible range of each converted reading, by its WSWin code.
    const std::map<std::string, std::pair<double, double>> ranges = {
        {"1", {5, 35}},        // indoor temperature, deg C
        {"2", {-40, 45}},      // outdoor temperature, deg C
        {"133", {940, 1060}},  // relative pressure, hPa
        {"35", {0, 200}},      // wind, km/h
        {"134", {0, 300}},     // daily rain, mm
        {"3", {-40, 45}},      // channel 1 temperature, deg C
    };
    for (size_t i = 1; i < run.rows.size(); ++i) {
        const std::vector<std::string>& row = run.rows[i];
        ASSERT_EQ(row.size(), 37u) << "row " << i;
        for (size_t column = 2; column < row.size(); ++column) {
            const std::string& code = run.rows.front()[column];
            double value = 0;
            if (row[column] == "--") continue;
            ASSERT_TRUE(readDecimalComma(row[column], value))
                << "code " << code << ", row " << i << ": " << row[column];
            const auto range = ranges.find(code);
            if (range == ranges.end()) continue;
            EXPECT_GE(value, range->second.first) << "code " << code << ", row " << i;
            EXPECT_LE(value, range->second.second) << "code " << code << ", row " << i;
        }
    }
}

// The first labels of a console's Sensor header, its degree signs as the byte F8: all 31,
// or fewer, as a firmware that ends the header after WN34CH4 writes it.
std::string consoleSensorHeader(int labels) {
    const std::string degree = std::string("(\xF8") + "C)";
    std::vector<std::string> names = {
        "Thunder count", "Thunder distance",  "WH45 Temperature" + degree, "WH45 Humidity(%)",
        "WH45 CO2(ppm)", "WH45 Pm2.5(ug/m3)", "WH45 Pm10(ug/m3)"};
    for (int n = 1; n <= 8; ++n) names.push_back("SoilMoistureCH" + std::to_string(n) + "(%)");
    for (int n = 1; n <= 4; ++n) names.push_back("WaterCH" + std::to_string(n));
    for (int n = 1; n <= 4; ++n) names.push_back("Pm2.5CH" + std::to_string(n) + "(ug/m3)");
    for (int n = 1; n <= 8; ++n) names.push_back("WN34CH" + std::to_string(n) + degree);
    std::string header = "Time";
    for (int label = 0; label < labels; ++label) {
        header += ',';
        header += names[label];
    }
    return header;
}

TEST(WswinRows, SoilAndWn34CodesReadTheirSensorColumnsWhereverTheHeaderEnds) {
    // Each Sensor label k holds the reading k.5: soil moisture 1 to 4 are labels 8 to 11,
    // WN34 1 to 4 labels 24 to 27, the last ones of a header cut after WN34CH4.
    for (const int labels : {31, 27}) {
        SCOPED_TRACE(std::to_string(labels) + " Sensor labels");
        TempFolder dir;
        makeDirectories(dir.path + "/card");
        writeFile(dir.path + "/card/202301A.CSV",
                  "Time,Indoor Temperature(\xE2\x84\x83)\r\n2023/01/05 10:20,20.5\r\n");
        std::string line = "2023/01/05 10:20";
        for (int label = 1; label <= labels; ++label) {
            line += ',';
            line += std::to_string(label) + ".5";
        }
        writeFile(dir.path + "/card/202301Sensor-A.CSV",
                  consoleSensorHeader(labels) + "\r\n" + line + "\r\n");

        CardRun run(dir.path + "/card");

        ASSERT_EQ(run.rows.size(), 2u);
        const std::vector<std::string>& row = run.rows[1];
        // Soil moisture 1 to 4, WN35 1 to 4 (no Sensor1 file), WN34 1 to 4.
        const std::vector<std::string> codes = {"29", "30", "31", "32", "25", "26",
                                                "27", "28", "13", "14", "15", "16"};
        const std::vector<std::string> readings = {"8,5", "9,5", "10,5", "11,5", "--",   "--",
                                                   "--",  "--",  "24,5", "25,5", "26,5", "27,5"};
        for (size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(row[run.wswinColumn(codes[i])], readings[i]) << "code " << codes[i];
        }
    }
}

}  // namespace
