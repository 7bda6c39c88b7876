// End-to-end tests of the merge: group files placed in the output folder, joined on the time key.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "tests/e2e_support.h"

namespace {

using Files = std::map<std::string, std::string>;

// n empty-marker columns, each after a comma.
std::string fills(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += ",--";
    return text;
}

std::string defaultChannelLabels(int from, int to) {
    std::string labels;
    for (int n = from; n <= to; ++n) {
        std::string prefix = ",CH" + std::to_string(n) + " ";
        labels += prefix + "Temperature" + prefix + "Dewpoint" + prefix + "HeatIndex" + prefix +
                  "Humidity";
    }
    return labels;
}

const std::string kCelsius = "\xE2\x84\x83";

// The built-in special part as the merged header shows it, with the UTF-8 sign.
std::string builtInSpecialPart(const std::string& degree = kCelsius) {
    std::string part = ",Thunder count,Thunder distance,WH45 Temperature(" + degree +
                       "),WH45 Humidity(%),WH45 CO2(ppm),WH45 Pm2.5(ug/m3),WH45 Pm10(ug/m3)";
    for (int n = 1; n <= 8; ++n) part += ",SoilMoistureCH" + std::to_string(n) + "(%)";
    for (int n = 1; n <= 4; ++n) part += ",WaterCH" + std::to_string(n);
    for (int n = 1; n <= 4; ++n) part += ",Pm2.5CH" + std::to_string(n) + "(ug/m3)";
    for (int n = 1; n <= 8; ++n) part += ",WN34CH" + std::to_string(n) + "(" + degree + ")";
    return part;
}

std::string builtInSpecial1Part() {
    std::string part;
    for (int n = 1; n <= 8; ++n) part += ",WN35CH" + std::to_string(n) + "hum(%)";
    return part;
}

// A run on group files written straight into out/ of a fresh folder, with an empty
// input folder in/ (so the gathering phase leaves them alone).
struct MergeRun {
    TempFolder dir;
    RunResult result;
    std::string merged;

