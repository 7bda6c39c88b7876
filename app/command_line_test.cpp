// Tests of the command line, the default output names and the output directory.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "testing/temp_folder.h"

namespace {

// Its stamp is 240315142507. The expected names below that carry this stamp follow from it, so a
// changed number here means changing those texts too.
const LocalDateTime kClock{2024, 3, 15, 14, 25, 7};

// Only for argument lists that start a run: the expectation fails for an empty list or a lone
// --help, -h or --version. It is not fatal, so the settings still come back.
RunSettings parse(std::vector<std::string> arguments) {
    const CommandLine commandLine = parseCommandLine(arguments, kClock);
    EXPECT_EQ(commandLine.request, CommandRequest::run);
    return commandLine.settings;
}

TEST(CommandLine, RequestsOtherThanARun) {
    // No argument at all gives usage, while a single empty argument counts as an input folder and
    // gives run.
    const std::pair<std::vector<std::string>, CommandRequest> cases[] = {
        {{}, CommandRequest::usage},
        {{"--version"}, CommandRequest::version},
        {{"--help"}, CommandRequest::help},
        {{"-h"}, CommandRequest::help},
        // Spelt otherwise, or beside other arguments, they are an input folder or an
        // unknown switch.
        {{"-H"}, CommandRequest::run},
        {{"--HELP"}, CommandRequest::run},
        {{"in", "-h"}, CommandRequest::run},
        {{"--version", "out/"}, CommandRequest::run},
        {{""}, CommandRequest::run},
    };
    for (const auto& [arguments, request] : cases) {
        EXPECT_EQ(parseCommandLine(arguments, kClock).request, request)
            << (arguments.empty() ? "(none)" : arguments[0]);
    }
}

// parseCommandLine looks at the disk before it splits a path, so these rows hold where the paths
// are no existing folders: with a folder /srv/wx, the row without the last "/" would give the
// outdir /srv/wx/ and stamped names.
TEST(CommandLine, OutputPathSplit) {
    struct Case {
        std::vector<std::string> arguments;
        std::string outdir, mergedName, wswinName;
    };
    const std::string defaultMerged = "240315142507-Strataloom.csv";
    const std::string defaultWswin = "240315142507-WSWinImport.csv";
    const Case cases[] = {
        {{"in"}, "", defaultMerged, defaultWswin},
        {{"in", "/srv/wx/"}, "/srv/wx/", defaultMerged, defaultWswin},
        {{"in", "/srv/wx/march.csv"}, "/srv/wx/", "march.csv", "WSWin-march.csv"},
        {{"in", "/srv/wx"}, "/srv/", "wx", "WSWin-wx"},
        {{"in", "report"}, "", "report", "WSWin-report"},
        {{"in", "-csv"}, "", defaultMerged, defaultWswin},
        {{"in", ""}, "", defaultMerged, defaultWswin},
        // Both separators split; a directory part ending in "\" gets a "/" after it.
        {{"in", "out\\x.csv"}, "out\\/", "x.csv", "WSWin-x.csv"},
        {{"in", "a/b\\c"}, "a/b\\/", "c", "WSWin-c"},
        {{"in", "out//x.csv"}, "out//", "x.csv", "WSWin-x.csv"},
        // ":" is no separator.
        {{"in", "C:x.csv"}, "", "C:x.csv", "WSWin-C:x.csv"},
        // Surplus paths in the third place are ignored.
        {{"in", "a/b.csv", "c/d.csv"}, "a/", "b.csv", "WSWin-b.csv"},
    };
    for (const Case& c : cases) {
        RunSettings settings = parse(c.arguments);
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "(none)");
        EXPECT_EQ(settings.outdir, c.outdir);
        EXPECT_EQ(settings.mergedName, c.mergedName);
        EXPECT_EQ(settings.wswinName, c.wswinName);
    }
}

