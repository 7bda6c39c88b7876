// End-to-end tests of the command line, the console report and the fatal exits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

// The tests compare this text byte for byte as what follows the banner, so the blank before the
// first line break of the usage line and the empty line at the end both count. A change to the
// program's help text has to be made here too.
const std::string kUsage =
    "combine/convert CSV files coming from Ecowitt weather station to CSV/WSWin\n"
    "\n"
    "Usage: strataloom indir [outdir] [-wswin -csv -empty -debug -ansi -ascii] \n"
    "\n"
    "[-wswin]         = create a optional WSWin-CSV\n"
    "[-csv]           = output to Excel/CSV with separator \";\" and , as point\n"
    "[-empty]         = use \"\" instead of \"--\" (empty value)\n"
    "[-debug]         = show extended debug information\n"
    "[-ansi]          = convert header line to ANSI\n"
    "[-ascii]         = convert header line to ASCII\n"
    "\n"
    "If outdir is not specified, the output is saved in the start directory.\n"
    "If outdir does not exist, it will be created.\n"
    "You may specify a file name with outdir to define the output file. If a WSWin\n"
    "file is also generated, it is given the same name, but preceded by \"WSWin-\".\n"
    "\n"
    "example: strataloom /indir/ /outdir/ -wswin -csv\n"
    "generates a Excel/CSV and a WSWin-compatible CSV in /outdir/ from all the\n"
    "files in /indir/\n"
    "\n";

// Eleven report lines of groups without station files.
std::string emptyGroupLines(const std::string& outdir) {
    // outdir is put straight in front of each file name, so it must end in its separator:
    // "out/sub/" gives "out/sub/default.csv". The order is fixed as well, since the result is
    // compared as one string: default.csv first, then the channels 1 to 8, then the two special
    // files, which makes 1 + 8 + 2 = 11 lines.
    std::string lines = groupReportLine(0, 0, 0, 0, outdir + "default.csv") + "\n";
    for (int n = 1; n <= 8; ++n) {
        lines +=
            groupReportLine(0, 0, 0, 0, outdir + "extraCH" + std::to_string(n) + ".csv") + "\n";
    }
    lines += groupReportLine(0, 0, 0, 0, outdir + "special.csv") + "\n";
    lines += groupReportLine(0, 0, 0, 0, outdir + "special1.csv") + "\n";
    return lines;
}

// The usage text is the same one that --help prints; only the exit code tells the two apart, 1
// here for a call without arguments and 0 for a request for help.
TEST(RunControl, NoArgumentPrintsTheUsageAndCreatesNothing) {
    TempFolder dir;
    RunResult result = runProgram({}, dir.path);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, kBanner + kUsage);
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(listFolder(dir.path).empty());
}

TEST(RunControl, HelpAndVersionAsTheOnlyArgument) {
    TempFolder dir;
    for (const char* request : {"--help", "-h"}) {
        RunResult help = runProgram({request}, dir.path);
        EXPECT_EQ(help.exitCode, 0) << request;
        EXPECT_EQ(help.output, kBanner + kUsage) << request;
        EXPECT_EQ(help.errors, "") << request;
    }

    // The version is a single line without the banner. STRATALOOM_VERSION must be a string
    // literal, because it is joined to its neighbours when the test is compiled.
    RunResult version = runProgram({"--version"}, dir.path);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "strataloom " STRATALOOM_VERSION "\n");
    EXPECT_EQ(version.errors, "");
    EXPECT_TRUE(listFolder(dir.path).empty());
}