    MergeRun(const std::map<std::string, std::string>& groupFiles,
             std::vector<std::string> switches = {},
             const std::map<std::string, std::string>& stationFiles = {}) {
        writeGroupFiles(dir.path, groupFiles);
        for (const auto& [name, content] : stationFiles)
            writeFile(dir.path + "/in/" + name, content);
        std::vector<std::string> arguments = {"in", "out/m.csv"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        result = runProgram(arguments, dir.path);
        expectRunInvariants(dir.path + "/out", result);
        if (pathExists(dir.path + "/out/m.csv")) merged = readFile(dir.path + "/out/m.csv");
    }

    std::vector<std::string> mergedLines() const { return outputLines(merged); }

    // The console lines after "merging all files".
    // The lines of the merge but the coverage lines after its summary ("extraCH2.csv: 1
    // of 3 times missing ..."), which have tests of their own (coverage_test.cpp).
    std::vector<std::string> mergeConsole() const {
        std::vector<std::string> lines;
        bool summary = false;
        for (const std::string& line : linesAfter(result, "merging all files")) {
            const size_t colon = line.find(".csv: ");
            const bool coverage =
                summary && ((colon != std::string::npos && line.find(' ') > colon) ||
                            line.ends_with(" more of these lines"));
            if (!coverage) lines.push_back(line);
            summary = summary || line.rfind("Wrote ", 0) == 0;
        }
        return lines;
    }
};

const std::string kDefault =
    "Time,A,B\n"
    "2021/05/01 00:00,1,x\n"
    "2021/05/01 00:05,2,y\n"
    "2021/05/01 00:10,3,z\n";

const std::string kChannel =
    "Time,T,D,H,U\n"
    "2021/05/01 00:00,t0,d0,h0,u0\n"
    "2021/05/01 00:05,t5,d5,h5,u5\n"
    "2021/05/01 00:10,t10,d10,h10,u10\n";

const std::string kSpecial =
    "Time,S1,S2\n"
    "2021/05/01 00:00,s0,r0\n"
    "2021/05/01 00:05,s5,r5\n"
    "2021/05/01 00:10,s10,r10\n";

const std::string kSpecial1 =
    "Time,W1\n"
    "2021/05/01 00:00,w0\n"
    "2021/05/01 00:05,w5\n"
    "2021/05/01 00:10,w10\n";

const std::string kHeader = "Time,A,B,CH1 T,CH1 D,CH1 H,CH1 U" + defaultChannelLabels(2, 8) +
                            builtInSpecialPart() + builtInSpecial1Part();

TEST(Merge, AllSideFilesInStep) {
    MergeRun run(Files{{"default.csv", kDefault},
                       {"extraCH1.csv", kChannel},
                       {"special.csv", kSpecial},
                       {"special1.csv", kSpecial1}});
    EXPECT_EQ(run.result.exitCode, 0);
    // Each part has the width of its header part: special.csv's two values and
    // special1.csv's one fill the first of the built-in headers' 31 and 8 columns.
    EXPECT_EQ(run.merged, kHeader + "\n" + "2021/05/01 00:00,1,x,t0,d0,h0,u0" + fills(28) +
                              ",s0,r0" + fills(29) + ",w0" + fills(7) + "\n" +
                              "2021/05/01 00:05,2,y,t5,d5,h5,u5" + fills(28) + ",s5,r5" +
                              fills(29) + ",w5" + fills(7) + "\n" +
                              "2021/05/01 00:10,3,z,t10,d10,h10,u10" + fills(28) + ",s10,r10" +
                              fills(29) + ",w10" + fills(7) + "\n");
    EXPECT_EQ(run.mergeConsole(),
              std::vector<std::string>{"Wrote 4 lines with 74 fields to out/m.csv with 0 errors."});
}

TEST(Merge, MissingAndExtraTimesInChannels) {
    // Channel 2 lacks 00:05: one error there, then in step again. Channel 5 has an
    // extra time that default.csv lacks: it is passed over, one error. Channel 7 starts
    // older than default.csv: its first data line is passed over, one error.
    const std::string channel2 =
        "Time,T,D,H,U\n2021/05/01 00:00,a,b,c,d\n2021/05/01 00:10,e,f,g,h\n";
    const std::string channel5 =
        "Time,T,D,H,U\n2021/05/01 00:00,a,b,c,d\n2021/05/01 00:02,e,f,g,h\n"
        "2021/05/01 00:05,i,j,k,l\n";
    const std::string channel7 =
        "Time,T,D,H,U\n2021/04/30 23:55,a,b,c,d\n2021/05/01 00:00,e,f,g,h\n";
    MergeRun run(Files{{"default.csv", kDefault},
                       {"extraCH2.csv", channel2},
                       {"extraCH5.csv", channel5},
                       {"extraCH7.csv", channel7}},
                 {"-debug"});
    std::vector<std::string> lines = run.mergedLines();
    ASSERT_EQ(lines.size(), 4u);
    const std::string specials = fills(31) + fills(8);
    EXPECT_EQ(lines[1], "2021/05/01 00:00,1,x" + fills(4) + ",a,b,c,d" + fills(8) + ",a,b,c,d" +
                            fills(4) + ",e,f,g,h" + fills(4) + specials);
    EXPECT_EQ(lines[2], "2021/05/01 00:05,2,y" + fills(16) + ",i,j,k,l" + fills(12) + specials);
    EXPECT_EQ(lines[3], "2021/05/01 00:10,3,z" + fills(4) + ",e,f,g,h" + fills(24) + specials);
    EXPECT_EQ(run.mergeConsole(),
              (std::vector<std::string>{
                  "extraCH7.csv:2 *2021/04/30 23:55,* passed over at default.csv:2 "
                  "*2021/05/01 00:00,*",
                  "default.csv:3 *2021/05/01 00:05,* --> extraCH2.csv:3 *2021/05/01 00:10,*",
                  "extraCH5.csv:3 *2021/05/01 00:02,* passed over at default.csv:3 "
                  "*2021/05/01 00:05,*",
                  "Wrote 4 lines with 74 fields to out/m.csv with 3 errors.",
              }));
}

TEST(Merge, DefaultLineWithoutCommaHoldsEverySideFile) {
    const std::string defaultCsv = "Time,A\n2021/05/01 00:00,1\nbroken line\n2021/05/01 00:05,2\n";
    struct Case {
        std::string what;
        Files groupFiles;
        Files stationFiles;
        std::string joined;  // the merged line of 00:05
        std::string summary;
    };
    const Case cases[] = {
        {"group files left by an earlier run",
         {{"default.csv", defaultCsv},
          {"extraCH1.csv", kChannel},
          {"special.csv", kSpecial},
          {"special1.csv", kSpecial1}},
         {},
         "2021/05/01 00:05,2,t5,d5,h5,u5" + fills(28) + ",s5,r5" + fills(29) + ",w5" + fills(7),
         "Wrote 4 lines with 73 fields to out/m.csv with 3 errors."},
        // Every group file gathered by the run: no piece of a line is checked for its width
        // but that of a line without a time.
        {"station files",
         {},
         {{"202105A.CSV", defaultCsv}, {"2105CH1A.CSV", kChannel}},
         "2021/05/01 00:05,2,t5,d5,h5,u5" + fills(28) + fills(31) + fills(8),
         "Wrote 4 lines with 73 fields to out/m.csv with 1 errors."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MergeRun run(c.groupFiles, {}, c.stationFiles);
        std::vector<std::string> lines = run.mergedLines();
        ASSERT_EQ(lines.size(), 4u);
        // The line without a time has the header's width; the held 00:05 lines join the
        // next default line that carries their key.
        EXPECT_EQ(splitAt(lines[2], ',').size(), 73u) << "the width of the line without a time";
        EXPECT_EQ(lines[2], "broken line" + fills(1) + fills(32) + fills(31) + fills(8));
        EXPECT_EQ(lines[3], c.joined);
        EXPECT_EQ(run.mergeConsole().back(), c.summary);
    }
}

TEST(Merge, EmptyLinesAndEarlyEndsOfSideFiles) {
    // An empty line in special.csv has no time: it is passed over, and its next line waits
    // for its time; an empty line in a channel only gives one fill. special1.csv ends early:
    // one error per later line.
    const std::string special = "Time,S\n2021/05/01 00:00,s0\n\n2021/05/01 00:10,s10\n";
    const std::string channel =
        "Time,T,D,H,U\n2021/05/01 00:00,a,b,c,d\n\n2021/05/01 00:10,e,f,g,h\n";
    const std::string special1 = "Time,W\n2021/05/01 00:00,w0\n";
    MergeRun run(Files{{"default.csv", kDefault},
                       {"extraCH3.csv", channel},
                       {"special.csv", special},
                       {"special1.csv", special1}},
                 {"-debug"});
    std::vector<std::string> lines = run.mergedLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "2021/05/01 00:00,1,x" + fills(8) + ",a,b,c,d" + fills(20) + ",s0" +
                            fills(30) + ",w0" + fills(7));
    EXPECT_EQ(lines[2], "2021/05/01 00:05,2,y" + fills(32) + fills(31) + fills(8));
    EXPECT_EQ(lines[3], "2021/05/01 00:10,3,z" + fills(8) + ",e,f,g,h" + fills(20) + ",s10" +
                            fills(30) + fills(8));
    EXPECT_EQ(run.mergeConsole(), (std::vector<std::string>{
                                      "special.csv line 2 has 30 fields fewer than its header: "
                                      "filled",
                                      "special1.csv line 2 has 7 fields fewer than its header: "
                                      "filled",
                                      "special.csv:3 ** passed over at default.csv:3 "
                                      "*2021/05/01 00:05,*",
                                      "default.csv:3 *2021/05/01 00:05,* --> special.csv:4 "
                                      "*2021/05/01 00:10,*",
                                      "default.csv:3 *2021/05/01 00:05,* --> special1.csv:3 **",
                                      "default.csv:4 *2021/05/01 00:10,* --> special1.csv:3 **",
                                      "special.csv line 4 has 30 fields fewer than its header: "
                                      "filled",
                                      "Wrote 4 lines with 74 fields to out/m.csv with 4 errors.",
                                  }));
}

TEST(Merge, SideLinesBeforeTheMainTimeArePassedOverInEveryTimeForm) {
    // special1.csv holds one line that default.csv lacks, between 00:00 and 00:05, in each
    // form a time is read in; a line whose time cannot be read is passed over as well, since
    // it can join no readable main time.
    constexpr std::string_view kExtraTimes[] = {
        "2021/05/01 00:02",    "2021-05-01 00:02", "2021/5/1 0:02",    "2021-5-1 00:02:30",
        "2021/05/01 12:02 AM", "2021/05/01",       "2021/05/01 00:0u", "not a time",
        "2021/05/01 00:05:00",  // the same instant in other bytes does not join: it waits
    };
    for (std::string_view extra : kExtraTimes) {
        SCOPED_TRACE(extra);
        const bool waits = extra == "2021/05/01 00:05:00";
        const std::string special1 = "Time,W\n2021/05/01 00:00,w0\n" + std::string(extra) +
                                     ",bad\n2021/05/01 00:05,w5\n2021/05/01 00:10,w10\n";
        MergeRun run(Files{{"default.csv", kDefault}, {"special1.csv", special1}}, {"-debug"});
        const std::vector<std::string> lines = run.mergedLines();
        ASSERT_EQ(lines.size(), 4u);
        const std::string before = fills(32) + fills(31);
        EXPECT_EQ(lines[1], "2021/05/01 00:00,1,x" + before + ",w0" + fills(7));
        // A waiting line is passed over at 00:10; then 00:05 comes before 00:10 too.
        EXPECT_EQ(lines[2],
                  "2021/05/01 00:05,2,y" + before + (waits ? fills(8) : ",w5" + fills(7)));
        EXPECT_EQ(lines[3], "2021/05/01 00:10,3,z" + before + ",w10" + fills(7));
        const std::string passed = "special1.csv:3 *" + std::string(extra) + ",* passed over at ";
        std::vector<std::string> joinLines;  // without the lines about special1.csv's width
        for (const std::string& line : run.mergeConsole()) {
            if (line.find(" fields fewer ") == std::string::npos) joinLines.push_back(line);
        }
        EXPECT_EQ(joinLines,
                  waits ? (std::vector<std::string>{
                              "default.csv:3 *2021/05/01 00:05,* --> special1.csv:3 "
                              "*2021/05/01 00:05:00,*",
                              passed + "default.csv:4 *2021/05/01 00:10,*",
                              "special1.csv:4 *2021/05/01 00:05,* passed over at default.csv:4 "
                              "*2021/05/01 00:10,*",
                              "Wrote 4 lines with 74 fields to out/m.csv with 3 errors."})
                        : (std::vector<std::string>{
                              passed + "default.csv:3 *2021/05/01 00:05,*",
                              "Wrote 4 lines with 74 fields to out/m.csv with 1 errors."}));
    }
}

TEST(Merge, ATimeSpoiltIntoAnEarlierYearCostsAnHourNotTheRestOfTheRun) {
    // Three hours of 5-minute lines; the 00:30 line of one file says 2011 in place of 2021.
    // That looks like a clock set back ten years; the readings of the hour after it are
    // lost, and everything later joins again.
    const auto clock = [](int step) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", step / 12, step % 12 * 5);
        return std::string(text);
    };
    for (const bool inMain : {true, false}) {
        SCOPED_TRACE(inMain ? "spoilt in default.csv" : "spoilt in special1.csv");
        std::string defaultCsv = "Time,A,B\n";
        std::string special1 = "Time,W\n";
        for (int step = 0; step < 36; ++step) {
            const std::string time = "2021/05/01 " + clock(step);
            const std::string spoilt = step == 6 ? "2011/05/01 " + clock(step) : time;
            defaultCsv += (inMain ? spoilt : time) + ",1,x\n";
            special1 += (inMain ? time : spoilt) + ",w" + clock(step) + "\n";
        }
        MergeRun run(Files{{"default.csv", defaultCsv}, {"special1.csv", special1}});
        const std::vector<std::string> lines = run.mergedLines();
        ASSERT_EQ(lines.size(), 37u);
        for (int step = 0; step < 36; ++step) {
            // 00:30 to 01:25 have no reading of special1.csv; all other lines have their own.
            const bool lost = step >= 6 && step < 18;
            const std::string part = lost ? fills(8) : ",w" + clock(step) + fills(7);
            EXPECT_EQ(lines[1 + step].substr(lines[1 + step].size() - part.size()), part)
                << lines[1 + step];
        }
        EXPECT_EQ(run.mergeConsole().back(),
                  "Wrote 37 lines with 74 fields to out/m.csv with 24 errors.");
    }
}

TEST(Merge, AMainTimeThatCannotBeReadLetsTheSideFilesWaitForOneLine) {
    // A time corrupted in default.csv, and one cut before its first comma: the side line of
    // that time waits, and the next main line passes it over and joins again.
    for (const std::string broken : {"2021/05/01 00:0u,2,y", "2021/05/01 00:0"}) {
        SCOPED_TRACE(broken);
        const std::string defaultCsv =
            "Time,A,B\n2021/05/01 00:00,1,x\n" + broken + "\n2021/05/01 00:10,3,z\n";
        MergeRun run(Files{{"default.csv", defaultCsv}, {"extraCH1.csv", kChannel}});
        const std::vector<std::string> lines = run.mergedLines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1], "2021/05/01 00:00,1,x,t0,d0,h0,u0" + fills(28 + 31 + 8));
        EXPECT_EQ(lines[2].substr(lines[2].size() - fills(67).size()), fills(67));
        EXPECT_EQ(lines[3], "2021/05/01 00:10,3,z,t10,d10,h10,u10" + fills(28 + 31 + 8));
        EXPECT_EQ(run.mergeConsole().back(),
                  "Wrote 4 lines with 74 fields to out/m.csv with 2 errors.");
    }
}

