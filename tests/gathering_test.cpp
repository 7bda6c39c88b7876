// End-to-end tests of the gathering phase: group files, console lines and fatal endings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

// One station file: its header, its data lines, and a line repeating the time of the
// data line before it, inserted after data line repeatAfter (none when 0).
struct StationFile {
    std::string name;
    std::string header;
    std::vector<std::string> dataLines;
    size_t repeatAfter = 0;
    std::string repeatedLine;
};

// The station writes CR LF line ends.
std::string stationBytes(const StationFile& file) {
    std::string bytes = file.header + "\r\n";
    for (size_t i = 0; i < file.dataLines.size(); ++i) {
        bytes += file.dataLines[i] + "\r\n";
        if (i + 1 == file.repeatAfter) bytes += file.repeatedLine + "\r\n";
    }
    return bytes;
}

// What the group file must hold: the first header once, every data line but the
// repeated ones, each ended by LF.
std::string groupBytes(const std::vector<StationFile>& files) {
    std::string bytes = files.front().header + "\n";
    for (const StationFile& file : files) {
        for (const std::string& line : file.dataLines) bytes += line + "\n";
    }
    return bytes;
}

std::string headerOf(const std::string& first, int columns, const std::string& unit) {
    std::string header = first;
    for (int column = 1; column < columns; ++column) {
        header += ",Reading " + std::to_string(column) + unit;
    }
    return header;
}