// Anything but the exact sole argument is an ordinary command line: the first argument is
// the input folder, a later one an ignored switch. None of these folders holds station files.
TEST(RunControl, HelpAndVersionElsewhereAreOrdinaryArguments) {
    struct Case {
        std::vector<std::string> arguments;
        std::string gathering, options;
        std::vector<std::string> ignored;  // the arguments said to be no switch
    };
    // The first argument is taken as the folder whatever it looks like, so a repeated word is
    // treated in two ways: of "--version" "--version" the first becomes the folder "--version/"
    // and only the second is reported as ignored. A real switch such as -csv after "--help" still
    // takes effect and leaves the ignored list empty.
    const Case cases[] = {
        {{"--HELP"}, "gathering all files in --HELP/ and merge them to ./", "create CSV", {}},
        {{"--help "}, "gathering all files in --help / and merge them to ./", "create CSV", {}},
        {{"-version"}, "gathering all files in -version/ and merge them to ./", "create CSV", {}},
        {{"-H"}, "gathering all files in -H/ and merge them to ./", "create CSV", {}},
        {{"-h", "out/"}, "gathering all files in -h/ and merge them to out/", "create CSV", {}},
        {{"--help", "-csv"},
         "gathering all files in --help/ and merge them to ./",
         "create CSV (with semicolon)",
         {}},
        {{"--version", "--version"},
         "gathering all files in --version/ and merge them to ./",
         "create CSV",
         {"--version"}},
        {{"in", "--help"},
         "gathering all files in in/ and merge them to ./",
         "create CSV",
         {"--help"}},
        {{"in", "-h", "-wswin"},
         "gathering all files in in/ and merge them to ./",
         "create CSV, create WSWin-CSV",
         {"-h"}},
        {{"in", "out/", "--version", "-debug"},
         "gathering all files in in/ and merge them to out/",
         "create CSV, Debug on",
         {"--version"}},
    };
    for (const Case& c : cases) {
        // A new empty folder for each case makes sure that no argument names an existing input
        // folder, which is why exit code 2 is expected throughout.
        TempFolder dir;
        RunResult result = runProgram(c.arguments, dir.path);
        std::vector<std::string> lines = outputLines(result.output);
        EXPECT_EQ(result.exitCode, 2) << c.gathering;
        ASSERT_GE(lines.size(), 6u + c.ignored.size()) << c.gathering;
        EXPECT_EQ(lines[3], c.gathering);
        EXPECT_EQ(lines[4], c.options) << c.gathering;
        for (size_t i = 0; i < c.ignored.size(); ++i) {
            EXPECT_EQ(lines[5 + i], "ignored: " + c.ignored[i] +
                                        " is not a switch (switches: -wswin -csv -empty -debug "
                                        "-ansi -ascii -weewx)");
        }
        EXPECT_EQ(lines[5 + c.ignored.size()], "copy all files together") << c.gathering;
        // rfind with position 0 looks for a match at the very start only, so this checks how the
        // last line begins and leaves the folder name after it open.
        EXPECT_EQ(lines.back().rfind("Cannot open folder ", 0), 0u) << c.gathering;
    }
}

TEST(RunControl, EmptyInputFolderEndsWithoutDefaultCsv) {
    TempFolder dir;
    makeDirectories(dir.path + "/EMPTYDIR");
    // The switches are given in mixed letter case, and -ascii together with -ansi: the options
    // line expected below names ANSI alone.
    RunResult result =
        runProgram({"EMPTYDIR", "out/sub/x.csv", "-CSV", "-wswin", "-ascii", "-ansi"}, dir.path);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, kBanner +
                                 "gathering all files in EMPTYDIR/ and merge them to out/sub/\n"
                                 "create CSV as ANSI (with semicolon), create WSWin-CSV\n"
                                 "copy all files together\n" +
                                 emptyGroupLines("out/sub/") + noStationFilesLine("EMPTYDIR/") +
                                 "\nCannot open file out/sub/default.csv!\a\n");
    EXPECT_EQ(result.errors, "");
    // Unlike a missing input folder, an empty one lets the run get as far as making the output
    // folder, with both of its levels. The run then fails for want of default.csv, and must leave
    // no group file or partly written file in it.
    EXPECT_EQ(listFolder(dir.path + "/out"), std::vector<std::string>{"sub"});
    EXPECT_TRUE(listFolder(dir.path + "/out/sub").empty());
}