TEST(Merge, AMainHeaderOfOneFieldKeepsTheTimesThatJoin) {
    // An empty first line, "Time" and "Time,": each data line is cut to its time, and keeps
    // the comma that makes it a time key.
    const std::string channel =
        "Time,T,D,H,U\r\n2021/05/01 00:00,a,b,c,d\r\n"
        "2021/05/01 00:05,e,f,g,h\r\n";
    for (const std::string header : {"", "Time", "Time,"}) {
        SCOPED_TRACE("header \"" + header + "\"");
        const std::string main = header + "\r\n2021/05/01 00:00,1,x\r\n2021/05/01 00:05,2,y\r\n";
        MergeRun run({}, {}, {{"202105A.CSV", main}, {"2021CH1A.CSV", channel}});
        const std::vector<std::string> lines = run.mergedLines();
        ASSERT_EQ(lines.size(), 3u);
        const std::string rest = fills(28) + fills(31) + fills(8);
        EXPECT_EQ(lines[1], "2021/05/01 00:00,a,b,c,d" + rest);
        EXPECT_EQ(lines[2], "2021/05/01 00:05,e,f,g,h" + rest);
        EXPECT_EQ(run.mergeConsole().back(),
                  "Wrote 3 lines with 72 fields to out/m.csv with 0 errors.");
    }
}

