// End-to-end tests of what a run must leave alone: the station files it reads, the group
// files of earlier runs when it fails, and the names that later runs read as group files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

const std::string kMainFile = "Time,T\r\n2021/05/01 00:00,1\r\n2021/05/01 00:05,2\r\n";
const std::string kChannelFile = "Time,T,D,H,U\r\n2021/05/01 00:00,1,2,3,4\r\n";
const std::string kSensor1File = "Time,W1\r\n2021/05/01 00:05,5\r\n";

// What gathering kMainFile, kChannelFile and kSensor1File gives.
const std::map<std::string, std::string> kGroupFiles = {
    {"default.csv", "Time,T\n2021/05/01 00:00,1\n2021/05/01 00:05,2\n"},
    {"extraCH1.csv", "Time,T,D,H,U\n2021/05/01 00:00,1,2,3,4\n"},
    {"special1.csv", "Time,W1\n2021/05/01 00:05,5\n"},
};

// A card in in/ (a main file, a main file of zero bytes, a channel-1 file and a Sensor1
// file) and an empty out/, with the station files' bytes as they were before any run.
struct Card {
    TempFolder dir;
    std::map<std::string, std::string> stationFiles;
    Card() {
        makeDirectories(dir.path + "/in");
        makeDirectories(dir.path + "/out");
        stationFiles = {{"202105A.CSV", kMainFile},
                        {"202106A.CSV", ""},
                        {"2105CH1A.CSV", kChannelFile},
                        {"202105Sensor1-A.CSV", kSensor1File}};
        for (const auto& [name, bytes] : stationFiles) writeFile(dir.path + "/in/" + name, bytes);
    }
    std::string path(const std::string& name) const { return dir.path + "/" + name; }
    void link(const std::string& target, const std::string& name) const {
        ASSERT_EQ(::symlink(target.c_str(), path(name).c_str()), 0) << name;
    }
    // Every station file holds the bytes it held before the runs.
    void expectStationFilesUntouched() const {
        for (const auto& [name, bytes] : stationFiles) {
            EXPECT_EQ(readFile(path("in/" + name)), bytes) << name;
        }
    }
};

// The names in folder that end in ".part" and are not folders.
std::vector<std::string> partFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& [name, bytes] : folderFiles(folder)) {
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) {
            found.push_back(name);
        }
    }
    return found;
}

