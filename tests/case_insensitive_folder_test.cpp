// End-to-end test on a case-insensitive folder, as a FAT card mounted through FUSE shows
// it: each spelling of a name has its own inode there, so only the names tell that an
// output would replace a station file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "tests/case_folding_fs.h"
#include "tests/e2e_support.h"

namespace {

TEST(CaseInsensitiveFolder, AnOutputNamedAsAStationFileInAnotherCaseIsRefused) {
    TempFolder backing;
    TempFolder mountPoint;
    CaseFoldingMount mount;
    const std::string why = mountCaseFolding(mount, backing.path, mountPoint.path);
    if (!why.empty()) GTEST_SKIP() << "no case-insensitive folder here: " << why;
    const std::string card = mountPoint.path + "/card";
    makeDirectories(card);
    writeFile(card + "/202403A.CSV", "Time,T\r\n2024/03/01 00:00,1\r\n2024/03/01 00:05,2\r\n");
    writeFile(card + "/2403CH1A.CSV", "Time,T,D,H,U\r\n2024/03/01 00:00,1,2,3,4\r\n");
    // What makes such a folder treacherous: one file, two spellings, two inodes.
    struct stat upper;
    struct stat lower;
    ASSERT_EQ(::stat((card + "/202403A.CSV").c_str(), &upper), 0);
    ASSERT_EQ(::stat((card + "/202403a.csv").c_str(), &lower), 0);
    ASSERT_NE(upper.st_ino, lower.st_ino);
    const std::map<std::string, std::string> stationFiles = folderFiles(backing.path + "/card");

    struct Case {
        std::vector<std::string> arguments;
        std::string refused;
    };
    const Case cases[] = {
        {{"card", "card/202403a.csv"}, "card/202403a.csv"},
        {{"card", "card/2403ch1a.CSV", "-wswin"}, "card/2403ch1a.CSV"},
        {{"card", "out/Default.CSV"}, "out/Default.CSV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        RunResult run = runProgram(c.arguments, mountPoint.path);
        EXPECT_EQ(run.exitCode, 5) << run.output;
        EXPECT_EQ(linesAfter(run, "merging all files"),
                  std::vector<std::string>{"Cannot write file " + c.refused + "!\a"});
        const std::map<std::string, std::string> after = folderFiles(backing.path + "/card");
        for (const auto& [name, bytes] : stationFiles) {
            EXPECT_TRUE(after.count(name) == 1 && after.at(name) == bytes) << name;
        }
    }

    // Into a folder of its own the run writes its files on such a folder too, the second
    // time over those of the first. (The refused runs left their group files in card/.)
    for (int run = 0; run < 2; ++run) {
        RunResult done = runProgram({"card", "out/m.csv", "-wswin"}, mountPoint.path);
        EXPECT_EQ(done.exitCode, 0) << done.output;
        expectRunInvariants(mountPoint.path + "/out", done);
    }
    EXPECT_EQ(listFolder(backing.path + "/out"),
              (std::vector<std::string>{"WSWin-m.csv", "default.csv", "extraCH1.csv", "m.csv"}));
    const std::map<std::string, std::string> after = folderFiles(backing.path + "/card");
    for (const auto& [name, bytes] : stationFiles) EXPECT_EQ(after.at(name), bytes) << name;
}

}  // namespace