TEST(Merge, AbsentSideFilesGiveFillsWithoutErrors) {
    MergeRun run(Files{{"default.csv", "Time,A\nno comma here\n2021/05/01 00:00,1\n"}});
    std::vector<std::string> lines = run.mergedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "Time,A" + defaultChannelLabels(1, 8) + builtInSpecialPart() + builtInSpecial1Part());
    // A line of fewer fields than the header gets fills up to its width.
    EXPECT_EQ(lines[1], "no comma here" + fills(1) + fills(32) + fills(31) + fills(8));
    EXPECT_EQ(lines[2], "2021/05/01 00:00,1" + fills(32) + fills(31) + fills(8));
    EXPECT_EQ(run.mergeConsole().back(),
              "Wrote 3 lines with 73 fields to out/m.csv with 0 errors.");
}

TEST(Merge, ChannelHeaderLabelsAndWarnings) {
    const std::string longField(300, 'L');
    MergeRun run(Files{{"default.csv", "Time,A\n"},
                       {"extraCH1.csv", "Time,A,B,C\n"},
                       {"extraCH2.csv", "Time,T(\xE2\x84\x83),D,H,U(%)\n"},
                       {"extraCH3.csv", "Time,a,b,c,d,e,f\n"},
                       {"extraCH4.csv", "Time," + longField + ",b,c,d\n"},
                       {"extraCH5.csv", "\n"},
                       {"extraCH6.csv", ""}});
    std::vector<std::string> lines = run.mergedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Time,A,CH1 A,CH1 B,CH1 C,CH1 ,CH2 T(\xE2\x84\x83),CH2 D,CH2 H,CH2 U(%)"
              ",CH3 a,CH3 b,CH3 c,CH3 d,CH4 " +
                  std::string(255, 'L') + ",CH4 b,CH4 c,CH4 d" + defaultChannelLabels(5, 8) +
                  builtInSpecialPart() + builtInSpecial1Part());
    EXPECT_EQ(run.mergeConsole(), (std::vector<std::string>{
                                      "problem with ext-sensor 1 file!",
                                      "problem with ext-sensor 3 file!",
                                      "Wrote 1 lines with 73 fields to out/m.csv with 0 errors.",
                                  }));
}

