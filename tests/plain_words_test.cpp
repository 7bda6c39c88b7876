// End-to-end tests of the lines that tell the owner what went wrong in plain words: no
// station files, the system's reason for a file it refused, group files of an earlier run,
// arguments that are no switch, and the current folder as output folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

// Three readings five minutes apart, from 00:00 to 00:10, with the "\r\n" line ends of a station
// file.
const std::string kMainFile =
    "Time,T\r\n2021/05/01 00:00,1\r\n2021/05/01 00:05,2\r\n2021/05/01 00:10,3\r\n";
// The first reading is at 23:55 on the day before, earlier than any in kMainFile, so a time range
// printed from these readings cannot be mistaken for the main file's.
const std::string kChannelFile =
    "Time,T,D,H,U\r\n2021/04/30 23:55,1,2,3,4\r\n2021/05/01 00:05,1,2,3,4\r\n";
// Starts with a space because it is appended directly to the ignored argument.
const std::string kSwitchList =
    " is not a switch (switches: -wswin -csv -empty -debug -ansi -ascii -weewx)";

std::string path(const TempFolder& dir, const std::string& name) {
    return dir.path + "/" + name;
}

// The lines after the eleven group report lines of a run with the output folder out/.
std::vector<std::string> linesAfterGroups(const RunResult& run) {
    // The anchor is the special1.csv report line with four zeros, so this works only for runs
    // whose card has no Sensor1 file. With such a file the counts would differ and the line would
    // not match.
    return linesAfter(run, groupReportLine(0, 0, 0, 0, "out/special1.csv"));
}

TEST(PlainWords, AFolderWithoutStationFilesIsSaidWithTheNamesLookedFor) {
    struct Case {
        std::string what;
        std::vector<std::string> files;  // made below the test folder
        std::string input;
        std::string said;  // the line before the one that ends the run
    };
    // The two nested cases expect the hint to name the folder that holds the files, one or two
    // levels down. The last case has station files but no main readings, so it expects a different
    // line.
    const Case cases[] = {
        {"an empty card", {}, "card", noStationFilesLine("card/")},
        {"the card's parent folder",
         {"media/card/202105A.CSV"},
         "media",
         noStationFilesLine("media/", "media/card/")},
        {"two levels above the card",
         {"mnt/usb/SDCARD/2021CH1A.CSV"},
         "mnt",
         noStationFilesLine("mnt/", "mnt/usb/SDCARD/")},
        {"a card with channel files only",
         {"card/2105CH1A.CSV"},
         "card",
         "No main files (2??????.CSV) with readings in card/: the merge follows their times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case: a default.csv left by an earlier case would be there to
        // merge, and the run would not end with code 2.
        TempFolder dir;
        makeDirectories(path(dir, "card"));
        for (const std::string& file : c.files) {
            makeDirectories(path(dir, file.substr(0, file.rfind('/'))));
            // The whole path is searched for a capital "CH", so a folder name containing it would
            // also select the channel readings.
            writeFile(path(dir, file),
                      file.find("CH") == std::string::npos ? kMainFile : kChannelFile);
        }
        RunResult run = runProgram({c.input, "out/"}, dir.path);
        EXPECT_EQ(run.exitCode, 2);
        const std::vector<std::string> lines = outputLines(run.output);
        // Stops here on shorter output, because size() - 2 is unsigned and would wrap round to a
        // huge index.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], c.said);
        EXPECT_EQ(lines.back(), "Cannot open file out/default.csv!\a");
    }
}

TEST(PlainWords, AnOutputFolderWithoutWritePermissionGivesTheSystemsReason) {
    TempFolder dir;
    makeDirectories(path(dir, "card"));
    writeFile(path(dir, "card/202105A.CSV"), kMainFile);
    makeDirectories(path(dir, "rootonly"));
    // Mode 0555 leaves the folder readable but not writable. Root ignores these bits, hence
    // obeyPermissions below.
    ASSERT_EQ(::chmod(path(dir, "rootonly").c_str(), 0555), 0);
    RunConstraints asAUser;
    asAUser.obeyPermissions = true;
    StartedRun started = startProgramWith({"card", "rootonly/"}, dir.path, asAUser);
    // The run must be over before the mode is set back, or it could still create its files. The
    // mode is set back before the skip and the checks.
    RunResult run = finishProgram(started);
    ::chmod(path(dir, "rootonly").c_str(), 0755);
    if (run.exitCode == 126) GTEST_SKIP() << "the test cannot give up root's rights here";
    EXPECT_EQ(run.exitCode, 5);
    // The system's reason comes on its own line, just before the line that names the file.
    EXPECT_EQ(linesAfter(run, "copy all files together"),
              (std::vector<std::string>{"Permission denied",
                                        "Cannot write file rootonly/default.csv!\a"}));
}

TEST(PlainWords, AGroupFileOfAnEarlierRunIsNamedWithItsTimes) {
    TempFolder dir;
    makeDirectories(path(dir, "first"));
    writeFile(path(dir, "first/202105A.CSV"), kMainFile);
    writeFile(path(dir, "first/2105CH1A.CSV"), kChannelFile);
    ASSERT_EQ(runProgram({"first", "out/"}, dir.path).exitCode, 0);
    // The same card without its channel file: the channel file of the first run is merged.
    makeDirectories(path(dir, "second"));
    // Both runs write to the same out/, so extraCH1.csv from the first run is still there while
    // this card offers nothing to replace it.
    writeFile(path(dir, "second/202105A.CSV"), kMainFile);

    RunResult second = runProgram({"second", "out/"}, dir.path);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    const std::vector<std::string> after = linesAfterGroups(second);
    ASSERT_GE(after.size(), 2u) << second.output;
    // The times are the first and last readings of kChannelFile, 23:55 and 00:05, not those of the
    // main file, which end at 00:10.
    EXPECT_EQ(after[0],
              "out/extraCH1.csv of an earlier run is merged, as this card has no station files "
              "of its kind (2021/04/30 23:55 to 2021/05/01 00:05)");
    EXPECT_EQ(after[1], "merging all files");

    // A card with every kind it had before says nothing of the kind.
    RunResult first = runProgram({"first", "out/"}, dir.path);
    // out/ still holds the earlier extraCH1.csv, but this card has its own channel file, so the
    // notice must not appear.
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.output.find("of an earlier run"), std::string::npos) << first.output;
}

