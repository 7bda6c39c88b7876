// End-to-end tests of the WSWin import file written beside the merged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/e2e_support.h"

namespace {

const std::string kFahrenheit = "\xE2\x84\x89";

// A default part of 21 columns in imperial units, in the standard layout: the WSWin fields
// found by name stand where the fixed numbers of that layout put them.
const std::string kDefaultHeader =
    "Time,Indoor Temperature(" + kFahrenheit + "),Indoor Humidity(%),Outdoor Temperature(" +
    kFahrenheit + "),Outdoor Humidity(%),Dew Point(" + kFahrenheit + "),Feels Like(" + kFahrenheit +
    "),Wind(mph),Gust(mph),Wind Direction(deg),ABS Pressure(inHg),REL Pressure(inHg),"
    "Solar Rad(lux),UV-Index,Rain Rate(in/hr),Event Rain(in),Daily Rain(in),Weekly Rain(in),"
    "Monthly Rain(in),Yearly Rain(in),Spare";

const std::string kDefaultCsv =
    kDefaultHeader + "\n" +
    "2023/01/05 10:20,68,45,50,80,40,45,10,15,180,29.92,30.01,1000,3,0.1,0.2,0.05,1,2,3,x\n"
    "2023/01/05 10:25,--,46,-40,81,40,45,--,15.5,190,29.92,30.02,200000,--,0.1,0.2,39.37,1,2,3,x\n"
    "broken,1\n";

const std::string kChannel1 = "Time,Temperature(" + kFahrenheit + "),Dewpoint(" + kFahrenheit +
                              "),HeatIndex(" + kFahrenheit +
                              "),Humidity(%)\n"
                              "2023/01/05 10:20,32,30,32,55\n"
                              "2023/01/05 10:25,34.43,30,32,56\n";

// Soil moisture 1 to 4 are special labels 8 to 11, WN34 1 to 4 labels 24 to 27.
std::string specialLine(const std::string& time, const std::string& soil, const std::string& wn34) {
    std::string line = time;
    for (int label = 1; label <= 31; ++label) {
        if (label >= 8 && label <= 11)
            line += "," + soil + std::to_string(label);
        else if (label >= 24 && label <= 27)
            line += "," + wn34;
        else
            line += ",--";
    }
    return line;
}

const std::string kSpecialCsv = "Time,31 labels\n" + specialLine("2023/01/05 10:20", "4", "21.5") +
                                "\n" + specialLine("2023/01/05 10:25", "5", "--") + "\n";

const std::string kSpecial1Csv =
    "Time,H1,H2,H3,H4,H5,H6,H7,H8\n"
    "2023/01/05 10:20,91,92,93,94,95,96,97,98\n";

const std::string kWswinHeader =
    ";;1;17;133;2;18;35;36;45;134;42;41;3;19;4;20;5;21;6;22;7;23;8;24;29;30;31;32;25;26;27;28;"
    "13;14;15;16";

// Twenty columns of channels 2 to 6 without files: their fill passes through unconverted.
const std::string kAbsentChannels = ";--;--;--;--;--;--;--;--;--;--";

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

const std::string kRows =
    kWswinHeader + "\n" +
    // 68 °F, 30.01 inHg in hPa, 10 and 15 mph, 0.05 in, 1000 lux; channel 1 at 32 °F.
    "05.01.2023;10:20;20,0;45;1016,3;10,0;80;16,1;180;24,1;1,27;7,89;3;0,0;55" + kAbsentChannels +
    ";48;49;410;411;91;92;93;94;21,5;21,5;21,5;21,5\n" +
    // An unreadable reading under a unit becomes "--"; 34.43 °F is written 1,4 (the
    // digit string 13499999999999999 rounds up at its 4); special1 has ended.
    "05.01.2023;10:25;--;46;1016,6;-40,0;81;--;190;24,9;1000,00;1578,53;--;1,4;56" +
    kAbsentChannels + ";58;59;510;511;--;--;--;--;--;--;--;--\n" +
    // No readable date and time: both fields empty. The line joins nothing: 1 °F, then
    // fills, the main part's columns after its two among them.
    ";;-17,2" + repeated(";--", 34) + "\n";

struct WswinRun {
    TempFolder dir;
    RunResult result;
    std::string rows;
    std::string merged;