TEST(CommandLine, ArgumentsThatAreNoSwitchAreKeptToBeSaid) {
    // Ignored words keep their typed spelling, though the search compares upper case. In the last
    // row the empty text at index 1 is the output path and is skipped, while the one at index 3 is
    // looked up as a switch, fits none and is kept.
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"in"}, {}},
        {{"in", "out/", "-CSV", "-Report"}, {"-Report"}},
        {{"in", "--csv", "-wwsin", "/csv"}, {"--csv", "-wwsin", "/csv"}},
        {{"in", "a/b.csv", "c/d.csv", "-h"}, {"c/d.csv", "-h"}},
        {{"in", "", "-wswin", ""}, {""}},
    };
    for (const auto& [arguments, ignored] : cases) {
        EXPECT_EQ(parseCommandLine(arguments, kClock).ignored, ignored) << arguments.back();
    }
    EXPECT_TRUE(parse({"in", "--csv", "-csv"}).csv);
}

TEST(CommandLine, InputDirectoryNormalisation) {
    // An empty input folder has to stay empty: with a "/" added it would name the root instead of
    // the current folder.
    const std::pair<std::string, std::string> cases[] = {
        {"/data", "/data/"}, {"/data/", "/data/"}, {"C:", "C:"}, {"", ""},
        {"-csv", "-csv/"},   {"a\\b", "a\\b/"},
    };
    for (const auto& [argument, indir] : cases) {
        EXPECT_EQ(parse({argument}).indir, indir) << argument;
    }
}

