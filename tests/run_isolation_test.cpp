// End-to-end tests of runs that meet in one output folder or are cut off: one run at a
// time per output folder, and never a half group file under its real name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_support.h"

namespace {

const char* const kGroupFileNames[] = {
    "default.csv",  "extraCH1.csv", "extraCH2.csv", "extraCH3.csv", "extraCH4.csv", "extraCH5.csv",
    "extraCH6.csv", "extraCH7.csv", "extraCH8.csv", "special.csv",  "special1.csv"};

// Half a year of station files of every kind in dir/card (30 MB): large enough that a run
// takes a while, so that a second run or a kill meets it half-way.
void makeLargeCard(const std::string& dir) {
    RunResult made = runExecutable(STRATALOOM_MAKE_SDCARD,
                                   {dir + "/card", "--days", "180", "--channels", "8"}, dir);
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

TEST(RunIsolation, ARunWaitsWhileAnotherHoldsTheOutputFolder) {
    struct Case {
        std::vector<std::string> arguments;
        std::string lockedFolder;  // within the test folder
        std::string printedOutdir;
    };
    // The lock belongs to the folder, not to its spelling.
    const Case cases[] = {
        {{"in", "./out/m.csv"}, "out", "./out/"},
        {{"in", "m.csv"}, ".", "./"},
        // Named after its start, which is taken once the run holds the folder.
        {{"in", "out"}, "out", "out/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        TempFolder dir;
        makeDirectories(dir.path + "/in");
        makeDirectories(dir.path + "/out");
        writeFile(dir.path + "/in/202105A.CSV", "Time,A\r\n2021/05/01 00:00,1\r\n");
        const std::string outFolder = dir.path + "/" + c.lockedFolder;
        writeFile(outFolder + "/default.csv", "Time,A\nfrom an earlier run,0\n");
        // A file that the other run is writing under a stamped name.
        const std::string othersPart = outFolder + "/240101000000-Strataloom.csv.part";
        writeFile(othersPart, "being written\n");
        const std::map<std::string, std::string> earlier = folderFiles(outFolder);
        // The test holds the lock as another run would.
        const int lock = ::open(outFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        const std::string waitingLine = "waiting for another run in " + c.printedOutdir + " to end";

        const std::time_t start = std::time(nullptr);
        StartedRun started = startProgram(c.arguments, dir.path);
        EXPECT_TRUE(waitForLine(started, waitingLine)) << started.output;
        // It waits after the options line, before it touches any group file or what the
        // other run writes.
        EXPECT_EQ(started.output, kBanner + "gathering all files in in/ and merge them to " +
                                      c.printedOutdir + "\ncreate CSV\n" + waitingLine + "\n");
        EXPECT_EQ(folderFiles(outFolder), earlier);
        // Meanwhile the other run writes merged files named after each second since this
        // one started.
        std::map<std::string, std::string> othersFiles;
        for (std::time_t t = start; t <= std::time(nullptr); ++t) {
            othersFiles[stampOf(t) + "-Strataloom.csv"] = "the other run's\n";
        }
        for (const auto& [name, bytes] : othersFiles) writeFile(outFolder + "/" + name, bytes);
        ::close(lock);
        RunResult run = finishProgram(started);

        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(outputLines(run.output)[5], waitingLine);
        EXPECT_EQ(outputLines(run.output)[6], "copy all files together");
        EXPECT_EQ(run.output.find(waitingLine), run.output.rfind(waitingLine));
        expectRunInvariants(outFolder, run);
        EXPECT_EQ(readFile(outFolder + "/default.csv"), "Time,A\n2021/05/01 00:00,1\n");
        EXPECT_EQ(readFile(dir.path + "/in/202105A.CSV"), "Time,A\r\n2021/05/01 00:00,1\r\n");
        for (const auto& [name, bytes] : othersFiles) {
            EXPECT_TRUE(readFile(outFolder + "/" + name) == bytes)
                << "the other run's " << name << " was replaced";
        }
        // Once the other run has ended, what it left is a leftover of a killed run.
        EXPECT_FALSE(pathExists(othersPart));
    }
}

TEST(RunIsolation, RunsThatMakeTheSameNewFoldersAtOnceEachTakeTheLock) {
    // Ten first runs at once into new/a/b/: each makes the levels that are missing when
    // it looks, and another may make one in between. Every run ends well, and each finds
    // a stamp of its own under the lock, so no two write one name. Where strace can, it
    // holds each mkdir back a while, so that the runs surely meet there.
    constexpr int kRuns = 10;
    const bool delayed = straceMissing().empty();
    const int rounds = delayed ? 5 : 20;
    TempFolder dir;
    makeDirectories(dir.path + "/card");
    writeFile(dir.path + "/card/202105A.CSV", "Time,A\r\n2021/05/01 00:00,1\r\n");
    const std::map<std::string, std::string> stationFiles = folderFiles(dir.path + "/card");
    ASSERT_EQ(runProgram({"card", "alone/m.csv"}, dir.path).exitCode, 0);
    const std::map<std::string, std::string> reference = folderFiles(dir.path + "/alone");
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove_all(dir.path + "/new");
        std::vector<StartedRun> started;
        for (int i = 0; i < kRuns; ++i) {
            started.push_back(
                delayed ? startProgramUnderStrace({"-e", "inject=mkdir:delay_enter=100000"},
                                                  {"card", "new/a/b/"}, dir.path)
                        : startProgram({"card", "new/a/b/"}, dir.path));
        }
        std::vector<std::string> mergedNames;
        for (StartedRun& run : started) {
            RunResult ended = finishProgram(run);
            EXPECT_EQ(ended.exitCode, 0) << ended.output;
            mergedNames.push_back(mergedPathOf(ended));
        }
        std::sort(mergedNames.begin(), mergedNames.end());
        EXPECT_EQ(std::unique(mergedNames.begin(), mergedNames.end()), mergedNames.end())
            << "two runs wrote one name";
        const std::map<std::string, std::string> written = folderFiles(dir.path + "/new/a/b");
        // default.csv and one merged file per run, each whole; no ".part" file.
        EXPECT_EQ(written.size(), size_t(kRuns + 1));
        for (const auto& [name, bytes] : written) {
            EXPECT_EQ(bytes, reference.at(name == "default.csv" ? name : "m.csv")) << name;
        }
    }
    EXPECT_EQ(folderFiles(dir.path + "/card"), stationFiles);
}

TEST(RunIsolation, TwoRunsIntoOneFolderBothWriteCompleteFiles) {
    TempFolder dir;
    makeLargeCard(dir.path);
    // Channel 8's file holds a header of one column: the run says so as it builds the
    // merged header, when its outputs are begun under their final names + ".part".
    writeFile(dir.path + "/card/2024CH8A.CSV", "Time,Temperature\r\n");
    const std::string begunLine = "problem with ext-sensor 8 file!";
    const std::map<std::string, std::string> stationFiles = folderFiles(dir.path + "/card");
    RunResult alone = runProgram({"card", "alone/m.csv", "-wswin"}, dir.path);
    ASSERT_EQ(alone.exitCode, 0) << alone.output;
    ASSERT_NE(alone.output.find(begunLine), std::string::npos) << alone.output;
    const std::map<std::string, std::string> reference = folderFiles(dir.path + "/alone");

    struct Case {
        std::string first, second;  // output paths
        std::string stopLine;       // the first run is stopped after it
        size_t partsAtStop;         // the first run's ".part" files then (-1: not known)
    };
    const Case cases[] = {
        // Stopped as soon as it holds the folder, before or while it writes default.csv.
        {"out/first.csv", "out/second.csv", "copy all files together", size_t(-1)},
        // Named after their starts, and the first stopped with its merged and WSWin files
        // begun: the second may neither take the first's stamp nor remove its ".part" files.
        {"out/", "out/", begunLine, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        std::filesystem::remove_all(dir.path + "/out");
        makeDirectories(dir.path + "/out");
        // WSWin files of the next five minutes' stamps, as runs of other cards left them:
        // both runs find their first free stamp after them, so one that took its stamp
        // before it held the folder would take the other's.
        const std::time_t now = std::time(nullptr);
        for (std::time_t t = now; t < now + 300; ++t) {
            writeFile(dir.path + "/out/" + stampOf(t) + "-WSWinImport.csv", "another card\n");
        }
        const std::map<std::string, std::string> othersFiles = folderFiles(dir.path + "/out");

        // The second run starts while the first holds the folder. The first is stopped at
        // its line and goes on only once the second waits, so that they meet however fast
        // or busy the machine is.
        StartedRun first = startProgram({"card", c.first, "-wswin"}, dir.path);
        EXPECT_TRUE(waitForLine(first, c.stopLine)) << first.output;
        stopProgram(first);
        const std::vector<std::string> partsOfFirst = partNames(dir.path + "/out");
        if (c.partsAtStop != size_t(-1)) {
            EXPECT_EQ(partsOfFirst.size(), c.partsAtStop);
        }
        StartedRun second = startProgram({"card", c.second, "-wswin"}, dir.path);
        EXPECT_TRUE(waitForLine(second, "waiting for another run in out/ to end")) << second.output;
        EXPECT_EQ(partNames(dir.path + "/out"), partsOfFirst) << "the second run took them";
        ::kill(first.pid, SIGCONT);
        RunResult firstRun = finishProgram(first);
        RunResult secondRun = finishProgram(second);

        EXPECT_EQ(firstRun.exitCode, 0) << firstRun.output;
        EXPECT_EQ(secondRun.exitCode, 0) << secondRun.output;
        const std::vector<std::string> secondLines = outputLines(secondRun.output);
        ASSERT_GE(secondLines.size(), 6u);
        EXPECT_EQ(secondLines[5], "waiting for another run in out/ to end") << "no overlap";
        const std::map<std::string, std::string> both = folderFiles(dir.path + "/out");
        for (const auto& [name, bytes] : reference) {
            if (name == "m.csv" || name == "WSWin-m.csv") continue;
            EXPECT_TRUE(both.count(name) == 1 && both.at(name) == bytes) << name;
        }
        for (const auto& [name, bytes] : othersFiles) {
            EXPECT_TRUE(both.count(name) == 1 && both.at(name) == bytes) << name;
        }
        EXPECT_NE(mergedPathOf(firstRun), mergedPathOf(secondRun)) << "one name for both runs";
        const auto nameIn = [](const std::string& path) {
            return path.substr(path.rfind('/') + 1);
        };
        for (const RunResult* run : {&firstRun, &secondRun}) {
            const std::string merged = nameIn(mergedPathOf(*run));
            const std::string wswin = nameIn(wswinPathOf(*run));
            EXPECT_TRUE(both.count(merged) == 1 && both.at(merged) == reference.at("m.csv"))
                << merged;
            EXPECT_TRUE(both.count(wswin) == 1 && both.at(wswin) == reference.at("WSWin-m.csv"))
                << wswin;
        }
        // Nothing else, no ".part" file either.
        EXPECT_EQ(both.size(), reference.size() + othersFiles.size() + 2);
    }
    EXPECT_EQ(folderFiles(dir.path + "/card"), stationFiles);
}

TEST(RunIsolation, WhatAKilledRunLeftOfItsOutputsIsRemovedByTheNext) {
    // A run killed once its outputs are begun leaves their ".part" files. The next run
    // into the folder removes those of every stamped name, and those of its own given
    // names, the outputs that it does not write included.
    struct Case {
        std::vector<std::string> killed, next;  // arguments after the card
        size_t parts;                           // the killed run's ".part" files
    };
    const Case cases[] = {
        // -weewx begins the configuration and its import file
        {{"out/", "-wswin", "-weewx"}, {"out/"}, 4},
        {{"out/", "-weewx"}, {"out/m.csv"}, 3},
        {{"out/m.csv", "-wswin", "-weewx"}, {"out/m.csv"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killed[0] + " " + c.killed.back() + ", then " + c.next[0]);
        TempFolder dir;
        // Four months: the merge goes on a while after the line that the test waits for.
        RunResult made =
            runExecutable(STRATALOOM_MAKE_SDCARD,
                          {dir.path + "/card", "--days", "120", "--channels", "8"}, dir.path);
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // Its header of one column makes the run say so once it has begun its outputs.
        writeFile(dir.path + "/card/2024CH8A.CSV", "Time,Temperature\r\n");
        const std::map<std::string, std::string> stationFiles = folderFiles(dir.path + "/card");
        std::vector<std::string> killedArguments = {"card"};
        killedArguments.insert(killedArguments.end(), c.killed.begin(), c.killed.end());
        StartedRun killed = startProgram(killedArguments, dir.path);
        EXPECT_TRUE(waitForLine(killed, "problem with ext-sensor 8 file!")) << killed.output;
        stopProgram(killed);
        ::kill(killed.pid, SIGKILL);
        EXPECT_EQ(finishProgram(killed).exitCode, -1);
        ASSERT_EQ(partNames(dir.path + "/out").size(), c.parts);

        std::vector<std::string> nextArguments = {"card"};
        nextArguments.insert(nextArguments.end(), c.next.begin(), c.next.end());
        RunResult next = runProgram(nextArguments, dir.path);

        EXPECT_EQ(next.exitCode, 0) << next.output;
        expectRunInvariants(dir.path + "/out", next);
        EXPECT_EQ(partNames(dir.path + "/out"), std::vector<std::string>{});
        // The eleven group files and the next run's merged file.
        EXPECT_EQ(listFolder(dir.path + "/out").size(), 12u);
        EXPECT_EQ(folderFiles(dir.path + "/card"), stationFiles);
    }
}

TEST(RunIsolation, AKilledRunLeavesNoHalfGroupFile) {
    TempFolder dir;
    makeLargeCard(dir.path);
    const std::map<std::string, std::string> stationFiles = folderFiles(dir.path + "/card");
    RunResult alone = runProgram({"card", "alone/m.csv"}, dir.path);
    ASSERT_EQ(alone.exitCode, 0) << alone.output;
    const std::map<std::string, std::string> reference = folderFiles(dir.path + "/alone");

    // Killed as soon as it writes its first group file, as a power cut would stop it.
    StartedRun started = startProgram({"card", "out/m.csv"}, dir.path);
    EXPECT_TRUE(waitForLine(started, "copy all files together")) << started.output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pathExists(dir.path + "/out/default.csv.part") &&
           !pathExists(dir.path + "/out/default.csv") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ::kill(started.pid, SIGKILL);
    EXPECT_EQ(finishProgram(started).exitCode, -1) << "the run ended before the kill";

    // A group file is there whole, or not at all.
    for (const char* name : kGroupFileNames) {
        const std::string path = dir.path + "/out/" + name;
        if (pathExists(path)) {
            EXPECT_EQ(readFile(path), reference.at(name)) << name;
        }
    }

    // The next run removes what the killed one left and writes every file whole.
    RunResult again = runProgram({"card", "out/m.csv"}, dir.path);
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(folderFiles(dir.path + "/out"), reference);
    EXPECT_EQ(folderFiles(dir.path + "/card"), stationFiles);
}

}  // namespace