TEST(Merge, SensorHeadersAreDiscoveredInTheInputFolder) {
    struct Case {
        std::string what;
        Files stationFiles;
        std::string sensorParts;  // the merged header after the channel part
        std::string sensorFills;  // the merged data line after the channel part
        int fields;
    };
    const Case cases[] = {
        // The first Sensor file in name order has no comma in its first line; the next one
        // supplies the special part, although its name does not begin with "2" and its
        // lines are never gathered. Only F8 "C" becomes the UTF-8 sign. Each fill follows
        // the discovered label count.
        {"discovered",
         {{"A00000Sensor-A.CSV", "no comma\r\n"},
          {"B00000Sensor-A.CSV",
           "Time,T(\xF8"
           "C),U(\xF8"
           "c),V(\xC2\xB0"
           "C)\r\nx,y\r\n"},
          {"X00000Sensor1-A.CSV", "Time,H1,H2\r\n"}},
         ",T(" + kCelsius +
             "),U(\xF8"
             "c)" +
             ",V(\xC2\xB0"
             "C),H1,H2",
         fills(3) + fills(2),
         39},
        // A Sensor header that ends in a comma, as a gateway writes every line: the comma
        // opens no column.
        {"ending in a comma",
         {{"202105Sensor-A.CSV", "Time,S1,S2,\r\n2021/05/01 00:00,a,b,\r\n"}},
         ",S1,S2" + builtInSpecial1Part(),
         ",a,b" + fills(8),
         44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MergeRun run(Files{{"default.csv", "Time,A\n2021/05/01 00:00,1\n"}}, {}, c.stationFiles);
        std::vector<std::string> lines = run.mergedLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Time,A" + defaultChannelLabels(1, 8) + c.sensorParts);
        EXPECT_EQ(lines[1], "2021/05/01 00:00,1" + fills(32) + c.sensorFills);
        EXPECT_EQ(run.mergeConsole().back(), "Wrote 2 lines with " + std::to_string(c.fields) +
                                                 " fields to out/m.csv with 0 errors.");
    }
}

TEST(Merge, TextFormsOnHeaderAndDataLines) {
    const std::string defaultCsv =
        "Time,Temp(\xE2\x84\x83),R--ain,Pm2.5\n2021/05/01 00:00,21.5,--,1.5\n";
    const std::string headerTail = defaultChannelLabels(1, 8);
    struct Case {
        std::vector<std::string> switches;
        std::string header, data;
    };
    const std::string base = "Time,Temp(\xE2\x84\x83),R--ain,Pm2.5" + headerTail;
    auto semicolons = [](std::string text) {
        for (char& c : text) c = c == ',' ? ';' : c;
        return text;
    };
    const Case cases[] = {
        {{},
         base + builtInSpecialPart() + builtInSpecial1Part(),
         "2021/05/01 00:00,21.5,--,1.5" + fills(32) + fills(31) + fills(8)},
        {{"-empty"},
         "Time,Temp(\xE2\x84\x83),Rain,Pm2.5" + headerTail + builtInSpecialPart() +
             builtInSpecial1Part(),
         "2021/05/01 00:00,21.5,,1.5" + std::string(71, ',')},
        {{"-csv"},
         semicolons(base + builtInSpecialPart() + builtInSpecial1Part()),
         "2021/05/01 00:00;21,5;--;1,5" + semicolons(fills(71))},
        {{"-csv", "-empty"},
         semicolons("Time,Temp(\xE2\x84\x83),Rain,Pm2.5" + headerTail + builtInSpecialPart() +
                    builtInSpecial1Part()),
         "2021/05/01 00:00;21,5;;1,5" + std::string(71, ';')},
        {{"-ansi"},
         "Time,Temp(\xB0"
         "C),R--ain,Pm2.5" +
             headerTail +
             builtInSpecialPart("\xB0"
                                "C") +
             builtInSpecial1Part(),
         "2021/05/01 00:00,21.5,--,1.5" + fills(32) + fills(31) + fills(8)},
        {{"-ascii", "-csv"},
         semicolons("Time,Temp(\xF8"
                    "C),R--ain,Pm2.5" +
                    headerTail +
                    builtInSpecialPart("\xF8"
                                       "C") +
                    builtInSpecial1Part()),
         "2021/05/01 00:00;21,5;--;1,5" + semicolons(fills(71))},
        {{"-ascii", "-ansi"},
         "Time,Temp(\xB0"
         "C),R--ain,Pm2.5" +
             headerTail +
             builtInSpecialPart("\xB0"
                                "C") +
             builtInSpecial1Part(),
         "2021/05/01 00:00,21.5,--,1.5" + fills(32) + fills(31) + fills(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches.empty() ? "no switch" : c.switches[0]);
        MergeRun run(Files{{"default.csv", defaultCsv}}, c.switches);
        std::vector<std::string> lines = run.mergedLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.header);
        EXPECT_EQ(lines[1], c.data);
        // The field count is that of the header before any text form.
        EXPECT_EQ(run.mergeConsole().back(),
                  "Wrote 2 lines with 75 fields to out/m.csv with 0 errors.");
    }
}

TEST(Merge, DefaultCsvWithOnlyItsHeaderOrNoLine) {
    MergeRun headerOnly(Files{{"default.csv", "Time,A\r\n"}}, {"-wswin"});
    EXPECT_EQ(headerOnly.result.exitCode, 0);
    EXPECT_EQ(headerOnly.mergedLines().size(), 1u);
    EXPECT_EQ(headerOnly.mergeConsole().front(),
              "Wrote 1 lines with 73 fields to out/m.csv with 0 errors.");

    MergeRun noLine(Files{{"default.csv", ""}}, {"-wswin"});
    EXPECT_EQ(noLine.result.exitCode, 0);
    EXPECT_FALSE(pathExists(noLine.dir.path + "/out/m.csv"));
    EXPECT_FALSE(pathExists(noLine.dir.path + "/out/WSWin-m.csv"));
    EXPECT_EQ(noLine.mergeConsole(),
              (std::vector<std::string>{
                  "Wrote 0 lines with 0 fields to out/m.csv with 0 errors.",
                  "WSWin-File out/WSWin-m.csv with 0 lines (0 fields) created.",
              }));
}

TEST(Merge, AnOutputPathNamingAGroupFileIsRefused) {
    // Creating the merged file over default.csv would empty the file being read.
    TempFolder dir;
    writeGroupFiles(dir.path, Files{{"default.csv", kDefault}, {"special.csv", kSpecial}});
    RunResult sameName = runProgram({"in", "out/default.csv"}, dir.path);
    EXPECT_EQ(sameName.exitCode, 5);
    EXPECT_EQ(outputLines(sameName.output).back(), "Cannot write file out/default.csv!\a");
    EXPECT_EQ(readFile(dir.path + "/out/default.csv"), kDefault);

    // Another spelling of the same file. A WSWin file that is a link to special.csv is
    // replaced by the finished file, not written through.
    ASSERT_EQ(::symlink("special.csv", (dir.path + "/out/WSWin-m.csv").c_str()), 0);
    RunResult otherSpelling = runProgram({"in", "out/../out/special.csv"}, dir.path);
    EXPECT_EQ(otherSpelling.exitCode, 5);
    RunResult wswinLink = runProgram({"in", "out/m.csv", "-wswin"}, dir.path);
    EXPECT_EQ(wswinLink.exitCode, 0) << wswinLink.output;
    expectRunInvariants(dir.path + "/out", wswinLink);
    EXPECT_EQ(readFile(dir.path + "/out/special.csv"), kSpecial);
    struct stat status;
    ASSERT_EQ(::lstat((dir.path + "/out/WSWin-m.csv").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
}

TEST(Merge, MergedFileThatCannotBeCreated) {
    TempFolder dir;
    writeGroupFiles(dir.path,
                    Files{{"default.csv", kDefault}, {"extraCH1.csv", "Time,only two\n"}});
    // A folder where the file is written before it is put in place. (A folder given as
    // the output path is the output folder.)
    makeDirectories(dir.path + "/out/m.csv.part");
    RunResult result = runProgram({"in", "out/m.csv"}, dir.path);
    EXPECT_EQ(result.exitCode, 5);
    std::vector<std::string> lines = outputLines(result.output);
    // The merged file's creation comes before any channel warning.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "merging all files");
    // The system's reason: the folder stands at the ".part" name.
    EXPECT_EQ(lines[lines.size() - 2], "File exists");
    EXPECT_EQ(lines.back(), "Cannot write file out/m.csv!\a");
}

TEST(Merge, DefaultLineWithoutCommaMeetsTheEndOfASideFile) {
    // The side file holds only its header, so its line for the data line is the empty line
    // at its end; its empty key equals that of a default line without a comma, and the
    // section is that empty line, filled to the width of its part like the default line to
    // the width of its header.
    struct Case {
        std::string sideFile;
        std::string header;
        std::string line;
    };
    const Case cases[] = {
        {"special.csv", "Time,S\n", "no comma" + fills(1) + fills(32) + fills(31) + fills(8)},
        // An AllSensors part leaves the file's Timestamp out: two columns, not three.
        {"allsensors.csv", "Time,Timestamp,X,Y\n", "no comma" + fills(1) + fills(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sideFile);
        MergeRun run(Files{{"default.csv", "Time,A\nno comma\n"}, {c.sideFile, c.header}});
        EXPECT_EQ(run.result.exitCode, 0);
        std::vector<std::string> lines = run.mergedLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.line);
    }
}

// A Wi-Fi gateway's card: main files and Allsensors files, lower-case ".csv", dashes in the
// dates and a comma that ends every Allsensors line. The merged line is the main part and
// the AllSensors part: no channel, special and special1 columns that no file could fill.
TEST(Merge, AGatewayCardHasAnAllSensorsPartAndNoConsoleParts) {
    // Gateways spell the Allsensors files' names in either case.
    for (const std::string allSensorsName :
         {"202405Allsensors_A.csv", "202405AllSensors_A.csv", "202405Allsensors_a.CSV"}) {
        SCOPED_TRACE(allSensorsName);
        MergeRun run(Files{}, {"-debug"},
                     {{"202405A.csv",
                       "Time,Outdoor Temperature(\xC2\xB0"
                       "C),Wind(m/s)\r\n2024-05-30 00:00,12.5,1.5\r\n2024-05-30 "
                       "00:05,12.4,1.6\r\n"},
                      {allSensorsName,
                       "Time,CH1 Temperature(\xE2\x84\x83),CH1 Humidity(%),Water CH1,\r\n"
                       "2024-05-30 00:00,21.5,--.-,Normal,\r\n"
                       "2024-05-30 00:05,21.4,45,Normal,\r\n"}});
        EXPECT_EQ(run.result.exitCode, 0);
        EXPECT_EQ(run.merged,
                  "Time,Outdoor Temperature(\xC2\xB0"
                  "C),Wind(m/s),CH1 Temperature(\xE2\x84\x83),CH1 Humidity(%),Water CH1\n"
                  "2024-05-30 00:00,12.5,1.5,21.5,--,Normal\n"
                  "2024-05-30 00:05,12.4,1.6,21.4,45,Normal\n");
        const std::vector<std::string> console = linesAfter(run.result, "copy all files together");
        ASSERT_EQ(console.size(), 14u);
        EXPECT_EQ(console[0], groupReportLine(3, 2, 0, 1, "out/default.csv"));
        EXPECT_EQ(console[10], groupReportLine(0, 0, 0, 0, "out/special1.csv"));
        EXPECT_EQ(console[11], groupReportLine(3, 2, 0, 1, "out/allsensors.csv"));
        EXPECT_EQ(console[12], "merging all files");
        EXPECT_EQ(console[13], "Wrote 3 lines with 6 fields to out/m.csv with 0 errors.");
    }
}

// A console card with an Allsensors file beside its channel files keeps every part, the
// AllSensors part last; without any console side file it is a gateway card.
TEST(Merge, AnAllSensorsPartFollowsTheConsoleParts) {
    const std::string allSensors = "Time,X,Y\n2021/05/01 00:05,x,y\n";
    MergeRun run(Files{
        {"default.csv", kDefault}, {"extraCH1.csv", kChannel}, {"allsensors.csv", allSensors}});
    std::vector<std::string> lines = run.mergedLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Time,A,B,CH1 T,CH1 D,CH1 H,CH1 U" + defaultChannelLabels(2, 8) +
                            builtInSpecialPart() + builtInSpecial1Part() + ",X,Y");
    EXPECT_EQ(lines[2], "2021/05/01 00:05,2,y,t5,d5,h5,u5" + fills(28 + 31 + 8) + ",x,y");
    EXPECT_EQ(lines[3], "2021/05/01 00:10,3,z,t10,d10,h10,u10" + fills(28 + 31 + 8) + fills(2));
    // 00:00 does not join allsensors.csv's first line, and 00:10 meets its end.
    EXPECT_EQ(run.mergeConsole().back(),
              "Wrote 4 lines with 76 fields to out/m.csv with 2 errors.");

    MergeRun gateway(Files{{"default.csv", kDefault}, {"allsensors.csv", allSensors}});
    EXPECT_EQ(gateway.mergedLines().at(0), "Time,A,B,X,Y");
    EXPECT_EQ(gateway.mergedLines().at(2), "2021/05/01 00:05,2,y,x,y");
}

// Sensor files whose headers differ name the special part with the union of their labels,
// not with the first Sensor header of the card.
TEST(Merge, SensorFilesThatDisagreeNameTheSpecialPartWithTheirUnion) {
    MergeRun run(Files{}, {},
                 {{"202105A.CSV", "Time,A\n2021/05/01 00:00,1\n2021/06/01 00:00,2\n"},
                  {"202105Sensor-A.CSV", "Time,S1,S2\n2021/05/01 00:00,a,b\n"},
                  {"202106Sensor-A.CSV", "Time,S1,S3,S2\n2021/06/01 00:00,c,d,e\n"}});
    std::vector<std::string> lines = run.mergedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "Time,A" + defaultChannelLabels(1, 8) + ",S1,S2,S3" + builtInSpecial1Part());
    EXPECT_EQ(lines[1], "2021/05/01 00:00,1" + fills(32) + ",a,b,--" + fills(8));
    EXPECT_EQ(lines[2], "2021/06/01 00:00,2" + fills(32) + ",c,e,d" + fills(8));
}

// A group file left by an earlier run is read as it is: its lines get their widths, and a
// field that is an older empty marker is shown as "--".
TEST(Merge, GroupFilesLeftByAnEarlierRunGetTheirWidthsAndMarkers) {
    struct Case {
        std::string what;
        Files groupFiles;
        std::string merged;
        std::vector<std::string> console;
    };
    const Case cases[] = {
        {"default.csv",
         {{"default.csv", "Time,A,B\n2021/05/01 00:00,--.-,1,9\n2021/05/01 00:05,---.-\n"}},
         "Time,A,B" + defaultChannelLabels(1, 8) + builtInSpecialPart() + builtInSpecial1Part() +
             "\n2021/05/01 00:00,--,1" + fills(32 + 31 + 8) + "\n2021/05/01 00:05,--,--" +
             fills(32 + 31 + 8) + "\n",
         {"default.csv line 2 has 1 fields more than its header: left out",
          "default.csv line 3 has 1 fields fewer than its header: filled",
          "Wrote 3 lines with 74 fields to out/m.csv with 0 errors."}},
        // A header of the time alone gives a part of no column, which a line of this run's
        // gathering would have too: a wider line of an earlier run is cut to it all the same.
        {"allsensors.csv",
         {{"default.csv", "Time,A\n2021/05/01 00:00,1\n"},
          {"allsensors.csv", "Time\n2021/05/01 00:00,5\n"}},
         "Time,A\n2021/05/01 00:00,1\n",
         {"allsensors.csv line 2 has 1 fields more than its header: left out",
          "Wrote 2 lines with 2 fields to out/m.csv with 0 errors."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MergeRun run(c.groupFiles, {"-debug"});
        EXPECT_EQ(run.merged, c.merged);
        EXPECT_EQ(run.mergeConsole(), c.console);
    }
}

// Only a column named exactly Timestamp right after the time is the Allsensors files' Unix
// time, left out of their part; any other column is a reading and keeps its own name.
TEST(Merge, OnlyTheAllSensorsTimestampItselfIsLeftOut) {
    const std::pair<std::string, std::string> cases[] = {
        {"Time,Timestamp,X(%)\n2021/05/01 00:00,1619827200,5\n",
         "Time,A,X(%)\n2021/05/01 00:00,1,5\n"},
        {"Time,Timestamp(s),X(%)\n2021/05/01 00:00,1619827200,5\n",
         "Time,A,Timestamp(s),X(%)\n2021/05/01 00:00,1,1619827200,5\n"},
        {"Time,Timestamps,X(%)\n2021/05/01 00:00,1619827200,5\n",
         "Time,A,Timestamps,X(%)\n2021/05/01 00:00,1,1619827200,5\n"},
        {"Time,X(%),Timestamp\n2021/05/01 00:00,5,1619827200\n",
         "Time,A,X(%),Timestamp\n2021/05/01 00:00,1,5,1619827200\n"},
    };
    for (const auto& [allSensors, merged] : cases) {
        SCOPED_TRACE(allSensors);
        MergeRun run(
            Files{{"default.csv", "Time,A\n2021/05/01 00:00,1\n"}, {"allsensors.csv", allSensors}});
        EXPECT_EQ(run.merged, merged);
    }
}

}  // namespace
