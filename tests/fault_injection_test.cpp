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
    // A limit on the size of the files the run may write (`ulimit -f`) makes a write fail
    // as on a full disk, and not end the run by SIGXFSZ; the group file fits, the merged
    // file does not. (A link to /dev/full in place of an output is replaced, not written
    // through.)
    struct Case {
        std::string mainFile;
        std::vector<std::string> switches;
        long fileSizeLimit;
    };
    const Case cases[] = {
        {kMainFile, {}, 512},
        {largeMainFile(), {"-csv"}, 1024 * 1024},
        {kMainFile, {"-wswin"}, 512},
        {largeMainFile(), {"-wswin", "-weewx"}, 1024 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches.empty() ? "no switch" : c.switches[0]);
        Card card(c.mainFile);
        std::vector<std::string> arguments = {"in", "out/m.csv"};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());

        StartedRun started = startProgram(arguments, card.dir.path, c.fileSizeLimit);
        RunResult run = finishProgram(started);

        EXPECT_EQ(run.exitCode, 217);
        EXPECT_EQ(linesAfter(run, "merging all files"),
                  std::vector<std::string>{
                      "I/O error: cannot write file out/m.csv.part: File too large"});
        EXPECT_EQ(run.output.find("\nWrote "), std::string::npos) << run.output;
        // Nothing is left under the output names.
        EXPECT_EQ(listFolder(card.dir.path + "/out"), std::vector<std::string>{"default.csv"});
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
    // A group file cannot be put in place of a folder, nor an output file be written
    // where a folder stands at its ".part" name or its own. The system's reason comes first.
    struct Case {
        std::string folder;  // made before the run
        std::vector<std::string> switches;
        std::string lastLineBefore;
        std::string reason;
        std::string refused;
    };
    const Case cases[] = {
        {"out/default.csv", {}, "copy all files together", "Is a directory", "out/default.csv"},
        {"out/m.csv.part", {}, "merging all files", "File exists", "out/m.csv"},
        {"out/WSWin-m.csv.part", {"-wswin"}, "merging all files", "File exists", "out/WSWin-m.csv"},
        {"out/WSWin-m.csv", {"-wswin"}, "merging all files", "Is a directory", "out/WSWin-m.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Card card;
        makeDirectories(card.dir.path + "/" + c.folder);
        std::vector<std::string> arguments = {"in", "out/m.csv"};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());

        RunResult run = runProgram(arguments, card.dir.path);

        EXPECT_EQ(run.exitCode, 5);
        EXPECT_EQ(linesAfter(run, c.lastLineBefore),
                  (std::vector<std::string>{c.reason, "Cannot write file " + c.refused + "!\a"}));
        EXPECT_FALSE(pathExists(card.dir.path + "/out/default.csv.part"));
        EXPECT_FALSE(pathExists(card.dir.path + "/out/m.csv"));
        EXPECT_FALSE(pathExists(card.dir.path + "/out/m.csv.part") && c.folder != "out/m.csv.part");
        EXPECT_EQ(readFile(card.dir.path + "/in/202105A.CSV"), kMainFile);
    }
}

TEST(FaultInjection, OutputsAreNeverCreatedThroughALinkAtTheirNames) {
    // Creating a file inside /proc fails for every user, root included: a link that
    // leads there would fail the run if it were written through. Finished outputs
    // replace the links instead, and ".part" links that a killed run left are removed.
    const std::string nowhere = "/proc/strataloom-test-nowhere";
    for (const std::string name :
         {"out/m.csv", "out/WSWin-m.csv", "out/m.csv.part", "out/WSWin-m.csv.part"}) {
        SCOPED_TRACE(name);
        Card card;
        card.link(nowhere, name);

        RunResult run = runProgram({"in", "out/m.csv", "-wswin"}, card.dir.path);

        EXPECT_EQ(run.exitCode, 0) << run.output;
        expectRunInvariants(card.dir.path + "/out", run);
        EXPECT_FALSE(pathExists(nowhere));
        EXPECT_EQ(listFolder(card.dir.path + "/out"),
                  (std::vector<std::string>{"WSWin-m.csv", "default.csv", "m.csv"}));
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
              (std::vector<std::string>{"No such file or directory",
                                        "Cannot write file sealed/default.csv!\a"}));
}

}  // namespace
