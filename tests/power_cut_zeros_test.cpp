// End-to-end tests of the zero bytes that a card which loses power while a file grows leaves
// in it: zeros that begin a line are left out, a line of nothing else is dropped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

const std::string kHeader = "Time,Indoor Temperature(\xE2\x84\x83),Indoor Humidity(%)\r\n";

bool hasLine(const RunResult& run, const std::string& line) {
    const std::vector<std::string> lines = outputLines(run.output);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(PowerCutZeros, ZerosThatBeginALineAreLeftOutAndALineOfNothingElseIsDropped) {
    TempFolder dir;
    makeDirectories(dir.path + "/in");
    // May: the power went while the file grew, and the console wrote nothing more to it.
    writeFile(dir.path + "/in/202105A.CSV", kHeader +
                                                "2021/05/31 23:50,21.5,40\r\n"
                                                "2021/05/31 23:55,21.6,41\r\n" +
                                                std::string(4096, '\0'));
    // June: the console went on writing after the stretch of zeros; a zero inside a line
    // stays a byte of that line.
    writeFile(dir.path + "/in/202106A.CSV",
              kHeader + "2021/06/01 00:00,21.7,42\r\n" + std::string(512, '\0') +
                  "2021/06/01 00:10,21.8,43\r\n" + std::string(4096, '\0') + "\r\n" +
                  "2021/06/01 00:15,21.9," + std::string(1, '\0') + "44\r\n");
    // July: the file was new when the power went, and holds nothing but zeros.
    writeFile(dir.path + "/in/202107A.CSV", std::string(8192, '\0'));
    const auto stationFiles = folderFiles(dir.path + "/in");

    const RunResult run = runProgram({"in", "out/m.csv", "-wswin", "-debug"}, dir.path);

    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectRunInvariants(dir.path + "/out", run);
    for (const char* line : {"202105A.CSV line 4 holds only 4096 zero bytes: dropped",
                             "202106A.CSV line 3 begins with 512 zero bytes: left out",
                             "202106A.CSV line 4 holds only 4096 zero bytes: dropped"}) {
        EXPECT_TRUE(hasLine(run, line)) << line << "\n" << run.output;
    }
    // Of 4 + 5 lines, 2 are headers and 2 are dropped; July's file has no line.
    EXPECT_TRUE(hasLine(run, groupReportLine(9, 5, 2, 2, "out/default.csv"))) << run.output;
    const std::vector<std::vector<std::string>> merged =
        fieldsOfLines(dir.path + "/out/m.csv", ',');
    ASSERT_EQ(merged.size(), 6u);
    const char* const times[] = {"2021/05/31 23:50", "2021/05/31 23:55", "2021/06/01 00:00",
                                 "2021/06/01 00:10", "2021/06/01 00:15"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(merged[i + 1][0], times[i]);
    EXPECT_EQ(merged[4][1], "21.8");
    EXPECT_EQ(merged[5][2], std::string(1, '\0') + "44");
    // Every WSWin row has its date and time.
    const std::vector<std::vector<std::string>> wswin =
        fieldsOfLines(dir.path + "/out/WSWin-m.csv", ';');
    ASSERT_EQ(wswin.size(), 6u);
    EXPECT_EQ(wswin[3][0], "01.06.2021");
    EXPECT_EQ(wswin[4][1], "00:10");
    EXPECT_EQ(folderFiles(dir.path + "/in"), stationFiles);
}

TEST(PowerCutZeros, AGigabyteOfZerosCostsNoMoreMemoryThanAnyOtherLine) {
    // The stretch is a hole in a sparse file: it takes no room on the disk.
    const bool emulated = programsRunUnderEmulator();
    const off_t tail = emulated ? off_t{64} << 20 : off_t{1} << 30;
    RunResult runs[2];
    for (int withTail = 0; withTail < 2; ++withTail) {
        TempFolder dir;
        makeDirectories(dir.path + "/in");
        const std::string main = dir.path + "/in/202105A.CSV";
        writeFile(main, kHeader + "2021/05/31 23:50,21.5,40\r\n2021/05/31 23:55,21.6,41\r\n");
        if (withTail) {
            ASSERT_EQ(::truncate(main.c_str(), tail + 100), 0);
        }

        runs[withTail] = runProgram({"in", "out/m.csv"}, dir.path);

        ASSERT_EQ(runs[withTail].exitCode, 0) << runs[withTail].output;
        expectRunInvariants(dir.path + "/out", runs[withTail]);
        EXPECT_EQ(readFile(dir.path + "/out/m.csv").find('\0'), std::string::npos);
        EXPECT_TRUE(hasLine(runs[withTail],
                            groupReportLine(3 + withTail, 2, withTail, 1, "out/default.csv")));
    }
    if (emulated) return;  // the emulator's own memory counts too
    EXPECT_LT(runs[1].peakMemoryKb, runs[0].peakMemoryKb + 4 * 1024)
        << runs[0].peakMemoryKb << " kB without the zeros";
}

}  // namespace