TEST(RunControl, OptionsAndGatheringLines) {
    struct Case {
        std::vector<std::string> arguments;
        std::string gathering, options;
    };
    // The options line has an order of its own, whatever the order of the switches: -debug given
    // first is still printed last. A backslash also separates folder from file name, so "o\x"
    // gives the folder "o\", printed with a slash added, while the drive name "C:" gets no slash.
    const Case cases[] = {
        {{"in"}, "gathering all files in in/ and merge them to ./", "create CSV"},
        {{"in", "-csv", "-wswin"},
         "gathering all files in in/ and merge them to ./",
         "create CSV (with semicolon), create WSWin-CSV"},
        {{"in/", "o\\x", "-ascii", "-empty", "-debug"},
         "gathering all files in in/ and merge them to o\\/",
         "create CSV as ASCII, empty \"--\" fields, Debug on"},
        {{"C:", "-csv", "-ANSI", "-empty", "-wswin", "-debug"},
         "gathering all files in C: and merge them to ./",
         "create CSV as ANSI (with semicolon), empty \"--\" fields, create WSWin-CSV, Debug on"},
        {{"in", "-debug", "-WEEWX", "-wswin"},
         "gathering all files in in/ and merge them to ./",
         "create CSV, create WSWin-CSV, create weewx import config, Debug on"},
    };
    // The exit code is left unchecked, as the input folders named here do not exist; what counts
    // is that these lines are printed before the run finds that out.
    for (const Case& c : cases) {
        TempFolder dir;
        RunResult result = runProgram(c.arguments, dir.path);
        std::vector<std::string> lines = outputLines(result.output);
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[3], c.gathering);
        EXPECT_EQ(lines[4], c.options);
        EXPECT_EQ(lines[5], "copy all files together");
    }
}