TEST(PlainWords, AnArgumentThatIsNoSwitchIsSaidToBeIgnored) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> ignored;
        std::string options;
    };
    // The expected options also show that a near miss has no effect: "--csv" leaves plain "create
    // CSV", while "-CSV" in capitals is accepted and adds the semicolon. The second case has its
    // unknown argument directly after the input folder, where the others give out/.
    const Case cases[] = {
        {{"card", "out/", "--csv"}, {"--csv"}, "create CSV"},
        {{"card", "-wwsin", "-CSV"}, {"-wwsin"}, "create CSV (with semicolon)"},
        {{"card", "out/", "/csv", "-debug"}, {"/csv"}, "create CSV, Debug on"},
        {{"card", "out/", "more/out.csv", "-wsWIN", "x"},
         {"more/out.csv", "x"},
         "create CSV, create WSWin-CSV"},
        {{"card", "out/", "-ascii"}, {}, "create CSV as ASCII"},
    };
    for (const Case& c : cases) {
        // Each case needs at least three arguments for this index to exist.
        SCOPED_TRACE(c.arguments[2]);
        TempFolder dir;
        makeDirectories(path(dir, "card"));
        writeFile(path(dir, "card/202105A.CSV"), kMainFile);
        RunResult run = runProgram(c.arguments, dir.path);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::vector<std::string> lines = outputLines(run.output);
        // Four lines, the options line, the ignored lines and the copy line: with two ignored
        // arguments the last index read is 7, so eight lines are needed.
        ASSERT_GE(lines.size(), 6u + c.ignored.size());
        EXPECT_EQ(lines[4], c.options);
        for (size_t i = 0; i < c.ignored.size(); ++i) {
            EXPECT_EQ(lines[5 + i], "ignored: " + c.ignored[i] + kSwitchList);
        }
        // The copy line must follow at once, so with nothing ignored it stands at index 5 and any
        // extra "ignored" line fails the test.
        EXPECT_EQ(lines[5 + c.ignored.size()], "copy all files together");
    }
}

TEST(PlainWords, TheCurrentFolderAsOutputFolderIsShownAsDotSlash) {
    // "out" without "/" names the merged file: the group files go to the current folder.
    TempFolder dir;
    makeDirectories(path(dir, "card"));
    writeFile(path(dir, "card/202105A.CSV"), kMainFile);
    RunResult run = runProgram({"card", "out", "-csv"}, dir.path);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = outputLines(run.output);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], "gathering all files in card/ and merge them to ./");
    // The run works in dir.path, so "./" is the test folder itself.
    EXPECT_TRUE(pathExists(path(dir, "default.csv")));
    // The merged file takes the name as given, with no ending added.
    EXPECT_TRUE(pathExists(path(dir, "out")));
}

}  // namespace
