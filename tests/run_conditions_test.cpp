// End-to-end tests of the conditions a run meets around its output folder: station files
// in any letter case, a folder it cannot lock, memory that runs out, a folder given
// without "/".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

using Files = std::map<std::string, std::string>;

const std::string kMainFile = "Time,T\r\n2021/05/01 00:00,1\r\n2021/05/01 00:05,2\r\n";
const std::string kChannelFile = "Time,T,D,H,U\r\n2021/05/01 00:00,1,2,3,4\r\n";

// A card in dir/card with a main file and a channel-1 file.
struct Card {
    TempFolder dir;
    Card() {
        makeDirectories(path("card"));
        writeFile(path("card/202105A.CSV"), kMainFile);
        writeFile(path("card/2105CH1A.CSV"), kChannelFile);
    }
    std::string path(const std::string& name) const { return dir.path + "/" + name; }
};

TEST(RunConditions, AnOutputNamedAsAStationFileInAnyLetterCaseIsRefused) {
    // On a case-insensitive folder (a FAT card) card/202105a.csv is card/202105A.CSV, with
    // an inode of its own for each spelling: the name decides, within the same folder.
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string refused;
    };
    const Case cases[] = {
        {{"card", "card/202105a.csv"}, 5, "card/202105a.csv"},
        {{"card", "card/2105ch1A.Csv", "-wswin"}, 5, "card/2105ch1A.Csv"},
        {{"card", "./card/../card/202105A.csv"}, 5, "./card/../card/202105A.csv"},
        // Another folder holds another file of that name.
        {{"card", "out/202105a.csv"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        Card card;
        const Files stationFiles = folderFiles(card.path("card"));

        RunResult run = runProgram(c.arguments, card.dir.path);

        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        if (c.exitCode == 5) {
            EXPECT_EQ(linesAfter(run, "merging all files"),
                      std::vector<std::string>{"Cannot write file " + c.refused + "!\a"});
        } else {
            expectRunInvariants(card.path("out"), run);
        }
        // The group files of a refused run went into the card folder beside them.
        const Files after = folderFiles(card.path("card"));
        for (const auto& [name, bytes] : stationFiles) EXPECT_EQ(after.at(name), bytes) << name;
        EXPECT_FALSE(pathExists(card.path(c.refused + ".part")));
    }
}

TEST(RunConditions, AFolderThatCannotBeLockedIsSaidOnceAndTheRunGoesOn) {
    // Written but not read: the folder opens only as a path, and such a descriptor takes
    // no lock. On a file system without locks the folder opens but takes none either. The
    // run goes on and says that another run could mix with it; the ".part" files of
    // stamped names stay, since they may be such a run's files being written.
    struct Case {
        std::string outputPath;  // from the working folder
        std::string folder;      // the output folder, within the test folder
        std::string printed;
        bool withoutLocks;  // readable, on a file system without locks; else write-only
    };
    const Case cases[] = {
        {"out/", "out", "out/", false},
        {"", "work", "./", false},
        {"out/", "out", "out/", true},
    };
    const std::string othersPart = "240101000000-Strataloom.csv.part";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + (c.withoutLocks ? " without locks" : " write-only"));
        Card card;
        makeDirectories(card.path(c.folder));
        writeFile(card.path(c.folder + "/default.csv"), "Time,T\nan earlier run,0\n");
        writeFile(card.path(c.folder + "/" + othersPart), "being written\n");
        const std::string work = c.outputPath.empty() ? card.path("work") : card.dir.path;
        const std::string input = c.outputPath.empty() ? "../card" : "card";
        const Files stationFiles = folderFiles(card.path("card"));
        ASSERT_EQ(::chmod(card.path(c.folder).c_str(), c.withoutLocks ? 0755 : 0333), 0);
        RunConstraints asAUser;
        asAUser.obeyPermissions = true;
        asAUser.withoutFileLocks = c.withoutLocks;
        std::vector<std::string> arguments = {input};
        if (!c.outputPath.empty()) arguments.push_back(c.outputPath);
        arguments.push_back("-wswin");

        StartedRun started = startProgramWith(arguments, work, asAUser);
        RunResult run = finishProgram(started);
        ASSERT_EQ(::chmod(card.path(c.folder).c_str(), 0755), 0);
        if (run.exitCode == 126) {
            GTEST_SKIP() << (c.withoutLocks
                                 ? "file locks cannot be turned off here (no seccomp filter)"
                                 : "the test cannot give up root's rights here");
        }

        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::vector<std::string> lines = outputLines(run.output);
        ASSERT_GE(lines.size(), 7u);
        EXPECT_EQ(lines[3], "gathering all files in " + input + "/ and merge them to " +
                                (c.outputPath.empty() ? "./" : c.outputPath));
        EXPECT_EQ(lines[4], "create CSV, create WSWin-CSV");
        EXPECT_EQ(lines[5],
                  "cannot lock " + c.printed + ": a run at the same time would mix with this one");
        EXPECT_EQ(lines[6], "copy all files together");
        EXPECT_EQ(run.output.find("cannot lock"), run.output.rfind("cannot lock"));
        expectRunInvariants(card.path(c.folder), run);
        EXPECT_EQ(readFile(card.path(c.folder + "/default.csv")),
                  "Time,T\n2021/05/01 00:00,1\n2021/05/01 00:05,2\n");
        ASSERT_TRUE(pathExists(card.path(c.folder + "/" + othersPart)))
            << "another run's stamped .part file was removed without the lock";
        EXPECT_EQ(readFile(card.path(c.folder + "/" + othersPart)), "being written\n");
        EXPECT_EQ(folderFiles(card.path("card")), stationFiles);
    }
}