    explicit WswinRun(std::vector<std::string> switches,
                      std::map<std::string, std::string> groupFiles = {
                          {"default.csv", kDefaultCsv},
                          {"extraCH1.csv", kChannel1},
                          {"special.csv", kSpecialCsv},
                          {"special1.csv", kSpecial1Csv}}) {
        writeGroupFiles(dir.path, groupFiles);
        std::vector<std::string> arguments = {"in", "out/m.csv", "-wswin"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        result = runProgram(arguments, dir.path);
        expectRunInvariants(dir.path + "/out", result);
        if (pathExists(dir.path + "/out/WSWin-m.csv"))
            rows = readFile(dir.path + "/out/WSWin-m.csv");
        if (pathExists(dir.path + "/out/m.csv")) merged = readFile(dir.path + "/out/m.csv");
    }
};

TEST(Wswin, RowsOfConvertedValues) {
    WswinRun run({});
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_EQ(run.rows, kRows);
    std::vector<std::string> console = outputLines(run.result.output);
    // The field count is that of the last data line split for a row. The line follows the
    // summary; coverage lines come after it.
    const auto summary = std::find_if(console.begin(), console.end(), [](const std::string& line) {
        return line.rfind("Wrote ", 0) == 0;
    });
    ASSERT_NE(summary, console.end());
    ASSERT_NE(summary + 1, console.end());
    EXPECT_EQ(*(summary + 1), "WSWin-File out/WSWin-m.csv with 4 lines (92 fields) created.");
}

TEST(Wswin, TextFormsOfTheMergedFileLeaveTheRowsAlone) {
    for (const char* textSwitch : {"-csv", "-ansi", "-ascii"}) {
        WswinRun run({textSwitch});
        EXPECT_EQ(run.rows, kRows) << textSwitch;
    }
    WswinRun excel({"-csv"});
    EXPECT_NE(excel.merged.find("2023/01/05 10:20;68;45;50;80;40;45;10;15;180;29,92;30,01"),
              std::string::npos);
}

TEST(Wswin, EmptyRemovesTheMarkersFromTheRows) {
    WswinRun run({"-empty"});
    std::string expected = kRows;
    for (size_t at = expected.find("--"); at != std::string::npos; at = expected.find("--", at)) {
        expected.erase(at, 2);
    }
    EXPECT_EQ(run.rows, expected);
}

TEST(Wswin, ASecondRunReplacesTheFile) {
    WswinRun run({});
    RunResult again = runProgram({"in", "out/m.csv", "-wswin"}, run.dir.path);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(readFile(run.dir.path + "/out/WSWin-m.csv"), kRows);
}

TEST(Wswin, FileThatCannotBeCreated) {
    TempFolder dir;
    writeGroupFiles(dir.path,
                    {{"default.csv", kDefaultCsv}, {"extraCH2.csv", "Time,two fields\n"}});
    ASSERT_EQ(runProgram({"in", "out/m.csv"}, dir.path).exitCode, 0);
    const std::string earlierMerged = readFile(dir.path + "/out/m.csv");
    makeDirectories(dir.path + "/out/WSWin-m.csv");
    RunResult result = runProgram({"in", "out/m.csv", "-wswin"}, dir.path);
    EXPECT_EQ(result.exitCode, 5);
    // Both names are checked before the header is built, so no channel warning comes
    // first, and the merged file of the earlier run stays as it was.
    EXPECT_EQ(linesAfter(result, "merging all files"),
              (std::vector<std::string>{"Is a directory", "Cannot write file out/WSWin-m.csv!\a"}));
    EXPECT_EQ(readFile(dir.path + "/out/m.csv"), earlierMerged);
    EXPECT_FALSE(pathExists(dir.path + "/out/m.csv.part"));
}

}  // namespace