TEST(RunControl, AnInputFolderThatCannotBeReadEndsTheRunBeforeAnyGroupFile) {
    // Read as an empty folder, a mistyped one would merge the group files left in out/.
    struct Case {
        std::string what;
        std::string indir;    // as given
        std::string printed;  // as the gathering line and the message print it
        std::string reason;   // the system's, on the line before the message
    };
    std::vector<Case> cases = {
        {"missing", "sdcrad", "sdcrad/", "No such file or directory"},
        {"a file", "card.txt", "card.txt/", "Not a directory"},
        {"a loop of links", "loop/", "loop/", "Too many levels of symbolic links"},
        {"a drive name, opened as written", "C:", "C:", "No such file or directory"},
    };
    // Root reads any folder: the case shows only for another user.
    if (::geteuid() != 0) {
        cases.push_back({"without permission", "locked", "locked/", "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        // These stand for the group files of an earlier run. Without them a run that wrongly went
        // on would have nothing to merge, and the comparison of out/ further down would prove
        // less.
        writeGroupFiles(dir.path, {{"default.csv", "Time,A\nt1,1\n"}, {"special.csv", "Time,S\n"}});
        writeFile(dir.path + "/card.txt", "Time,A\nt2,2\n");
        // The link points to its own name, so following it never reaches a folder and the system
        // gives up with the "too many levels" error.
        ASSERT_EQ(::symlink("loop", (dir.path + "/loop").c_str()), 0);
        makeDirectories(dir.path + "/locked");
        ASSERT_EQ(::chmod((dir.path + "/locked").c_str(), 0), 0);
        const std::map<std::string, std::string> earlier = folderFiles(dir.path + "/out");

        RunResult result = runProgram({c.indir, "out/m.csv"}, dir.path);

        EXPECT_EQ(result.exitCode, 2);
        // The whole output is compared, so a group report line between "copy all files together"
        // and the system's reason would fail the test: the run has to stop before the first group.
        EXPECT_EQ(result.output, kBanner + "gathering all files in " + c.printed +
                                     " and merge them to out/\ncreate CSV\n"
                                     "copy all files together\n" +
                                     c.reason + "\nCannot open folder " + c.printed + "!\a\n");
        // The maps hold names and contents, so this catches a changed group file as well as a new
        // m.csv or a leftover beside them.
        EXPECT_EQ(folderFiles(dir.path + "/out"), earlier);
        EXPECT_EQ(readFile(dir.path + "/card.txt"), "Time,A\nt2,2\n");
    }

    // A folder that can be read but holds no station file still merges what earlier runs
    // left; an empty input folder is the current folder.
    TempFolder dir;
    writeGroupFiles(dir.path, {{"default.csv", "Time,A\nt1,1\n"}});
    // This folder has no station file either, yet the run succeeds where the one on EMPTYDIR ended
    // with code 2: the difference is the default.csv that is already in out/.
    RunResult current = runProgram({"", "out/m.csv"}, dir.path);
    EXPECT_EQ(current.exitCode, 0) << current.output;
    expectRunInvariants(dir.path + "/out", current);
}

TEST(RunControl, AnOutputFolderEndingInSeveralSeparatorsIsMade) {
    TempFolder dir;
    makeDirectories(dir.path + "/in");
    writeFile(dir.path + "/in/202105A.CSV", "Time,A\r\nt1,1\r\n");
    // The loop variable is a std::string, not a pointer to characters, so that outdir + "m.csv"
    // below joins text.
    for (const std::string outdir : {"out8//", "a//b/"}) {
        SCOPED_TRACE(outdir);
        RunResult result = runProgram({"in", outdir + "m.csv"}, dir.path);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // Printed paths stay as written.
        const std::vector<std::string> lines = outputLines(result.output);
        // Six lines come before the groups (indexes 0 to 5), the eleven groups take 6 to 16, one
        // more line follows at 17, and the closing "Wrote" line is index 18, which makes 19.
        ASSERT_EQ(lines.size(), 19u) << result.output;
        // The station file has two lines: one is the header and one is data, and none is dropped,
        // hence 2, 1, 0, 1.
        EXPECT_EQ(lines[6], groupReportLine(2, 1, 0, 1, outdir + "default.csv"));
        EXPECT_EQ(lines[18], "Wrote 2 lines with 73 fields to " + outdir + "m.csv with 0 errors.");
    }
    // The system treats repeated slashes as one, so the files are found under the plain paths.
    // Both runs read the same input into a new folder and must therefore give the same bytes.
    EXPECT_EQ(readFile(dir.path + "/out8/m.csv"), readFile(dir.path + "/a/b/m.csv"));
    EXPECT_EQ(readFile(dir.path + "/in/202105A.CSV"), "Time,A\r\nt1,1\r\n");
}

TEST(RunControl, OutputFolderBelowAFileCannotBeMade) {
    TempFolder dir;
    // A regular file cannot contain a folder, so "blocker/sub/" cannot be made even by root, which
    // a test based on permissions could not rely on.
    writeFile(dir.path + "/blocker", "a regular file\n");
    makeDirectories(dir.path + "/in");
    RunResult result = runProgram({"in", "blocker/sub/"}, dir.path);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(outputLines(result.output).back(), "Cannot open file blocker/sub/default.csv!\a");
}

TEST(RunControl, AConsoleThatHasGoneAwayDoesNotCutTheRunShort) {
    TempFolder dir;
    makeDirectories(dir.path + "/in");
    std::string station = "Time,A\r\n";
    // Each minute is written twice with different values, the number padded to two digits (7
    // becomes "07"). That gives 120 data lines for 60 different times.
    for (int minute = 0; minute < 60; ++minute) {
        station += "2021/05/01 00:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) +
                   ",1\r\n";
        station += "2021/05/01 00:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) +
                   ",2\r\n";
    }
    writeFile(dir.path + "/in/202105A.CSV", station);
    EXPECT_EQ(runProgramWithClosedOutput({"in", "out/m.csv", "-debug"}, dir.path), 0);
    // One header and one line for each of the 60 times make 61, so the two lines of a minute end
    // up as one. Counting them shows that the merged file is complete, which the exit code alone
    // would not.
    EXPECT_EQ(outputLines(readFile(dir.path + "/out/m.csv")).size(), 61u);
}

}  // namespace
