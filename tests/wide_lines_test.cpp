// End-to-end tests of lines far wider than any station writes: a header of more fields than
// any real one is no station file's, and a line of millions of commas costs memory within
// three times its length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

bool hasLine(const RunResult& run, const std::string& line) {
    const std::vector<std::string> lines = outputLines(run.output);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(WideLines, AHeaderWiderThanAnyStationWritesLeavesItsFileOut) {
    TempFolder dir;
    const RunResult made = runExecutable(
        STRATALOOM_MAKE_SDCARD, {"card", "--days", "40", "--start", "2024-01-01"}, dir.path);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // January's header gains 10,000 columns (59 KB); its data lines stay as they were.
    const std::string january = dir.path + "/card/202401A.CSV";
    std::string bytes = readFile(january);
    std::string extra;
    for (int i = 0; i < 10000; ++i) extra += ",X" + std::to_string(i);
    bytes.insert(bytes.find("\r\n"), extra);
    writeFile(january, bytes);
    const std::map<std::string, std::string> stationFiles = folderFiles(dir.path + "/card");

    const RunResult run = runProgram({"card", "out/m.csv", "-wswin"}, dir.path);

    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectRunInvariants(dir.path + "/out", run);
    EXPECT_TRUE(hasLine(
        run, "202401A.CSV has a header of more than 1000 fields, as no station writes: left out"))
        << run.output;
    // Only February's 9 days of lines are merged, each as wide as February's header.
    const std::vector<std::vector<std::string>> merged =
        fieldsOfLines(dir.path + "/out/m.csv", ',');
    ASSERT_GT(merged.size(), 1u);
    EXPECT_EQ(merged.size(), 1u + 9 * 288);
    EXPECT_EQ(merged[1][0], "2024/02/01 00:00");
    for (const std::vector<std::string>& line : merged) {
        ASSERT_EQ(line.size(), merged[0].size());
    }
    EXPECT_LT(merged[0].size(), 200u);
    EXPECT_EQ(folderFiles(dir.path + "/card"), stationFiles);
}

TEST(WideLines, ADataLineOfCommasCostsLessThanThriceItsLength) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory aside for a while";
#endif
    if (programsRunUnderEmulator()) GTEST_SKIP() << "the emulator's own memory counts too";
    TempFolder dir;
    makeDirectories(dir.path + "/in");
    const long lineBytes = 100L << 20;
    {
        const int fd = ::open((dir.path + "/in/202105A.CSV").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const std::string start = "Time,T\r\n2021/05/01 00:00,1\r\n2021/05/01 00:05,";
        ASSERT_EQ(::write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
        const std::string commas(1 << 20, ',');
        for (long written = 0; written < lineBytes; written += commas.size()) {
            ASSERT_EQ(::write(fd, commas.data(), commas.size()),
                      static_cast<ssize_t>(commas.size()));
        }
        ASSERT_EQ(::write(fd, "\r\n", 2), 2);
        ::close(fd);
    }

    const RunResult run = runProgram({"in", "out/m.csv", "-wswin"}, dir.path);

    ASSERT_EQ(run.exitCode, 0) << run.output;
    expectRunInvariants(dir.path + "/out", run);
    EXPECT_LT(run.peakMemoryKb, 3 * lineBytes / 1024);
    // The line keeps the fields its header has: the time and one empty reading.
    const std::vector<std::vector<std::string>> lines =
        fieldsOfLines(dir.path + "/out/default.csv", ',');
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], (std::vector<std::string>{"2021/05/01 00:05", ""}));
}

TEST(WideLines, ReadingsPastThe299thFieldAreConvertedAndMappedLikeAnyOther) {
    // 380 columns added to the main header push the channel and sensor parts of the merged
    // header past its 299th field. The WSWin rows and the weewx map find them there: both are
    // the same as those of the card without the added columns.
    TempFolder dir;
    for (const char* folder : {"plain", "wide"}) {
        const RunResult made = runExecutable(STRATALOOM_MAKE_SDCARD,
                                             {folder, "--days", "2", "--channels", "3"}, dir.path);
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    std::string extra;
    for (int i = 1; i <= 380; ++i) extra += ",Added " + std::to_string(i);
    const std::string main = dir.path + "/wide/202401A.CSV";
    std::string bytes = readFile(main);
    bytes.insert(bytes.find("\r\n"), extra);
    writeFile(main, bytes);

    std::map<std::string, RunResult> runs;
    for (const char* folder : {"plain", "wide"}) {
        runs[folder] = runProgram(
            {folder, "out-" + std::string(folder) + "/m.csv", "-wswin", "-weewx"}, dir.path);
        ASSERT_EQ(runs[folder].exitCode, 0) << runs[folder].output;
        expectRunInvariants(dir.path + "/out-" + folder, runs[folder]);
    }
    const std::string wswin = readFile(dir.path + "/out-plain/WSWin-m.csv");
    EXPECT_EQ(wswin.find(";;;;;;;;;;"), std::string::npos);
    EXPECT_TRUE(readFile(dir.path + "/out-wide/WSWin-m.csv") == wswin);
    const std::vector<std::string> plain = outputLines(runs["plain"].output);
    const std::vector<std::string> wide = outputLines(runs["wide"].output);
    // The weewx line, before the coverage lines that may follow it.
    const auto weewxLine = [](const std::vector<std::string>& lines) {
        const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& text) {
            return text.starts_with("weewx import config ");
        });
        return line == lines.end() ? std::string() : *line;
    };
    ASSERT_FALSE(weewxLine(plain).empty()) << runs["plain"].output;
    const std::string mapped = weewxLine(plain).substr(weewxLine(plain).rfind(" created ("));
    EXPECT_TRUE(weewxLine(wide).ends_with(mapped)) << weewxLine(wide);
    // The summary's count of fields stops at 299, as it always has; the lines and errors are
    // the plain card's.
    const auto summary = [](const std::vector<std::string>& lines) {
        return *std::find_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.starts_with("Wrote "); });
    };
    std::string expected = summary(plain);
    const size_t fields = expected.find(" with ") + 6;
    expected.replace(fields, expected.find(' ', fields) - fields, "299");
    expected.replace(expected.find("out-plain"), 9, "out-wide");
    EXPECT_EQ(summary(wide), expected);
}

}  // namespace
