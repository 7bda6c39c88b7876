// End-to-end tests of failures below the program: full devices, unreadable bytes, output
// files and folders that cannot be made. Every link points out of the test folder only at
// a device or a place where nothing can be created.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

const std::string kMainFile =
    "Time,Temperature(\xE2\x84\x83),Wind(mph)\r\n"
    "2021/05/01 00:00,21.5,3.1\r\n"
    "2021/05/01 00:05,21.6,--\r\n";

// Main-file bytes whose merged file is far larger than the writer's buffer, so that
// the failing write comes in the middle of the merge, not at its closing.
std::string largeMainFile() {
    std::string bytes = "Time,Temperature(\xE2\x84\x83),Wind(mph)\r\n";
    for (int i = 0; i < 20000; ++i) bytes += "2021/05/01 " + std::to_string(i) + ",21.5,3.1\r\n";
    return bytes;
}

// A folder with in/ holding one main file and an empty out/.
struct Card {
    TempFolder dir;
    explicit Card(const std::string& mainFile = kMainFile) {
        makeDirectories(dir.path + "/in");
        makeDirectories(dir.path + "/out");
        writeFile(dir.path + "/in/202105A.CSV", mainFile);
    }
    void link(const std::string& target, const std::string& name) const {
        ASSERT_EQ(::symlink(target.c_str(), (dir.path + "/" + name).c_str()), 0) << name;
    }
};

TEST(FaultInjection, AWriteThatFailsOnAnOpenFileEndsWithCode217AndOneLine) {
    // /dev/full takes the open and refuses every write with "no space left".
    struct Case {
        std::string name;  // what the link replaces
        std::string mainFile;
        std::vector<std::string> switches;
        std::string lastLineBefore;  // the console line before the diagnostic
    };
    const Case cases[] = {
        {"out/m.csv", kMainFile, {}, "merging all files"},
        {"out/m.csv", largeMainFile(), {"-csv"}, "merging all files"},
        {"out/WSWin-m.csv", kMainFile, {"-wswin"}, "merging all files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.switches.empty() ? "" : " " + c.switches[0]));
        Card card(c.mainFile);
        card.link("/dev/full", c.name);
        std::vector<std::string> arguments = {"in", "out/m.csv"};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());

        RunResult run = runProgram(arguments, card.dir.path);

        EXPECT_EQ(run.exitCode, 217);
        std::vector<std::string> tail = linesAfter(run, c.lastLineBefore);
        ASSERT_EQ(tail.size(), 1u) << run.output;
        EXPECT_NE(tail[0].find(c.name), std::string::npos) << tail[0];
        ASSERT_FALSE(run.output.empty());
        EXPECT_EQ(run.output.back(), '\n');
        EXPECT_EQ(run.output.find("\nWrote "), std::string::npos) << run.output;
    }
}

TEST(FaultInjection, AGroupFileThatCannotBeWrittenWholeEndsWithCode217AndLeavesTheEarlierOne) {
    // A group file that is a link to /dev/full is replaced, not written through; a limit
    // on the size of the files the run may write makes the write fail instead.
    Card card;
    ASSERT_EQ(runProgram({"in", "out/m.csv"}, card.dir.path).exitCode, 0);
    const std::string earlier = readFile(card.dir.path + "/out/default.csv");
    writeFile(card.dir.path + "/in/202106A.CSV", largeMainFile());

    StartedRun started = startProgram({"in", "out/m.csv"}, card.dir.path, 64 * 1024);
    RunResult run = finishProgram(started);

    EXPECT_EQ(run.exitCode, 217);
    EXPECT_EQ(linesAfter(run, "copy all files together"),
              std::vector<std::string>{
                  "I/O error: cannot write file out/default.csv.part: File too large"});
    EXPECT_EQ(readFile(card.dir.path + "/out/default.csv"), earlier);
    EXPECT_FALSE(pathExists(card.dir.path + "/out/default.csv.part"));
    EXPECT_EQ(readFile(card.dir.path + "/in/202105A.CSV"), kMainFile);
    EXPECT_EQ(readFile(card.dir.path + "/in/202106A.CSV"), largeMainFile());
}

TEST(FaultInjection, AReadThatFailsOnAnOpenStationFileEndsWithCode217) {
    // /proc/self/mem is a regular file that opens for reading, but its first bytes are
    // unmapped memory of the reading process: the read fails with an I/O error.
    Card card;
    card.link("/proc/self/mem", "in/202106A.CSV");

    RunResult run = runProgram({"in", "out/m.csv"}, card.dir.path);

    EXPECT_EQ(run.exitCode, 217);
    std::vector<std::string> tail = linesAfter(run, "copy all files together");
    ASSERT_EQ(tail.size(), 1u) << run.output;
    EXPECT_NE(tail[0].find("in/202106A.CSV"), std::string::npos) << tail[0];
}

TEST(FaultInjection, OutputFilesThatCannotBeCreatedEndWithCode5) {
    // Creating a file inside /proc fails for every user, root included: a link that
    // leads there cannot be created through. A folder of that name cannot either, nor
    // can a group file be put in place of one.
    const std::string nowhere = "/proc/strataloom-test-nowhere";
    struct Case {
        std::string name;
        bool asFolder;
        std::vector<std::string> switches;
        std::string lastLineBefore;
    };
    const Case cases[] = {
        {"out/default.csv", true, {}, "copy all files together"},
        {"out/m.csv", false, {}, "merging all files"},
        {"out/WSWin-m.csv", false, {"-wswin"}, "merging all files"},
        {"out/WSWin-m.csv", true, {"-wswin"}, "merging all files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.asFolder ? " as a folder" : " as a link"));
        Card card;
        if (c.asFolder) {
            makeDirectories(card.dir.path + "/" + c.name);
        } else {
            card.link(nowhere, c.name);
        }
        std::vector<std::string> arguments = {"in", "out/m.csv"};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());

        RunResult run = runProgram(arguments, card.dir.path);

        EXPECT_EQ(run.exitCode, 5);
        EXPECT_EQ(linesAfter(run, c.lastLineBefore),
                  std::vector<std::string>{"Cannot write file " + c.name + "!\a"});
        EXPECT_FALSE(pathExists(nowhere));
        EXPECT_FALSE(pathExists(card.dir.path + "/out/default.csv.part"));
        EXPECT_EQ(readFile(card.dir.path + "/in/202105A.CSV"), kMainFile);
    }
}

TEST(FaultInjection, AnOutputFolderThatCannotBeWrittenEndsWithCode5) {
    // The output folder exists but takes no new file: a link to /proc. (A folder that
    // cannot be made at all is tested with the gathering.)
    Card card;
    card.link("/proc", "sealed");

    RunResult run = runProgram({"in", "sealed/"}, card.dir.path);

    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(linesAfter(run, "copy all files together"),
              std::vector<std::string>{"Cannot write file sealed/default.csv!\a"});
}

}  // namespace
