// Tests of input file discovery: name patterns, name order and directory listing.
#include "gather/file_discovery.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "io/run_failure.h"
#include "testing/temp_folder.h"

namespace {

using Names = std::vector<std::string>;

// No name case is passed, so the default exact comparison runs. Lengths are compared before any
// byte: "202105.CSV" has 10 bytes against the pattern's 11 and fails there, so a "?" can never
// stand for nothing.
TEST(NamePatternTest, QuestionMarkIsOneByteAndTheLengthMustMatch) {
    struct Case {
        std::string_view name, pattern;
        bool matches;
    };
    // A hex escape swallows every hex digit after it, so each one here is followed by another
    // escape or by a character such as "." or "-". A letter from A to F right behind it would
    // change the byte.
    const Case cases[] = {
        {"202105A.CSV", "2??????.CSV", true},
        {"202105A.csv", "2??????.CSV", false},   // case counts
        {"2021050A.CSV", "2??????.CSV", false},  // 12 bytes against 11
        {"202105.CSV", "2??????.CSV", false},
        {"302105A.CSV", "2??????.CSV", false},
        {"202105\xC3\xA4.CSV", "2??????.CSV", false},  // a two-byte letter takes two places
        {"20210\xC3\xA4.CSV", "2??????.CSV", true},
        {"2. \x80\xFF-?.CSV", "2??????.CSV", true},  // any byte value
        {"2105CH1A.CSV", "2???CH1?.CSV", true},
        {"2105CH2A.CSV", "2???CH1?.CSV", false},
        {"202105Sensor-A.CSV", "2?????Sensor-?.CSV", true},
        {"202105Sensor1-A.CSV", "2?????Sensor-?.CSV", false},
        {"202105Sensor1-A.CSV", "2?????Sensor1-?.CSV", true},
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesNamePattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
    }
}

// Newer firmware writes ".csv" where the first consoles wrote ".CSV"; gateways spell
// "Allsensors" and "AllSensors".
TEST(NamePatternTest, LetterCaseAsEachGroupTakesIt) {
    struct Case {
        std::string_view name, pattern;
        NameCase nameCase;
        bool matches;
    };
    // With extensionEitherCase the name is first compared exactly, then once more with ".csv" at
    // its end and the bytes before it still exact. "202105A.Csv" fits neither spelling, and
    // "2022ch1A.csv" fails at "c" against "C". anyCase folds letters on both sides, but "-" still
    // differs from "_".
    const Case cases[] = {
        {"202105A.csv", "2??????.CSV", NameCase::extensionEitherCase, true},
        {"202105A.CSV", "2??????.CSV", NameCase::extensionEitherCase, true},
        {"202105A.Csv", "2??????.CSV", NameCase::extensionEitherCase, false},
        {"2022CH1A.csv", "2???CH1?.CSV", NameCase::extensionEitherCase, true},
        {"2022ch1A.csv", "2???CH1?.CSV", NameCase::extensionEitherCase, false},
        {"202105sensor-A.csv", "2?????Sensor-?.CSV", NameCase::extensionEitherCase, false},
        {"202105Sensor-A.csv", "2?????Sensor-?.CSV", NameCase::extensionEitherCase, true},
        {"2021050A.csv", "2??????.CSV", NameCase::extensionEitherCase, false},
        {"202409Allsensors_A.csv", "2?????Allsensors_?.CSV", NameCase::anyCase, true},
        {"202409AllSensors_B.csv", "2?????Allsensors_?.CSV", NameCase::anyCase, true},
        {"202409ALLSENSORS_a.CSV", "2?????Allsensors_?.CSV", NameCase::anyCase, true},
        {"202409Allsensors-A.csv", "2?????Allsensors_?.CSV", NameCase::anyCase, false},
        {"202409A.csv", "2?????Allsensors_?.CSV", NameCase::anyCase, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesNamePattern(c.name, c.pattern, c.nameCase), c.matches)
            << c.name << " " << c.pattern;
    }
}

TEST(NameOrderTest, LowerCaseTableThenShorterFirst) {
    // There is no value for "after": each pair is written with its earlier name first, and the
    // loop tests the reverse direction itself.
    enum Order { kBefore, kEqual };
    struct Case {
        std::string_view first, second;
        Order order;
    };
    // Several pairs would turn round under plain bytes: "Z" is 0x5A and "[" is 0x5B, but "Z" maps
    // to 0x7A and so comes second. In the same way "A" (0x41) maps to 0x61 and moves behind "_"
    // (0x5F).
    const Case cases[] = {
        {"202105A.CSV", "202105B.CSV", kBefore},
        {"202105B.CSV", "202106A.CSV", kBefore},
        {"2021_5A.CSV", "2021A5A.CSV", kBefore},  // "_" is below the mapped "a"
        {"[", "Z", kBefore},                      // and "[" below "z"
        {"202106A.CSV", "202106a.CSV", kEqual},
        {"ab", "abc", kBefore},
        {"", "a", kBefore},
        {"\xC4", "\xE4", kEqual},  // Latin-1 capitals map 0x20 higher
        {"\xC0", "\xE0", kEqual},
        {"\xDE", "\xFE", kEqual},
        {"\xD7", "\xF7", kBefore},  // 0xD7 and 0xDF are no capitals
        {"\xDF", "\xFF", kBefore},
        {"\xBF", "\xC0", kBefore},
        {"\xE0", "\xD8", kBefore},  // 0xD8 maps to 0xF8
        {"z", "\x80", kBefore},     // bytes compare unsigned
    };
    for (const Case& c : cases) {
        EXPECT_EQ(comesBeforeInNameOrder(c.first, c.second), c.order == kBefore)
            << c.first << " " << c.second;
        // Holds for both kinds of pair: equal names come first in neither direction. std::sort
        // needs such a strict order, and the listing's tie-break recognises equal names by it.
        EXPECT_FALSE(comesBeforeInNameOrder(c.second, c.first)) << c.first << " " << c.second;
    }
}

TEST(NameOrderTest, TableMapsExactlyTheCapitals) {
    for (int byte = 0; byte < 256; ++byte) {
        bool capital =
            (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
        // The highest capital, 0xDE, maps to 0xFE, so adding 0x20 never leaves the range of a
        // byte.
        EXPECT_EQ(nameOrderByte(static_cast<unsigned char>(byte)), capital ? byte + 0x20 : byte)
            << byte;
    }
}

// The closing slash stays in the result because the listing appends bare names to it, and takes
// the name pattern from the first byte after it.
TEST(DirectoryPartTest, UpToTheLastSlash) {
    EXPECT_EQ(directoryPartOf("/mnt/sdcard/2??????.CSV"), "/mnt/sdcard/");
    EXPECT_EQ(directoryPartOf("2??????.CSV"), "");
    EXPECT_EQ(directoryPartOf("/2??????.CSV"), "/");
    EXPECT_EQ(directoryPartOf("in\\put/2??????.CSV"), "in\\put/");
    EXPECT_EQ(directoryPartOf("C:\\sd\\2??????.CSV"), "");  // "\" is no separator
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure
// therefore ends only this helper, not the test that called it.
void makeSocket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the terminating zero copied below needs a place in sun_path too.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding creates the directory entry, which stays after the descriptor is closed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(ListMatchingFilesTest, ListsRegularFilesAndLinksToThemInNameOrder) {
    TempFolder folder;
    const std::string dir = folder.path + "/";
    for (const char* name : {"202106A.CSV", "2021A5A.CSV", "202105B.CSV", "2021_5A.CSV",
                             "202105A.CSV", "202105A.csv", "2021050A.CSV", "target.txt"}) {
        writeFile(dir + name, "Time\n");
    }
    writeFile(dir + "202114A.CSV", "Time\n");
    // Reading a file's status needs no read permission on the file itself. An unreadable station
    // file thus stays in the list, and group concatenation ends with an error on it instead of
    // passing over it.
    ASSERT_EQ(::chmod((dir + "202114A.CSV").c_str(), 0), 0);  // listed all the same
    ASSERT_EQ(::mkdir((dir + "202107A.CSV").c_str(), 0777), 0);
    // A relative link target is resolved from the folder that holds the link, so the working
    // directory does not matter.
    ASSERT_EQ(::symlink("target.txt", (dir + "202108A.CSV").c_str()), 0);
    ASSERT_EQ(::symlink("missing.txt", (dir + "202109A.CSV").c_str()), 0);
    ASSERT_EQ(::symlink("202107A.CSV", (dir + "202110A.CSV").c_str()), 0);
    // This name and those of the folder, links and socket around it all fit the pattern, so only
    // the file status can keep an entry out. Links are followed: 202108A.CSV leads to a regular
    // file and is listed, while 202112A.CSV leads to the pipe and is not.
    ASSERT_EQ(::mkfifo((dir + "202111A.CSV").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("202111A.CSV", (dir + "202112A.CSV").c_str()), 0);
    makeSocket(dir + "202113A.CSV");

    // At the fifth byte "0" and "1" come before "_" (0x5F), which comes before "A" mapped to 0x61.
    // Hence 202114A.CSV stands ahead of 2021_5A.CSV, and 2021A5A.CSV is last.
    EXPECT_EQ(listMatchingFiles(dir + "2??????.CSV"),
              (Names{"202105A.CSV", "202105B.CSV", "202106A.CSV", "202108A.CSV", "202114A.CSV",
                     "2021_5A.CSV", "2021A5A.CSV"}));
    // Only "?" is a wildcard: other bytes match themselves.
    EXPECT_EQ(listMatchingFiles(dir + "202105?.csv"), Names{"202105A.csv"});
    // The pattern is six bytes long and "*" is an ordinary byte in it, so no name here fits.
    EXPECT_EQ(listMatchingFiles(dir + "2*.CSV"), Names{});
    // Both extensions in one name order.
    EXPECT_EQ(listMatchingFiles(dir + "2??????.CSV", NameCase::extensionEitherCase),
              (Names{"202105A.CSV", "202105A.csv", "202105B.CSV", "202106A.CSV", "202108A.CSV",
                     "202114A.CSV", "2021_5A.CSV", "2021A5A.CSV"}));
}

TEST(ListMatchingFilesTest, NamesEqualInNameOrderAreAllListedByTheirBytes) {
    // Linux keeps 202106A.CSV and 202106a.CSV as two files: neither may be left out.
    TempFolder folder;
    const std::string dir = folder.path + "/";
    for (const char* name : {"202106a.CSV", "202106A.CSV", "202105\xE4.CSV", "202105\xC4.CSV",
                             "202105A.CSV", "2021_5A.CSV"}) {
        writeFile(dir + name, "Time\n");
    }
    // Ties fall back to plain bytes, compared unsigned: 0xC4 before 0xE4, "A" before "a". Without
    // that step the result could follow the order in which the folder yields its entries.
    EXPECT_EQ(listMatchingFiles(dir + "2??????.CSV"),
              (Names{"202105A.CSV", "202105\xC4.CSV", "202105\xE4.CSV", "202106A.CSV",
                     "202106a.CSV", "2021_5A.CSV"}));
}

TEST(ListMatchingFilesTest, NamesAreKeptWholeWithAnyByte) {
    TempFolder folder;
    const std::string dir = folder.path + "/";
    for (const char* name : {"20\\105A.CSV", "20210\xC3\xA4.CSV", ".02105A.CSV"}) {
        writeFile(dir + name, "Time\n");
    }
    // A leading "." does not hide a name. It sorts first as 0x2E, and at the third byte "2" (0x32)
    // comes before the backslash (0x5C).
    EXPECT_EQ(listMatchingFiles(dir + "???????.CSV"),
              (Names{".02105A.CSV", "20210\xC3\xA4.CSV", "20\\105A.CSV"}));
}

TEST(ListMatchingFilesTest, AFolderThatDoesNotExistGivesAnEmptyList) {
    TempFolder folder;
    writeFile(folder.path + "/file", "");
    EXPECT_EQ(listMatchingFiles(folder.path + "/missing/2??????.CSV"), Names{});
    // A path through a regular file fails with ENOTDIR rather than ENOENT, and both count as
    // absent.
    EXPECT_EQ(listMatchingFiles(folder.path + "/file/2??????.CSV"), Names{});
}

TEST(ListMatchingFilesTest, AnyOtherErrorEndsTheRunInsteadOfShorteningTheList) {
    // A list shortened by an error would let the group file of an earlier run stand in for
    // the station files it lost.
    TempFolder folder;
    const std::string dir = folder.path + "/";
    writeFile(dir + "202105A.CSV", "Time\n");
    // Following a link to itself fails with ELOOP, which does not count as absent, unlike the
    // ENOENT of a link that leads nowhere.
    ASSERT_EQ(::symlink("202106A.CSV", (dir + "202106A.CSV").c_str()), 0);  // a loop
    // Longer than the 255 bytes Linux file systems commonly allow for one name, so opening the
    // folder fails with ENAMETOOLONG.
    const std::string longName(300, 'x');
    struct Case {
        std::string searchPattern;
        std::string message;
    };
    const Case cases[] = {
        {dir + longName + "/2??????.CSV", "Cannot open folder " + dir + longName + "/!\a"},
        {dir + "2??????.CSV", "Cannot open file " + dir + "202106A.CSV!\a"},
    };
    for (const Case& c : cases) {
        try {
            listMatchingFiles(c.searchPattern);
            // Reached only when nothing was thrown. Without it a listing that swallowed the error
            // would pass unnoticed.
            ADD_FAILURE() << "listed " << c.searchPattern;
        } catch (const RunFailure& failure) {
            EXPECT_EQ(failure.exitCode, 2);
            EXPECT_EQ(failure.message, c.message);
        }
    }
}

TEST(ListMatchingFilesTest, WithoutSlashListsTheWorkingDirectory) {
    TempFolder folder;
    writeFile(folder.path + "/202105A.CSV", "");
    // The working directory belongs to the whole process, so it is put back before the result is
    // checked and before later tests run.
    const std::string saved = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir(folder.path.c_str()), 0);
    Names names = listMatchingFiles("2??????.CSV");
    ASSERT_EQ(::chdir(saved.c_str()), 0);
    EXPECT_EQ(names, Names{"202105A.CSV"});
}

TEST(ListMatchingFilesTest, DirectoryPathsLongerThan255BytesAreUsedWhole) {
    TempFolder folder;
    // The limit of 255 bytes holds for a single name, not for a path, so a folder this deep can be
    // opened as long as its path is not cut.
    const std::string dir = makeLongDirectory(folder.path, 600);
    writeFile(dir + "202105A.CSV", "");
    EXPECT_EQ(listMatchingFiles(dir + "2??????.CSV"), Names{"202105A.CSV"});
}

}  // namespace
