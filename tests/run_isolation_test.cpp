// End-to-end tests of runs that meet in one output folder or are cut off: one run at a
// time per output folder, and never a half group file under its real name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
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
        {{"in", "m.csv"}, ".", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lockedFolder);
        TempFolder dir;
        makeDirectories(dir.path + "/in");
        makeDirectories(dir.path + "/out");
        writeFile(dir.path + "/in/202105A.CSV", "Time,A\r\n2021/05/01 00:00,1\r\n");
        const std::string outFolder = dir.path + "/" + c.lockedFolder;
        writeFile(outFolder + "/default.csv", "Time,A\nfrom an earlier run,0\n");
        const std::map<std::string, std::string> earlier = folderFiles(outFolder);
        // The test holds the lock as another run would.
        const int lock = ::open(outFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        const std::string waitingLine = "waiting for another run in " +
                                        (c.printedOutdir.empty() ? "./" : c.printedOutdir) +
                                        " to end";

        StartedRun started = startProgram(c.arguments, dir.path);
        EXPECT_TRUE(waitForLine(started, waitingLine)) << started.output;
        // It waits after the options line, before it touches any group file.
        EXPECT_EQ(started.output, kBanner + "gathering all files in in/ and merge them to " +
                                      c.printedOutdir + "\ncreate CSV\n" + waitingLine + "\n");
        EXPECT_EQ(folderFiles(outFolder), earlier);
        ::close(lock);
        RunResult run = finishProgram(started);

        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(outputLines(run.output)[5], waitingLine);
        EXPECT_EQ(outputLines(run.output)[6], "copy all files together");
        EXPECT_EQ(run.output.find(waitingLine), run.output.rfind(waitingLine));
        expectRunInvariants(outFolder, run);
        EXPECT_EQ(readFile(outFolder + "/default.csv"), "Time,A\n2021/05/01 00:00,1\n");
        EXPECT_EQ(readFile(dir.path + "/in/202105A.CSV"), "Time,A\r\n2021/05/01 00:00,1\r\n");
    }
}

TEST(RunIsolation, TwoRunsIntoOneFolderBothWriteCompleteFiles) {
    TempFolder dir;
    makeLargeCard(dir.path);
    const std::map<std::string, std::string> stationFiles = folderFiles(dir.path + "/card");
    RunResult alone = runProgram({"card", "alone/m.csv", "-wswin"}, dir.path);
    ASSERT_EQ(alone.exitCode, 0) << alone.output;

    // The second run starts while the first holds the folder. The first is stopped as soon
    // as it holds it and goes on only once the second waits, so that they meet however
    // fast or busy the machine is.
    StartedRun first = startProgram({"card", "out/first.csv", "-wswin"}, dir.path);
    EXPECT_TRUE(waitForLine(first, "copy all files together")) << first.output;
    ::kill(first.pid, SIGSTOP);
    StartedRun second = startProgram({"card", "out/second.csv", "-wswin"}, dir.path);
    EXPECT_TRUE(waitForLine(second, "waiting for another run in out/ to end")) << second.output;
    ::kill(first.pid, SIGCONT);
    RunResult firstRun = finishProgram(first);
    RunResult secondRun = finishProgram(second);

    EXPECT_EQ(firstRun.exitCode, 0) << firstRun.output;
    EXPECT_EQ(secondRun.exitCode, 0) << secondRun.output;
    const std::vector<std::string> secondLines = outputLines(secondRun.output);
    ASSERT_GE(secondLines.size(), 6u);
    EXPECT_EQ(secondLines[5], "waiting for another run in out/ to end") << "no overlap";
    const std::map<std::string, std::string> reference = folderFiles(dir.path + "/alone");
    const std::map<std::string, std::string> both = folderFiles(dir.path + "/out");
    for (const auto& [name, bytes] : reference) {
        if (name == "m.csv" || name == "WSWin-m.csv") continue;
        EXPECT_TRUE(both.count(name) == 1 && both.at(name) == bytes) << name;
    }
    for (const std::string run : {"first", "second"}) {
        EXPECT_TRUE(both.count(run + ".csv") == 1 && both.at(run + ".csv") == reference.at("m.csv"))
            << run;
        EXPECT_TRUE(both.count("WSWin-" + run + ".csv") == 1 &&
                    both.at("WSWin-" + run + ".csv") == reference.at("WSWin-m.csv"))
            << run;
    }
    EXPECT_EQ(both.size(), reference.size() + 2);  // no .part file either
    EXPECT_EQ(folderFiles(dir.path + "/card"), stationFiles);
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
