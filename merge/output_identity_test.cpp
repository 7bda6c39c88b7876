// Tests of the names the merge's outputs may not take.
#include "merge/output_identity.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace {

// Checks which names an output may not take, and the case folding that those checks rest on. The
// group name and folding tests work on text alone. The station file test needs real folders,
// because folders and links are recognised by device and inode.
TEST(OutputIdentity, GroupFileNamesInAnyLetterCaseAndTheirPartNames) {
    const std::pair<const char*, bool> cases[] = {
        {"default.csv", true},        {"DEFAULT.CSV", true},        {"extraCH8.csv", true},
        {"ExtraCh3.Csv", true},       {"special1.csv", true},       {"SPECIAL.csv", true},
        {"default.csv.part", true},   {"Special1.CSV.PART", true},  {"extraCH9.csv", false},
        {"default.csv.par", false},   {"default.csvpart", false},   {"xdefault.csv", false},
        {"default.csv.part2", false}, {"WSWin-default.csv", false}, {"", false},
    };
    // The name is streamed so that a failure shows which row of the table caused it.
    for (const auto& [name, refused] : cases) EXPECT_EQ(isGroupFileName(name), refused) << name;
}

TEST(OutputIdentity, FoldingChangesOnlyAsciiLetters) {
    EXPECT_TRUE(equalFoldingCase("202403A.CSV", "202403a.csv"));
    EXPECT_TRUE(equalFoldingCase("", ""));
    EXPECT_FALSE(equalFoldingCase("202403A.CSV", "202403A.CSV "));
    EXPECT_FALSE(equalFoldingCase("a[", "A{"));  // "[" and "{" are 32 apart, like a letter pair
    EXPECT_FALSE(equalFoldingCase("\xC4.CSV", "\xE4.CSV"));  // Latin-1 letters stay as they are
}

TEST(OutputIdentity, AStationFileIsNamedInAnyLetterCaseWithinItsFolder) {
    TempFolder root;
    makeDirectories(root.path + "/card");
    makeDirectories(root.path + "/out");
    writeFile(root.path + "/card/202403A.CSV", "Time,A\n");
    std::vector<FileIdentity> gathered(1);
    struct stat status;
    ASSERT_EQ(::stat((root.path + "/card/202403A.CSV").c_str(), &status), 0);
    // Device and inode must be those of the file just written: the link check at the end depends
    // on them.
    gathered[0] = FileIdentity{root.path + "/card/202403A.CSV", status.st_dev, status.st_ino};

    const std::string card = root.path + "/card/";
    EXPECT_TRUE(namesGatheredStationFile(card, "202403A.CSV", gathered));
    EXPECT_TRUE(namesGatheredStationFile(card, "202403a.csv", gathered));
    // The folder is spelled differently here, so comparing path text would miss the match; the
    // folder's device and inode reveal it.
    EXPECT_TRUE(namesGatheredStationFile(root.path + "/out/../card/", "202403a.Csv", gathered));
    EXPECT_FALSE(namesGatheredStationFile(card, "202403B.CSV", gathered));
    // The same name in a different folder is allowed, as nothing stands at that path yet.
    EXPECT_FALSE(namesGatheredStationFile(root.path + "/out/", "202403a.csv", gathered));
    // A link to it in another folder is the same file.
    ASSERT_EQ(::symlink("../card/202403A.CSV", (root.path + "/out/m.csv").c_str()), 0);
    // Neither the name nor the folder matches here, so the answer comes from following the link to
    // the station file's inode.
    EXPECT_TRUE(namesGatheredStationFile(root.path + "/out/", "m.csv", gathered));
}

}  // namespace
