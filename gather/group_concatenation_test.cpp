// Tests of group concatenation: dropping rules, counts, report and debug lines.
#include "gather/group_concatenation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <utility>
#include <vector>

#include "testing/console_capture.h"
#include "testing/temp_folder.h"

namespace {

using StationFiles = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// The station files are created as given, one run is made over them, and the group file and
// console must then match byte for byte. A new row therefore needs its output worked out in full,
// with line ends as "\n" even where the input has "\r\n".
struct GroupCase {
    const char* what;
    StationFiles files;
    bool empty;
    // When no station file has a line, the expected value is nullopt. An empty string would
    // instead demand a group file of zero bytes.
    std::optional<std::string> groupFile;  // nullopt: no group file is written
    // The first number counts lines read, header lines included, and the second counts data lines
    // written. Errors are dropped lines, and a file of zero bytes is not in the file count. So
    // read equals headers plus written plus errors: 7/4 with 2 errors in 1 file is 1 + 4 + 2.
    std::string counts;                    // the report line up to " to "
};

// Writes the station files to a fresh folder, concatenates them into out.csv there
// and checks the group file and the console lines.
void checkGroup(const GroupCase& c, bool debug, const std::vector<std::string>& debugLines) {
    TempFolder folder;
    // Files are created in the order the case lists them, so a case may list names out of order to
    // show that gathering sorts them itself.
    for (const auto& [name, bytes] : c.files) writeFile(folder.path + "/" + name, bytes);
    RunSettings settings;
    settings.empty = c.empty;
    settings.debug = debug;
    // The group file lies in the same folder as its input. That works because its name does not
    // start with "2" and so never matches the search pattern.
    const std::string groupPath = folder.path + "/out.csv";
    std::string console = captureConsole(
        [&] { concatenateGroup(settings, folder.path + "/2??????.CSV", groupPath); });

    // The comparison covers the whole console text, so an extra, missing or reordered line fails
    // too. The report line must come last. Notices about another header are also passed in
    // debugLines, although they are printed when debug is off.
    std::string expectedConsole;
    for (const std::string& line : debugLines) expectedConsole += line + "\n";
    expectedConsole += c.counts + " to " + groupPath + "\n";
    EXPECT_EQ(console, expectedConsole) << c.what;
    struct stat status;
    bool written = ::stat(groupPath.c_str(), &status) == 0;
    // A failed ASSERT leaves this function at once. Past this point a written file implies that
    // groupFile has a value, which makes the dereference below valid.
    ASSERT_EQ(written, c.groupFile.has_value()) << c.what;
    // Written under a temporary name, then put in place.
    EXPECT_NE(::lstat((groupPath + ".part").c_str(), &status), 0) << c.what;
    if (written) {
        EXPECT_EQ(readFile(groupPath), *c.groupFile) << c.what;
    }
}

// The time key of the line last written starts empty for a station file and is compared with the
// key of the line as read. In the case without commas, "no comma" is dropped because its key is
// empty, "t1,1" is written, "x" is written because its empty key differs from t1, "y" is dropped,
// and "t1,2" is written: 6 read, 3 written, 2 errors.
TEST(ConcatenateGroupTest, DroppingRulesAndCounts) {
    // With empty set, "--" goes wherever it stands in a data line, so "---5" becomes "-5", while
    // the header keeps "T--1". Removal comes after the key comparison: "t--1,a" and "t1,b" both
    // end up with the time t1, yet both are written because their keys differ as read.
    const GroupCase cases[] = {
        {"a repeated time within one file is dropped",
         {{"202105A.CSV", "Time,T\r\nt1,1\r\nt1,2\r\nt2,3\r\n"}},
         false,
         "Time,T\nt1,1\nt2,3\n",
         "r/w 4/2 lines with 1 errors in 1 files"},
        {"consecutive repeats are all dropped, compared with the line written",
         {{"202105A.CSV", "Time,T\nt1,1\nt1,2\nt1,3\nt2,4\nt1,5\n"}},
         false,
         "Time,T\nt1,1\nt2,4\nt1,5\n",
         "r/w 6/3 lines with 2 errors in 1 files"},
        {"a time that ends one file and starts the next stays twice",
         {{"202105A.CSV", "Time,T\nt1,1\nt2,2\n"}, {"202106A.CSV", "Time,T\nt2,3\nt3,4\n"}},
         false,
         "Time,T\nt1,1\nt2,2\nt2,3\nt3,4\n",
         "r/w 6/4 lines with 0 errors in 2 files"},
        {"files are taken in name order, not directory order",
         {{"202106A.CSV", "T,v\nt3,3\n"},
          {"202105b.CSV", "T,v\nt2,2\n"},
          {"202105A.CSV", "T,v\nt1,1\n"}},
         false,
         "T,v\nt1,1\nt2,2\nt3,3\n",
         "r/w 6/3 lines with 0 errors in 3 files"},
        {"lines without a comma have an empty time key",
         {{"202105A.CSV", "T,v\nno comma\nt1,1\nx\ny\nt1,2\n"}},
         false,
         "T,v\nt1,1\nx\nt1,2\n",
         "r/w 6/3 lines with 2 errors in 1 files"},
        {"empty lines: dropped first, written after a data line, dropped twice",
         {{"202105A.CSV", "T,v\n\nt1,1\n\n\nt2,2\n\n"}},
         false,
         "T,v\nt1,1\n\nt2,2\n\n",
         "r/w 7/4 lines with 2 errors in 1 files"},
        {"a later header line that is the same is skipped",
         {{"202105A.CSV", "Time,a\nt1,1\n"}, {"202106A.CSV", "Time,a\nt2,2\n"}},
         false,
         "Time,a\nt1,1\nt2,2\n",
         "r/w 4/2 lines with 0 errors in 2 files"},
        {"a first file of zero bytes gives no header and is not counted",
         {{"202105A.CSV", ""}, {"202106A.CSV", "Second,h\r\nt1,1\r\n"}},
         false,
         "Second,h\nt1,1\n",
         "r/w 2/1 lines with 0 errors in 1 files"},
        {"a file with its header line alone",
         {{"202105A.CSV", "Time,a\r\n"}},
         false,
         "Time,a\n",
         "r/w 1/0 lines with 0 errors in 1 files"},
        {"empty removes markers from data lines only",
         {{"202105A.CSV", "Time,T--1,U\n2021/05/01 00:05,--,12.5\n---5,-1,--\n"}},
         true,
         "Time,T--1,U\n2021/05/01 00:05,,12.5\n-5,-1,\n",
         "r/w 3/2 lines with 0 errors in 1 files"},
        {"dropping looks at the lines as read, with or without empty",
         {{"202105A.CSV", "T,v\n--,1\n--,2\nt--1,a\nt1,b\n"}},
         true,
         "T,v\n,1\nt1,a\nt1,b\n",
         "r/w 5/3 lines with 1 errors in 1 files"},
        {"the same without empty",
         {{"202105A.CSV", "T,v\n--,1\n--,2\nt--1,a\nt1,b\n"}},
         false,
         "T,v\n--,1\nt--1,a\nt1,b\n",
         "r/w 5/3 lines with 1 errors in 1 files"},
        {"no station file: no group file",
         {{"202105A.csv", "H\nt1,1\n"}},
         false,
         std::nullopt,
         "r/w 0/0 lines with 0 errors in 0 files"},
        {"only station files of zero bytes: no group file",
         {{"202105A.CSV", ""}, {"202106A.CSV", ""}},
         false,
         std::nullopt,
         "r/w 0/0 lines with 0 errors in 0 files"},
    };
    // With debug off, dropped lines show only in the error count, so no lines are expected before
    // the report.
    for (const GroupCase& c : cases) checkGroup(c, false, {});
}

TEST(ConcatenateGroupTest, DebugLinePerDroppedLineBeforeTheReport) {
    // Eight lines in the first file and three in the second make 11 read. Two are headers and four
    // repeat a time, which leaves 5 written.
    const GroupCase c = {"debug lines",
                         {{"202105A.CSV",
                           "Time,T\r\n"
                           "2021/05/01 00:00,1\r\n"
                           "2021/05/01 00:05,2\r\n"
                           "2021/05/01 00:05,3\r\n"
                           "2021/05/01 00:10,4\r\n"
                           "2021/05/01 00:10,5\r\n"
                           "2021/05/01 00:10,6\r\n"
                           "2021/05/01 00:15,7\r\n"},
                          {"202106A.CSV", "Time,T\n2021/06/01 00:00,1\n2021/06/01 00:00,2\n"}},
                         false,
                         "Time,T\n"
                         "2021/05/01 00:00,1\n"
                         "2021/05/01 00:05,2\n"
                         "2021/05/01 00:10,4\n"
                         "2021/05/01 00:15,7\n"
                         "2021/06/01 00:00,1\n",
                         "r/w 11/5 lines with 4 errors in 2 files"};
    checkGroup(c, true,
               {"202105A.CSV line 4 has same time as predecessor: 2021/05/01 00:05, ignored",
                "202105A.CSV line 6 has same time as predecessor: 2021/05/01 00:10, ignored",
                "202105A.CSV line 7 has same time as predecessor: 2021/05/01 00:10, ignored",
                "202106A.CSV line 3 has same time as predecessor: 2021/06/01 00:00, ignored"});
    // Turning debug off may change only the messages; the group file and the counts must stay the
    // same.
    checkGroup(c, false, {});
}

// A firmware update or a unit change gives a station file another header: the group file's
// header is the union of their fields, and every line is written in its layout.
TEST(ConcatenateGroupTest, FilesWithAnotherHeaderArePlacedByName) {
    // P is new in the second file, so it goes to the end of the group header although it stood
    // second there. The line "t2,3,4,5" has P=3, T=4 and H=5 and comes out as "t2,4,5,3". In
    // "t3,6" the 6 belongs to H, so T and P are filled.
    const GroupCase c = {"a header that gains, moves and loses columns",
                         {{"202105A.CSV", "Time,T,H\r\nt1,1,2\r\n"},
                          {"202106A.CSV", "Time,P,T,H\r\nt2,3,4,5\r\n"},
                          {"202107A.CSV", "Time,H\r\nt3,6\r\n"},
                          {"202108A.CSV", "Time,T,H\r\nt4,7,8\r\n"}},
                         false,
                         "Time,T,H,P\nt1,1,2,--\nt2,4,5,3\nt3,--,6,--\nt4,7,8,--\n",
                         "r/w 8/4 lines with 0 errors in 4 files"};
    // The last file gets no notice because its header equals that of the first file. Its line is
    // still filled, since the group header has gained P in the meantime.
    checkGroup(c, false,
               {"202106A.CSV has another header: its columns are placed by name",
                "202107A.CSV has another header: its columns are placed by name"});
    GroupCase empty = c;
    empty.empty = true;
    // The input holds no markers, so the only difference is the fill: a column a file does not
    // have is left empty instead of getting "--".
    empty.groupFile = "Time,T,H,P\nt1,1,2,\nt2,4,5,3\nt3,,6,\nt4,7,8,\n";
    checkGroup(empty, false,
               {"202106A.CSV has another header: its columns are placed by name",
                "202107A.CSV has another header: its columns are placed by name"});
}

// Every line with a time gets the width of its header: a line cut short when the card was
// pulled gets fills, the fields beyond a longer one are left out. A line without a time is
// left as it is, so that its empty key stays empty.
TEST(ConcatenateGroupTest, LinesOfAnotherWidthThanTheirHeader) {
    // "t2,3" has 2 of 3 fields and gets one fill; "t3,4,5,6,7" has 5 and loses the last two. "no
    // time" is written because its empty key differs from t3, and it is neither filled nor
    // reported.
    const GroupCase c = {"lines too short and too long",
                         {{"202105A.CSV", "Time,a,b\nt1,1,2\nt2,3\nt3,4,5,6,7\nno time\nt4,8,9\n"}},
                         false,
                         "Time,a,b\nt1,1,2\nt2,3,--\nt3,4,5\nno time\nt4,8,9\n",
                         "r/w 6/5 lines with 0 errors in 1 files"};
    // A line whose width is adjusted is still a written line, so these messages go with 0 errors.
    checkGroup(c, true,
               {"202105A.CSV line 3 has 1 fields fewer than its header: filled",
                "202105A.CSV line 4 has 2 fields more than its header: left out"});
    checkGroup(c, false, {});
}

// Gateways end every header and data line with a comma that opens no field, and write
// "--.-" for some missing readings; some consoles write "---.-".
TEST(ConcatenateGroupTest, GatewayCommasAndOlderEmptyMarkers) {
    // The closing comma adds no column, so the first header has four fields. A field that is
    // wholly "--.-" or "---.-" becomes "--", but "--.-x" is kept as it is. In the last line the
    // humidity was read as empty and stays empty, while the two columns its file lacks get "--".
    const GroupCase c = {
        "a closing comma and older markers",
        {{"202405Allsensors_A.csv",
          "Time,CH1 Temperature(\xE2\x84\x83),CH1 Humidity(%),Water CH1,\r\n"
          "2024-05-30 00:00,--.-,--,Normal,\r\n"
          "2024-05-30 00:05,21.5,---.-,Normal,\r\n"
          "2024-05-30 00:10,-1.5,40,--.-x,\r\n"},
         {"202405Allsensors_B.csv",
          "Time,CH1 Humidity(%),\r\n2024-05-30 00:15,41,\r\n2024-05-30 00:20,,\r\n"}},
        false,
        "Time,CH1 Temperature(\xE2\x84\x83),CH1 Humidity(%),Water CH1\n"
        "2024-05-30 00:00,--,--,Normal\n"
        "2024-05-30 00:05,21.5,--,Normal\n"
        "2024-05-30 00:10,-1.5,40,--.-x\n"
        "2024-05-30 00:15,--,41,--\n"
        "2024-05-30 00:20,--,,--\n",
        "r/w 7/5 lines with 0 errors in 2 files"};
    const std::string bMessage =
        "202405Allsensors_B.csv has another header: its columns are placed by name";
    {
        TempFolder folder;
        for (const auto& [name, bytes] : c.files) writeFile(folder.path + "/" + name, bytes);
        const std::string groupPath = folder.path + "/allsensors.csv";
        const std::string console = captureConsole([&] {
            // The station files end in ".csv" and the pattern in ".CSV", so they are found only
            // with anyCase. That is why checkGroup, which uses the default exact comparison,
            // cannot run this case.
            concatenateGroup(RunSettings{}, folder.path + "/2?????Allsensors_?.CSV", groupPath,
                             NameCase::anyCase);
        });
        EXPECT_EQ(console, bMessage + "\n" + c.counts + " to " + groupPath + "\n");
        EXPECT_EQ(readFile(groupPath), *c.groupFile);
    }
    {
        TempFolder folder;
        for (const auto& [name, bytes] : c.files) writeFile(folder.path + "/" + name, bytes);
        const std::string groupPath = folder.path + "/allsensors.csv";
        RunSettings settings;
        // A field that is an older marker as a whole becomes empty, with no ".-" left over. In
        // "--.-x" only the "--" is removed, which gives ".-x". Fills are empty as well.
        settings.empty = true;
        // The console text is captured here only to keep it out of the test output; the block
        // above has already checked it.
        captureConsole([&] {
            concatenateGroup(settings, folder.path + "/2?????Allsensors_?.CSV", groupPath,
                             NameCase::anyCase);
        });
        EXPECT_EQ(readFile(groupPath),
                  "Time,CH1 Temperature(\xE2\x84\x83),CH1 Humidity(%),Water CH1\n"
                  "2024-05-30 00:00,,,Normal\n"
                  "2024-05-30 00:05,21.5,,Normal\n"
                  "2024-05-30 00:10,-1.5,40,.-x\n"
                  "2024-05-30 00:15,,41,\n"
                  "2024-05-30 00:20,,,\n");
    }
}

TEST(ConcatenateGroupTest, OldGroupFileStaysWhenNoStationFileHasALine) {
    TempFolder folder;
    writeFile(folder.path + "/202105A.CSV", "");
    writeFile(folder.path + "/out.csv", "from an earlier run\r\n");
    RunSettings settings;
    captureConsole([&] {
        concatenateGroup(settings, folder.path + "/2??????.CSV", folder.path + "/out.csv");
    });
    // The "\r\n" shows that the old file was left alone byte for byte, since a rewritten one would
    // end its lines with "\n".
    EXPECT_EQ(readFile(folder.path + "/out.csv"), "from an earlier run\r\n");

    // A header line alone is enough to replace the old group file, even though no data line is
    // written.
    writeFile(folder.path + "/202105A.CSV", "H\n");
    captureConsole([&] {
        concatenateGroup(settings, folder.path + "/2??????.CSV", folder.path + "/out.csv");
    });
    EXPECT_EQ(readFile(folder.path + "/out.csv"), "H\n");
}

TEST(ConcatenateGroupTest, TimeKeysOfAnyLengthAreComparedWhole) {
    const std::string longKey(40000, '7');
    // This key has the same length and differs only in its last character, so a comparison that
    // stopped early would wrongly drop its line.
    const std::string otherKey = longKey.substr(0, longKey.size() - 1) + "8";
    // The last line repeats the first key but is written, because the line written just before it
    // carries the other key. Only the second data line is dropped, giving 5 read, 3 written and 1
    // error.
    GroupCase c = {"long time keys",
                   {{"202105A.CSV", "T,v\n" + longKey + ",1\n" + longKey + ",2\n" + otherKey +
                                        ",3\n" + longKey + ",4\n"}},
                   false,
                   "T,v\n" + longKey + ",1\n" + otherKey + ",3\n" + longKey + ",4\n",
                   "r/w 5/3 lines with 1 errors in 1 files"};
    // The message must carry the 40000 characters of the key uncut.
    checkGroup(c, true,
               {"202105A.CSV line 3 has same time as predecessor: " + longKey + ", ignored"});
}

TEST(ConcatenateGroupTest, PathsLongerThan255BytesAreUsedWhole) {
    TempFolder folder;
    // File names are appended to dir without a slash, so the helper has to return a path that ends
    // in one.
    const std::string dir = makeLongDirectory(folder.path, 600);
    writeFile(dir + "202105A.CSV", "T,v\nt1,1\n");
    const std::string groupPath = dir + "default.csv";
    std::string console =
        captureConsole([&] { concatenateGroup(RunSettings{}, dir + "2??????.CSV", groupPath); });
    EXPECT_EQ(console, "r/w 2/1 lines with 0 errors in 1 files to " + groupPath + "\n");
    EXPECT_EQ(readFile(groupPath), "T,v\nt1,1\n");
}

TEST(GatherAllGroupsTest, ElevenGroupsInOrderFromIndirToOutdir) {
    TempFolder folder;
    // Both folders are given with a closing slash, because the file names are appended to them
    // directly.
    const std::string indir = folder.path + "/in/";
    const std::string outdir = folder.path + "/out/";
    ASSERT_EQ(::mkdir(indir.c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(outdir.c_str(), 0777), 0);
    // The files cover the main group, the first and last channel, and the two sensor groups. Their
    // contents differ, so a file gathered into the wrong group would show. "Sensor-" and
    // "Sensor1-" must be kept apart, as must the plain name and the "CH" names.
    const StationFiles files = {
        {"202105A.CSV", "Main,M\nm,1\n"},
        {"2105CH1A.CSV", "Ch1,C\nc,1\n"},
        {"2105CH8A.CSV", "Ch8,C\nc,8\n"},
        {"202105Sensor-A.CSV", "Sensor,S\ns,1\n"},
        {"202105Sensor1-A.CSV", "Sensor1,S\ns,11\n"},
    };
    for (const auto& [name, bytes] : files) writeFile(indir + name, bytes);
    RunSettings settings;
    settings.indir = indir;
    settings.outdir = outdir;
    std::string console = captureConsole([&] { gatherAllGroups(settings); });

    const std::string one = "r/w 2/1 lines with 0 errors in 1 files to " + outdir;
    const std::string none = "r/w 0/0 lines with 0 errors in 0 files to " + outdir;
    // Groups without station files still print a line with zeros, so the report keeps its fixed
    // order. Comparing the whole text also proves that no AllSensors line appears when that group
    // has no files.
    const std::string expected = one + "default.csv\n" + one + "extraCH1.csv\n" + none +
                                 "extraCH2.csv\n" + none + "extraCH3.csv\n" + none +
                                 "extraCH4.csv\n" + none + "extraCH5.csv\n" + none +
                                 "extraCH6.csv\n" + none + "extraCH7.csv\n" + one +
                                 "extraCH8.csv\n" + one + "special.csv\n" + one + "special1.csv\n";
    EXPECT_EQ(console, expected);
    EXPECT_EQ(readFile(outdir + "default.csv"), "Main,M\nm,1\n");
    EXPECT_EQ(readFile(outdir + "extraCH1.csv"), "Ch1,C\nc,1\n");
    EXPECT_EQ(readFile(outdir + "extraCH8.csv"), "Ch8,C\nc,8\n");
    EXPECT_EQ(readFile(outdir + "special.csv"), "Sensor,S\ns,1\n");
    EXPECT_EQ(readFile(outdir + "special1.csv"), "Sensor1,S\ns,11\n");
    struct stat status;
    // Channel 2 has a line in the report, yet no file may be created for it.
    EXPECT_NE(::stat((outdir + "extraCH2.csv").c_str(), &status), 0);
}

}  // namespace