TEST(OutputSafety, NoOutputIsCreatedOverAGatheredStationFile) {
    struct Case {
        std::string what;
        std::vector<std::string> arguments;
        std::string linkName, linkTarget;  // a symbolic link made before the run
        std::string refusedPath;
    };
    const Case cases[] = {
        {"the merged file named as the station file",
         {"in", "in/202105A.CSV"},
         "",
         "",
         "in/202105A.CSV"},
        {"another spelling of it",
         {"in", "./in/../in/202105A.CSV"},
         "",
         "",
         "./in/../in/202105A.CSV"},
        {"a merged file that is a link to it",
         {"in", "out/m.csv"},
         "out/m.csv",
         "../in/2105CH1A.CSV",
         "out/m.csv"},
        {"a link to a station file without a line",
         {"in", "out/m.csv"},
         "out/m.csv",
         "../in/202106A.CSV",
         "out/m.csv"},
        {"a WSWin file that is a link to it",
         {"in", "out/m.csv", "-wswin"},
         "out/WSWin-m.csv",
         "../in/202105Sensor1-A.CSV",
         "out/WSWin-m.csv"},
        {"a weewx import config that is a link to it",
         {"in", "out/m.csv", "-weewx"},
         "out/m-weewx.conf",
         "../in/202105A.CSV",
         "out/m-weewx.conf"},
        {"a weewx import file that is a link to it",
         {"in", "out/m.csv", "-weewx"},
         "out/m-weewx.csv",
         "../in/202105A.CSV",
         "out/m-weewx.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        if (!c.linkName.empty()) card.link(c.linkTarget, c.linkName);

        RunResult run = runProgram(c.arguments, card.dir.path);

        EXPECT_EQ(run.exitCode, 5);
        EXPECT_EQ(linesAfter(run, "merging all files"),
                  std::vector<std::string>{"Cannot write file " + c.refusedPath + "!\a"});
        card.expectStationFilesUntouched();
        // Every name is checked before any file is begun: a refused WSWin file or weewx
        // import config leaves no merged file either, and no ".part" file; a link stays as
        // it was.
        struct stat status;
        const bool merged = ::lstat(card.path("out/m.csv").c_str(), &status) == 0;
        EXPECT_EQ(merged, c.linkName == "out/m.csv");
        EXPECT_TRUE(!merged || S_ISLNK(status.st_mode));
        EXPECT_FALSE(pathExists(card.path("out/m.csv.part")));
    }
}

TEST(OutputSafety, TheMergedFileNeverTakesAGroupFileName) {
    // default.csv, extraCH1.csv and special1.csv are gathered; the others are absent.
    for (const char* name : {"default.csv", "extraCH1.csv", "extraCH2.csv", "extraCH3.csv",
                             "extraCH4.csv", "extraCH5.csv", "extraCH6.csv", "extraCH7.csv",
                             "extraCH8.csv", "special.csv", "special1.csv"}) {
        SCOPED_TRACE(name);
        Card card;
        RunResult run = runProgram({"in", "out/" + std::string(name)}, card.dir.path);
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_EQ(linesAfter(run, "merging all files"),
                  std::vector<std::string>{"Cannot write file out/" + std::string(name) + "!\a"});
        EXPECT_EQ(folderFiles(card.path("out")), kGroupFiles);
        card.expectStationFilesUntouched();
    }

    // Another case of the letters is the same file on a case-insensitive folder, and the
    // ".part" name of a group file is removed by the next run as a leftover.
    for (const char* name :
         {"DEFAULT.csv", "Special1.CSV", "extrach5.csv", "default.csv.part", "SPECIAL.CSV.PART"}) {
        SCOPED_TRACE(name);
        Card card;
        RunResult refused = runProgram({"in", "out/" + std::string(name), "-wswin"}, card.dir.path);
        EXPECT_EQ(refused.exitCode, 5);
        EXPECT_EQ(linesAfter(refused, "merging all files"),
                  std::vector<std::string>{"Cannot write file out/" + std::string(name) + "!\a"});
        EXPECT_EQ(folderFiles(card.path("out")), kGroupFiles);
        card.expectStationFilesUntouched();
    }

    // The name is refused at the header step: a default.csv without a line has none, and
    // nothing is created under the name.
    TempFolder dir;
    writeGroupFiles(dir.path, {{"default.csv", ""}});
    RunResult noLine = runProgram({"in", "out/extraCH3.csv"}, dir.path);
    EXPECT_EQ(noLine.exitCode, 0);
    EXPECT_EQ(
        linesAfter(noLine, "merging all files"),
        std::vector<std::string>{"Wrote 0 lines with 0 fields to out/extraCH3.csv with 0 errors."});
    EXPECT_EQ(listFolder(dir.path + "/out"), std::vector<std::string>{"default.csv"});
}

TEST(OutputSafety, GroupFilesAreReplacedNeverWrittenThrough) {
    // Links and a hard link in place of group files, and what killed runs left: a .part
    // file, and a .part link to a station file.
    Card card;
    card.link("../in/202105A.CSV", "out/default.csv");
    card.link("/dev/full", "out/extraCH1.csv");
    ASSERT_EQ(
        ::link(card.path("in/202105Sensor1-A.CSV").c_str(), card.path("out/special1.csv").c_str()),
        0);
    writeFile(card.path("out/default.csv.part"), "Time,T\nhalf a li");
    card.link("../in/2105CH1A.CSV", "out/extraCH1.csv.part");

    RunResult run = runProgram({"in", "out/m.csv"}, card.dir.path);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectRunInvariants(card.path("out"), run);
    card.expectStationFilesUntouched();
    std::map<std::string, std::string> expected = kGroupFiles;
    expected["m.csv"] = readFile(card.path("out/m.csv"));
    EXPECT_EQ(folderFiles(card.path("out")), expected);
    for (const auto& [name, bytes] : kGroupFiles) {
        struct stat status;
        ASSERT_EQ(::lstat(card.path("out/" + name).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode) && status.st_nlink == 1) << name;
    }
}

TEST(OutputSafety, AFailedRunLeavesTheEarlierGroupFileAndNoPartFile) {
    struct Case {
        std::string what;
        std::string groupFile;  // the group file that the failed run was writing
        int exitCode;
        std::string lastLine;  // the whole line, or for code 217 a text within it
    };
    const Case cases[] = {
        // /proc/self/mem opens for reading, but its first bytes cannot be read.
        {"a station file that cannot be read", "default.csv", 217, "in/202107A.CSV"},
        {"a .part that is a folder", "extraCH1.csv", 5, "Cannot write file out/extraCH1.csv!\a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        ASSERT_EQ(runProgram({"in", "out/m.csv"}, card.dir.path).exitCode, 0);
        const std::map<std::string, std::string> earlier = folderFiles(card.path("out"));
        // More readings for the failing group, then the fault.
        writeFile(card.path("in/2106CH1A.CSV"), "Time,T,D,H,U\r\n2021/06/01 00:00,5,6,7,8\r\n");
        if (c.exitCode == 217) {
            card.link("/proc/self/mem", "in/202107A.CSV");
        } else {
            makeDirectories(card.path("out/" + c.groupFile + ".part"));
        }

        RunResult run = runProgram({"in", "out/m.csv"}, card.dir.path);

        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::vector<std::string> lines = outputLines(run.output);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.lastLine), std::string::npos) << lines.back();
        // The failure comes before the group's report line.
        EXPECT_EQ(run.output.find("files to out/" + c.groupFile), std::string::npos);
        EXPECT_EQ(readFile(card.path("out/" + c.groupFile)), earlier.at(c.groupFile));
        EXPECT_EQ(partFiles(card.path("out")), std::vector<std::string>{});
        card.expectStationFilesUntouched();
    }
}

}  // namespace