TEST(CommandLine, Switches) {
    struct Case {
        std::vector<std::string> arguments;
        bool wswin, csv, empty, debug, ansi, ascii;
        bool weewx = false;
    };
    // Words are compared whole, both sides in upper case, so -eMpTy fits and -wswin2 does not.
    // Reading -ansi and -ascii may set both flags; ascii is cleared only after the loop, which is
    // why their order does not matter.
    const Case cases[] = {
        {{"in", "-wswin"}, true, false, false, false, false, false},
        {{"in", "out", "-Wswin", "-CSV", "-eMpTy", "-DEBUG"}, true, true, true, true, false, false},
        {{"in", "-WSWIN", "-wswin"}, true, false, false, false, false, false},
        // -ansi wins over -ascii whatever their order.
        {{"in", "-ASCII", "-ANSI"}, false, false, false, false, true, false},
        {{"in", "-ansi", "-ascii"}, false, false, false, false, true, false},
        {{"in", "-ascii"}, false, false, false, false, false, true},
        {{"in", "-weewx"}, false, false, false, false, false, false, true},
        {{"in", "out/", "-WeeWX", "-csv"}, false, true, false, false, false, false, true},
        // Misspelt switches, switches with text after them or without the dash set nothing.
        {{"in", "-wswin.", "wswin", "-wswin2", "--csv", "-em pty", "-weewx2", "weewx"},
         false,
         false,
         false,
         false,
         false,
         false},
        // The first argument is never a switch.
        {{"-csv"}, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        RunSettings s = parse(c.arguments);
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(s.wswin, c.wswin);
        EXPECT_EQ(s.csv, c.csv);
        EXPECT_EQ(s.empty, c.empty);
        EXPECT_EQ(s.debug, c.debug);
        EXPECT_EQ(s.ansi, c.ansi);
        EXPECT_EQ(s.ascii, c.ascii);
        EXPECT_EQ(s.weewx, c.weewx);
    }
}

TEST(CommandLine, ArgumentsAreUsedWhole) {
    // A cut path would name another folder, and a cut switch another switch.
    const std::string longName(300, 'd');
    RunSettings settings = parse({longName, "o/" + longName});
    EXPECT_EQ(settings.indir, longName + "/");
    EXPECT_EQ(settings.outdir, "o/");
    EXPECT_EQ(settings.mergedName, longName);
    EXPECT_EQ(settings.wswinName, "WSWin-" + longName);
    EXPECT_EQ(parse({"in", std::string(300, 'o') + "/"}).outdir, std::string(300, 'o') + "/");
    // The spaces are part of the word: its 264 characters do not equal -csv, though the first four
    // do.
    EXPECT_FALSE(parse({"in", "-csv" + std::string(260, ' ')}).csv);
}

TEST(CommandLine, DefaultNamesShareOneClockReading) {
    // Only the last two digits of the year are used, so 2100 starts with 00. Leading zeros keep
    // the stamp at twelve characters, the length by which leftovers are recognised.
    EXPECT_EQ(startStamp(LocalDateTime{2024, 3, 15, 14, 25, 7}), "240315142507");
    EXPECT_EQ(startStamp(LocalDateTime{2009, 1, 2, 3, 4, 5}), "090102030405");
    EXPECT_EQ(startStamp(LocalDateTime{2100, 12, 31, 23, 59, 59}), "001231235959");
    RunSettings settings =
        parseCommandLine({"in", "out/"}, LocalDateTime{2023, 12, 31, 23, 59, 59}).settings;
    EXPECT_EQ(settings.mergedName, "231231235959-Strataloom.csv");
    EXPECT_EQ(settings.wswinName, "231231235959-WSWinImport.csv");
    EXPECT_EQ(settings.startTime.year, 2023);
    EXPECT_EQ(settings.startTime.second, 59);
}

TEST(CommandLine, OneSecondLaterCrossesEveryBoundary) {
    // The carry follows the calendar: 28 February leads to 1 March in 2023 and to the 29th in
    // 2024. The reading 23:59:60 counts as 60 seconds after 23:59:00, already midnight, so one
    // more gives 00:00:01.
    const std::pair<LocalDateTime, std::string> cases[] = {
        {{2024, 3, 15, 14, 25, 7}, "240315142508"},
        {{2024, 3, 15, 14, 25, 59}, "240315142600"},
        {{2024, 3, 15, 23, 59, 59}, "240316000000"},
        {{2023, 2, 28, 23, 59, 59}, "230301000000"},
        {{2024, 2, 28, 23, 59, 59}, "240229000000"},
        {{2024, 4, 30, 23, 59, 59}, "240501000000"},
        {{2023, 12, 31, 23, 59, 59}, "240101000000"},
        // A leap second as the clock may show it.
        {{2016, 12, 31, 23, 59, 60}, "170101000001"},
    };
    for (const auto& [reading, later] : cases) {
        EXPECT_EQ(startStamp(oneSecondLater(reading)), later) << startStamp(reading);
    }
}

TEST(CommandLine, StampedNamesMoveOnPastFilesThatExist) {
    TempFolder out;
    const std::string outdir = out.path + "/";
    RunSettings settings = parseCommandLine({"in", outdir}, kClock).settings;
    ASSERT_TRUE(settings.stampedNames);
    // A merged file of the first second, a WSWin file (a dangling link) of the next.
    writeFile(outdir + "240315142507-Strataloom.csv", "");
    // The link's target does not exist, so only a look at the link itself, as lstat takes it,
    // finds the name taken.
    ASSERT_EQ(::symlink("nowhere", (outdir + "240315142508-WSWinImport.csv").c_str()), 0);
    // Second 07 is taken by the merged name and 08 by the WSWin name. One taken name moves both
    // on, so 09 is the first free stamp.
    stampFreeOutputNames(settings, kClock);
    EXPECT_EQ(settings.mergedName, "240315142509-Strataloom.csv");
    EXPECT_EQ(settings.wswinName, "240315142509-WSWinImport.csv");
    // Each move of the names also sets startTime to the moved stamp, so it has to be set back to
    // the clock's 07 at the end.
    EXPECT_EQ(settings.startTime.second, 7);

    // A name given by the user is kept, and replaced at the end of the run.
    RunSettings named =
        parseCommandLine({"in", outdir + "240315142507-Strataloom.csv"}, kClock).settings;
    // The path names an existing file, not a folder, so its last part becomes a given name, even
    // though it looks like a stamped one.
    EXPECT_FALSE(named.stampedNames);
    stampFreeOutputNames(named, kClock);
    EXPECT_EQ(named.mergedName, "240315142507-Strataloom.csv");
    EXPECT_EQ(named.wswinName, "WSWin-240315142507-Strataloom.csv");
}

TEST(CommandLine, AnExistingFolderIsTheOutputFolderWithOrWithoutSlash) {
    TempFolder root;
    // Made before parse runs, because its presence decides how the path without "/" is read: as a
    // folder here, as a file name otherwise.
    makeDirectories(root.path + "/res");
    for (const std::string& path : {root.path + "/res", root.path + "/res/"}) {
        const RunSettings settings = parse({"in", path});
        EXPECT_EQ(settings.outdir, root.path + "/res/") << path;
        EXPECT_TRUE(settings.stampedNames) << path;
    }
    // A path that is no folder ends in the merged file's name.
    const RunSettings named = parse({"in", root.path + "/res/may"});
    EXPECT_EQ(named.outdir, root.path + "/res/");
    EXPECT_EQ(named.mergedName, "may");
}

TEST(CommandLine, LeftoverPartAndAsideFilesOfOutputNamesAreRemoved) {
    struct Case {
        std::vector<std::string> arguments;  // after the input folder, with outdir out/
        std::vector<std::string> removed;
        std::vector<std::string> kept;
    };
    // Of any stamp: the ".part" and aside files of the merged, WSWin and weewx names. The
    // stamp is exactly twelve digits: a letter in its last place makes another name.
    const std::vector<std::string> stamped = {
        "240315142507-Strataloom.csv.part",          "000000000000-WSWinImport.csv.part",
        "240315142507-Strataloom-weewx.conf.part",   "240315142507-Strataloom-weewx.csv.part",
        ".240315142507-Strataloom.csv.aside",        ".000000000000-WSWinImport.csv.aside",
        ".240315142507-Strataloom-weewx.conf.aside", ".240315142507-Strataloom-weewx.csv.aside"};
    // Near misses: eleven or thirteen digits, a letter among them, a small s in the ending,
    // finished outputs, and a leading dot with the wrong ending. A .part file goes without the
    // dot, an .aside file with it.
    const std::vector<std::string> neverRemoved = {"24031514250-Strataloom.csv.part",
                                                   "240315142507-Strataloom.csv",
                                                   "2403151425x7-WSWinImport.csv.part",
                                                   "26121504482x-Strataloom.csv.part",
                                                   "240315142507-strataloom.csv.part",
                                                   "240315142507-Strataloom-weewx.conf",
                                                   ".240315142507-Strataloom.csv.part",
                                                   "240315142507-Strataloom.csv.aside",
                                                   ".2403151425077-Strataloom.csv.aside",
                                                   "notes.part",
                                                   ".notes.aside"};
    // The four output names of a run given m.csv, each in its .part and its hidden .aside form.
    std::vector<std::string> givenNames = {
        "m.csv.part",   "WSWin-m.csv.part",   "m-weewx.conf.part",   "m-weewx.csv.part",
        ".m.csv.aside", ".WSWin-m.csv.aside", ".m-weewx.conf.aside", ".m-weewx.csv.aside"};
    std::vector<std::string> stampedAndGiven = stamped;
    stampedAndGiven.insert(stampedAndGiven.end(), givenNames.begin(), givenNames.end());
    std::vector<std::string> neverAndGiven = neverRemoved;
    neverAndGiven.insert(neverAndGiven.end(), givenNames.begin(), givenNames.end());
    // The last run is named n.csv, so the files of m.csv are another run's and must stay, while
    // stamped ones go whatever the run's own names are. The -wswin switch changes nothing: the
    // names are gathered without a look at the switches.
    const Case cases[] = {
        // A run of stamped names knows no given names: those of other runs stay.
        {{"out/"}, stamped, neverAndGiven},
        // A run of given names removes what a killed run of the same names left.
        {{"out/m.csv"}, stampedAndGiven, neverRemoved},
        {{"out/n.csv", "-wswin"}, stamped, neverAndGiven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        TempFolder root;
        std::vector<std::string> arguments = {"in", root.path + "/" + c.arguments[0]};
        arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
        const RunSettings settings = parse(arguments);
        // Fatal, because files are made and removed under outdir from here on, and a wrong value
        // could put them outside the temporary folder.
        ASSERT_EQ(settings.outdir, root.path + "/out/");
        makeDirectories(settings.outdir);
        for (const std::string& name : c.removed) writeFile(settings.outdir + name, "half");
        for (const std::string& name : c.kept) writeFile(settings.outdir + name, "kept");
        removeLeftoverOutputParts(settings);
        for (const std::string& name : c.removed) {
            EXPECT_FALSE(pathExists(settings.outdir + name)) << name;
        }
        for (const std::string& name : c.kept)
            EXPECT_TRUE(pathExists(settings.outdir + name)) << name;
    }
}

// Runs createOutputDirectory inside a fresh temporary folder.
class OutputDirectory : public ::testing::Test {
protected:
    // The tests use relative paths, so the current folder of the whole process moves into root.
    // The old one has to be read first, or there would be no way back.
    void SetUp() override {
        ASSERT_EQ(::getcwd(previous, sizeof previous), previous);
        ASSERT_EQ(::chdir(root.path.c_str()), 0);
    }
    // Runs before root is destroyed, so the process no longer stands in the temporary folder by
    // then.
    void TearDown() override { ASSERT_EQ(::chdir(previous), 0); }
    static bool isDirectory(const std::string& path) { return std::filesystem::is_directory(path); }
    TempFolder root;
    char previous[4096];
};

TEST_F(OutputDirectory, MakesMissingParentsOutermostFirst) {
    // The outdir is out/sub/. Making it first asks for the parent out/, whose own parent is empty
    // and ends the recursion; then out is made, then sub.
    createOutputDirectory(parse({"in", "out/sub/x.csv"}).outdir);
    EXPECT_TRUE(isDirectory("out/sub"));
    createOutputDirectory(root.path + "/abs/deeper/");
    EXPECT_TRUE(isDirectory(root.path + "/abs/deeper"));
}

TEST_F(OutputDirectory, BackslashesBecomeSeparators) {
    createOutputDirectory("a\\b/");
    EXPECT_TRUE(isDirectory("a/b"));
}

TEST_F(OutputDirectory, RepeatedTrailingSeparatorsAreDroppedAtEveryLevel) {
    createOutputDirectory(parse({"in", "out\\x.csv"}).outdir);  // out\/ for file names
    createOutputDirectory(parse({"in", "two//x.csv"}).outdir);
    createOutputDirectory("a//b/");
    // As text this is c\\d\/, which becomes c//d//. The end is cut to c//d and its parent c// to
    // c, so no level is tried under an empty name.
    createOutputDirectory("c\\\\d\\/");
    for (const char* made : {"out", "two", "a/b", "c/d"}) EXPECT_TRUE(isDirectory(made)) << made;
}

TEST_F(OutputDirectory, ParentThatIsAFileStopsSilently) {
    {
        FILE* f = std::fopen("blocker", "w");
        std::fclose(f);
    }
    // Making blocker fails because the name exists, and the second look finds no folder there, so
    // the recursion stops before sub is tried. Nothing is returned, so the outcome shows only on
    // the disk.
    createOutputDirectory("blocker/sub/");
    EXPECT_FALSE(isDirectory("blocker/sub"));
}

TEST_F(OutputDirectory, PermissionsAreAllLessTheMask) {
    // The mask takes write from the group and all rights from others: 0777 becomes 0750. It holds
    // for the whole process, so it is put back before the checks, where a failed ASSERT would
    // leave the test.
    mode_t previousMask = ::umask(027);
    createOutputDirectory("masked/inner/");
    ::umask(previousMask);
    struct stat status;
    ASSERT_EQ(::stat("masked/inner", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0750u);
    ASSERT_EQ(::stat("masked", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0750u);
}

}  // namespace