// Eleven data lines five minutes apart from midnight of day on, each with columns - 1
// readings; with withMissing every seventh reading is missing ("--").
std::vector<std::string> dataLines(const std::string& day, int columns, bool withMissing) {
    std::vector<std::string> lines;
    for (int row = 0; row < 11; ++row) {
        char time[32];
        std::snprintf(time, sizeof time, "%s %02d:%02d", day.c_str(), row * 5 / 60, row * 5 % 60);
        std::string line = time;
        for (int column = 1; column < columns; ++column) {
            int value = (row * 37 + column * 11) % 400;
            if (withMissing && column % 7 == 0) {
                line += ",--";
            } else {
                char reading[16];
                std::snprintf(reading, sizeof reading, ",%d.%d", value / 10, value % 10);
                line += reading;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Two station files of one set, a month apart; the first one repeats one time.
std::vector<StationFile> stationSet(const std::string& mayName, const std::string& juneName,
                                    int columns, bool withMissing) {
    const std::string celsius = "(\xE2\x84\x83)";
    const std::string header = headerOf("Time", columns, celsius);
    const std::vector<std::string> mayLines = dataLines("2021/05/01", columns, withMissing);
    const std::string repeatedTime = mayLines[5].substr(0, mayLines[5].find(','));
    return {
        {mayName, header, mayLines, 6, repeatedTime + ",repeat"},
        {juneName, header, dataLines("2021/06/01", columns, withMissing), 0, ""},
    };
}

TEST(GatheringTest, WorkedExampleOfTwoMonths) {
    TempFolder temp;
    const std::string indir = temp.path + "/sdcard";
    const std::string outdir = temp.path + "/weather/";
    makeDirectories(indir);
    const std::vector<StationFile> mainFiles = stationSet("202105A.CSV", "202106A.CSV", 21, false);
    const std::vector<StationFile> channelFiles =
        stationSet("2105CH1A.CSV", "2106CH1A.CSV", 5, false);
    const std::vector<StationFile> sensorFiles =
        stationSet("202105Sensor-A.CSV", "202106Sensor-A.CSV", 32, true);
    for (const auto* set : {&mainFiles, &channelFiles, &sensorFiles}) {
        for (const StationFile& file : *set) writeFile(indir + "/" + file.name, stationBytes(file));
    }

    RunResult run = runProgram({indir, outdir, "-wswin", "-csv"}, temp.path);
    expectRunInvariants(outdir, run);

    const std::vector<std::string> expected = {
        "",
        "Tobrinvale Strataloom " STRATALOOM_VERSION,
        "",
        "gathering all files in " + indir + "/ and merge them to " + outdir,
        "create CSV (with semicolon), create WSWin-CSV",
        "copy all files together",
        groupReportLine(25, 22, 1, 2, outdir + "default.csv"),
        groupReportLine(25, 22, 1, 2, outdir + "extraCH1.csv"),
        groupReportLine(0, 0, 0, 0, outdir + "extraCH2.csv"),
        groupReportLine(0, 0, 0, 0, outdir + "extraCH3.csv"),
        groupReportLine(0, 0, 0, 0, outdir + "extraCH4.csv"),
        groupReportLine(0, 0, 0, 0, outdir + "extraCH5.csv"),
        groupReportLine(0, 0, 0, 0, outdir + "extraCH6.csv"),
        groupReportLine(0, 0, 0, 0, outdir + "extraCH7.csv"),
        groupReportLine(0, 0, 0, 0, outdir + "extraCH8.csv"),
        groupReportLine(25, 22, 1, 2, outdir + "special.csv"),
        groupReportLine(0, 0, 0, 0, outdir + "special1.csv"),
        "merging all files",
    };
    std::vector<std::string> lines = outputLines(run.output);
    // The summary, the WSWin summary and the coverage line of the month between the two
    // months' few lines, where the station logged nothing.
    ASSERT_EQ(lines.size(), expected.size() + 3) << run.output;
    EXPECT_EQ(lines[20],
              "default.csv: the station logged nothing 1 times (8917 times of its 300 s step), "
              "longest after 2021/05/01 00:50 until 2021/06/01 00:00");
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 18), expected);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exitCode, 0);

    // Both default names carry the same start stamp; the header and the 22 kept data
    // lines make 23 lines of 21 + 32 + 31 + 8 fields, and the sets join without error.
    const std::string& summary = lines[18];
    const std::string summaryStart = "Wrote 23 lines with 92 fields to " + outdir;
    ASSERT_EQ(summary.substr(0, summaryStart.size()), summaryStart) << summary;
    const std::string stamp = summary.substr(summaryStart.size(), 12);
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
    EXPECT_EQ(summary, summaryStart + stamp + "-Strataloom.csv with 0 errors.");
    EXPECT_EQ(lines[19], "WSWin-File " + outdir + stamp +
                             "-WSWinImport.csv with 23 lines (92 fields) created.");
    EXPECT_EQ(outputLines(readFile(outdir + stamp + "-Strataloom.csv")).size(), 23u);
    EXPECT_EQ(outputLines(readFile(outdir + stamp + "-WSWinImport.csv")).size(), 23u);

    EXPECT_EQ(readFile(outdir + "default.csv"), groupBytes(mainFiles));
    EXPECT_EQ(readFile(outdir + "extraCH1.csv"), groupBytes(channelFiles));
    EXPECT_EQ(readFile(outdir + "special.csv"), groupBytes(sensorFiles));
    for (const char* absent : {"extraCH2.csv", "extraCH8.csv", "special1.csv"}) {
        EXPECT_FALSE(pathExists(outdir + absent)) << absent;
    }
}

TEST(GatheringTest, NamesThatDifferOnlyInLetterCaseAreAllGathered) {
    // Two files on Linux, equal in name order: both are read, by their plain bytes.
    TempFolder temp;
    const std::string indir = temp.path + "/sdcard/";
    makeDirectories(indir);
    const std::map<std::string, std::string> stationFiles = {
        {"202505a.CSV", "Time,T\r\n2025/05/02 00:00,2\r\n"},
        {"202505A.CSV", "Time,T\r\n2025/05/01 00:00,1\r\n"},
        {"202505B.CSV", "Time,T\r\n2025/05/03 00:00,3\r\n"},
    };
    for (const auto& [name, bytes] : stationFiles) writeFile(indir + name, bytes);

    RunResult run = runProgram({indir, "out/"}, temp.path);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = outputLines(run.output);
    ASSERT_GE(lines.size(), 7u) << run.output;
    EXPECT_EQ(lines[6], groupReportLine(6, 3, 0, 3, "out/default.csv"));
    EXPECT_EQ(readFile(temp.path + "/out/default.csv"),
              "Time,T\n2025/05/01 00:00,1\n2025/05/02 00:00,2\n2025/05/03 00:00,3\n");
    EXPECT_EQ(folderFiles(indir), stationFiles);
}

// The six lines that every run prints before the gathering phase.
std::string openingLines(const std::string& indir, const std::string& outdir) {
    return kBanner + "gathering all files in " + indir + " and merge them to " + outdir +
           "\ncreate CSV\ncopy all files together\n";
}

TEST(GatheringTest, GroupFileThatCannotBeCreatedEndsWithExitCode5) {
    TempFolder temp;
    const std::string indir = temp.path + "/sdcard/";
    makeDirectories(indir);
    writeFile(indir + "202105A.CSV", "Time,T\r\n2021/05/01 00:00,1\r\n");
    writeFile(temp.path + "/blocker", "a regular file where a folder should be\n");
    const std::string outdir = temp.path + "/blocker/weather/";

    RunResult run = runProgram({indir, outdir}, temp.path);

    EXPECT_EQ(run.output, openingLines(indir, outdir) + "Not a directory\nCannot write file " +
                              outdir + "default.csv!\a\n");
    EXPECT_EQ(run.exitCode, 5);
}

// A target that stats as a regular file but that even root may not open for
// reading: a write-only kernel setting.
constexpr const char* kUnreadableFile = "/proc/sys/vm/drop_caches";

TEST(GatheringTest, StationFileThatCannotBeOpenedEndsWithExitCode2) {
    struct stat status;
    int probe = ::open(kUnreadableFile, O_RDONLY);
    if (probe >= 0) ::close(probe);
    if (::stat(kUnreadableFile, &status) != 0 || !S_ISREG(status.st_mode) || probe >= 0) {
        GTEST_SKIP() << kUnreadableFile << " is not a listed but unreadable file here";
    }
    TempFolder temp;
    const std::string indir = temp.path + "/sdcard/";
    const std::string outdir = temp.path + "/weather/";
    makeDirectories(indir);
    writeFile(indir + "202105A.CSV", "Time,T\r\n2021/05/01 00:00,1\r\n");
    ASSERT_EQ(::symlink(kUnreadableFile, (indir + "202106A.CSV").c_str()), 0);

    RunResult run = runProgram({indir, outdir}, temp.path);

    EXPECT_EQ(run.output, openingLines(indir, outdir) + "Permission denied\nCannot open file " +
                              indir + "202106A.CSV!\a\n");
    EXPECT_EQ(run.exitCode, 2);
}

TEST(GatheringTest, NoStationFilesGiveElevenEmptyReportsAndNoGroupFile) {
    TempFolder temp;
    const std::string indir = temp.path + "/sdcard/";
    const std::string outdir = temp.path + "/weather/";
    makeDirectories(indir);
    // Names of another form are not station files: a mixed-case extension, a lower-case
    // "ch", one byte too many.
    writeFile(indir + "202105A.Csv", "Time,T\n");
    writeFile(indir + "2021ch1A.csv", "Time,T\n");
    writeFile(indir + "2021050A.CSV", "Time,T\n");

    RunResult run = runProgram({indir, outdir}, temp.path);

    std::string expected = openingLines(indir, outdir);
    for (const char* name : {"default.csv", "extraCH1.csv", "extraCH2.csv", "extraCH3.csv",
                             "extraCH4.csv", "extraCH5.csv", "extraCH6.csv", "extraCH7.csv",
                             "extraCH8.csv", "special.csv", "special1.csv"}) {
        expected += groupReportLine(0, 0, 0, 0, outdir + name) + "\n";
    }
    expected += noStationFilesLine(indir) + "\n";
    expected += "Cannot open file " + outdir + "default.csv!\a\n";
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(listFolder(outdir), std::vector<std::string>{});
}

}  // namespace