TEST(RunConditions, RunningOutOfMemoryEndsTheRunCleanly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    if (programsRunUnderEmulator()) GTEST_SKIP() << "the limit would bind the emulator";
    // A line far longer than the memory the run may take: a station file that the
    // gathering reads, or a default.csv left by an earlier run that the merge reads.
    constexpr long kMemoryLimit = 24L << 20;
    const std::string longLine = "2021/05/01 00:10," + std::string(24 << 20, '7') + "\r\n";
    struct Case {
        std::string what;
        std::string lastLine;
    };
    const Case cases[] = {
        {"station file", "Out of memory while reading card/202106A.CSV"},
        {"default.csv", "Out of memory while reading out/default.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        ASSERT_EQ(runProgram({"card", "out/m.csv", "-wswin"}, card.dir.path).exitCode, 0);
        if (c.what == "station file") {
            writeFile(card.path("card/202106A.CSV"), "Time,T\r\n" + longLine);
        } else {
            // Only the channel file is gathered; the main files' group file stays.
            ::unlink(card.path("card/202105A.CSV").c_str());
            writeFile(card.path("out/default.csv"), "Time,T\n" + longLine);
        }
        const Files stationFiles = folderFiles(card.path("card"));
        const Files earlier = folderFiles(card.path("out"));
        RunConstraints limited;
        limited.memoryLimit = kMemoryLimit;

        StartedRun started =
            startProgramWith({"card", "out/m.csv", "-wswin"}, card.dir.path, limited);
        RunResult run = finishProgram(started);  // nothing on standard error

        EXPECT_EQ(run.exitCode, 217);
        ASSERT_FALSE(outputLines(run.output).empty());
        EXPECT_EQ(outputLines(run.output).back(), c.lastLine);
        const Files after = folderFiles(card.path("out"));
        for (const char* name : {"m.csv", "WSWin-m.csv", "default.csv"}) {
            // Not EXPECT_EQ: a failure would print the 24 MB line.
            EXPECT_TRUE(after.at(name) == earlier.at(name)) << name << " changed";
        }
        EXPECT_EQ(after.size(), earlier.size()) << "no .part file is left";
        EXPECT_EQ(folderFiles(card.path("card")), stationFiles);
    }
}

TEST(RunConditions, ALongDataLineCostsTwiceItsLengthInMemoryThriceWithWswin) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory aside for a while";
#endif
    if (programsRunUnderEmulator()) GTEST_SKIP() << "the emulator's own memory counts too";
    // The line stands in the reader's buffer and in the merged file's buffer; with -wswin
    // the field table holds it once more. Growing a buffer never holds two places of it.
    const long lineKb = 32 * 1024;
    struct Case {
        std::vector<std::string> switches;
        long mostKb;
    };
    // Beside the line, the program takes a few megabytes of its own.
    const Case cases[] = {
        {{}, 2 * lineKb + lineKb / 4 + 4096},
        {{"-wswin", "-csv"}, 3 * lineKb + lineKb / 4 + 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches.empty() ? "no switch" : c.switches[0]);
        Card card;
        writeFile(card.path("card/202106A.CSV"),
                  "Time,T\r\n2021/06/01 00:00," + std::string(lineKb * 1024, '7') + "\r\n");
        std::vector<std::string> arguments = {"card", "out/"};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());

        RunResult run = runProgram(arguments, card.dir.path);

        ASSERT_EQ(run.exitCode, 0) << run.output;
        expectRunInvariants(card.path("out"), run);
        EXPECT_LT(run.peakMemoryKb, c.mostKb);
    }
}

TEST(RunConditions, AnExistingFolderWithoutSlashIsTheOutputFolder) {
    Card card;
    makeDirectories(card.path("res"));
    RunResult run = runProgram({"card", "res", "-wswin"}, card.dir.path);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(outputLines(run.output)[3], "gathering all files in card/ and merge them to res/");
    expectRunInvariants(card.path("res"), run);
    EXPECT_EQ(listFolder(card.dir.path), (std::vector<std::string>{"card", "res"}));
    EXPECT_EQ(listFolder(card.path("res")).size(), 4u);  // two group files, two outputs

    // A name that is no folder stays the merged file's name in the current folder.
    RunResult named = runProgram({"card", "report"}, card.dir.path);
    EXPECT_EQ(named.exitCode, 0) << named.output;
    expectRunInvariants(card.dir.path, named);
    EXPECT_TRUE(pathExists(card.path("report")));
}

TEST(RunConditions, AMissingInputFolderMakesNoOutputFolder) {
    Card card;
    RunResult run = runProgram({"crad", "out/new/"}, card.dir.path);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(
        linesAfter(run, "copy all files together"),
        (std::vector<std::string>{"No such file or directory", "Cannot open folder crad/!\a"}));
    EXPECT_EQ(listFolder(card.dir.path), std::vector<std::string>{"card"});
}

}  // namespace
