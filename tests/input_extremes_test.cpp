// End-to-end tests of inputs at the edges of size and form: a line of 100 MB, a million
// lines, thousands of station files, names with bytes of 0x80 and above, paths past 255
// bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "testing/temp_folder.h"
#include "tests/e2e_support.h"

namespace {

bool hasLine(const RunResult& run, const std::string& line) {
    std::vector<std::string> lines = outputLines(run.output);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Writes a large file piece by piece. The test process stays small: a child inherits
// its parent's resident memory, which would count towards the child's peak.
struct ChunkedFile {
    int fd;
    std::string buffer;
    explicit ChunkedFile(const std::string& path)
        : fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
        if (fd < 0) throw std::runtime_error("cannot create " + path);
    }
    void append(std::string_view bytes) {
        buffer.append(bytes);
        if (buffer.size() >= 1 << 20) flush();
    }
    void flush() {
        if (::write(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) {
            throw std::runtime_error("cannot write");
        }
        buffer.clear();
    }
    ~ChunkedFile() {
        flush();
        ::close(fd);
    }
};

// A station file of a header and `lines` data lines with distinct times, CR LF ended.
void writeMainFileOfShortLines(const std::string& path, long lines) {
    ChunkedFile file(path);
    file.append("Time,T\r\n");
    char line[32];
    for (long i = 0; i < lines; ++i) {
        file.append(std::string_view(line, static_cast<size_t>(std::snprintf(
                                               line, sizeof line, "%07ld,%ld\r\n", i, i % 10))));
    }
}

TEST(InputExtremes, AMillionShortLinesKeepMemoryFlat) {
    // The same run on a thousand lines gives the memory that the run needs anyway; a
    // thousand times as many lines may add only a little.
    RunResult runs[2];
    const long lineCounts[2] = {1000, 1000000};
    for (int i = 0; i < 2; ++i) {
        TempFolder dir;
        makeDirectories(dir.path + "/in");
        writeMainFileOfShortLines(dir.path + "/in/202105A.CSV", lineCounts[i]);
        runs[i] = runProgram({"in", "out/m.csv"}, dir.path);
        ASSERT_EQ(runs[i].exitCode, 0) << runs[i].output;
        EXPECT_TRUE(hasLine(
            runs[i], groupReportLine(lineCounts[i] + 1, lineCounts[i], 0, 1, "out/default.csv")));
        expectRunInvariants(dir.path + "/out", runs[i]);
    }
    // The million-line station file alone is 10 MB, its merged file over 200 MB.
    EXPECT_LT(runs[1].peakMemoryKb, runs[0].peakMemoryKb + 8 * 1024)
        << runs[0].peakMemoryKb << " kB for a thousand lines";
}

TEST(InputExtremes, AStationFileOfOneLineOf100MegabytesIsCarriedWhole) {
    TempFolder dir;
    makeDirectories(dir.path + "/in");
    const size_t size = 100 * 1024 * 1024;
    {
        ChunkedFile file(dir.path + "/in/202105A.CSV");
        file.append("Time,");
        const std::string block(1 << 20, 'x');
        for (size_t written = 5; written < size; written += block.size()) {
            file.append(std::string_view(block).substr(0, size - written));
        }
    }

    RunResult run = runProgram({"in", "out/m.csv"}, dir.path);

    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Copies of the line are few: the reader's buffer, the header and its field table.
    // (AddressSanitizer keeps freed memory aside for a while: no bound there.)
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(run.peakMemoryKb, 8 * static_cast<long>(size / 1024));
#endif
    EXPECT_TRUE(hasLine(run, groupReportLine(1, 0, 0, 1, "out/default.csv")));
    expectRunInvariants(dir.path + "/out", run);
    const std::string defaultCsv = readFile(dir.path + "/out/default.csv");
    EXPECT_EQ(defaultCsv.size(), size + 1);
    EXPECT_EQ(defaultCsv.find_first_not_of('x', 5), size);
    // The merged header is the line followed by the channel and special labels.
    const std::string merged = readFile(dir.path + "/out/m.csv");
    EXPECT_EQ(merged.compare(0, size, defaultCsv, 0, size), 0);
    EXPECT_EQ(merged.substr(size, 5), ",CH1 ");
}

TEST(InputExtremes, ThousandsOfStationFilesAreReadInNameOrder) {
    // More files than a process may hold open at once: each must be closed after use.
    TempFolder dir;
    makeDirectories(dir.path + "/in");
    const int mainFiles = 3000;
    const int channelFiles = 1500;
    for (int i = mainFiles - 1; i >= 0; --i) {
        char name[32];
        std::snprintf(name, sizeof name, "/in/2%06d.CSV", i);
        writeFile(dir.path + name, "Time,T\r\n" + std::to_string(100000 + i) + ",1\r\n");
    }
    for (int i = 0; i < channelFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/in/2%03dCH1%c.CSV", i % 1000, 'A' + i / 1000);
        writeFile(dir.path + name,
                  "Time,T,D,H,U\r\n" + std::to_string(100000 + i) + ",1,2,3,4\r\n");
    }

    RunResult run = runProgram({"in", "out/m.csv"}, dir.path);

    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(
        hasLine(run, groupReportLine(2 * mainFiles, mainFiles, 0, mainFiles, "out/default.csv")));
    EXPECT_TRUE(hasLine(
        run, groupReportLine(2 * channelFiles, channelFiles, 0, channelFiles, "out/extraCH1.csv")));
    expectRunInvariants(dir.path + "/out", run);
    std::string expected = "Time,T\n";
    for (int i = 0; i < mainFiles; ++i) expected += std::to_string(100000 + i) + ",1\n";
    EXPECT_EQ(readFile(dir.path + "/out/default.csv"), expected);
}

TEST(InputExtremes, NamesWithBytesOf0x80AndAboveAreKeptAsBytes) {
    TempFolder dir;
    const std::string indir = "in\xC3\xA4\xFF/";
    const std::string outdir = "out\x80\xFE/";
    makeDirectories(dir.path + "/" + indir);
    // In name order: 0x80 before 0xFF, and both before "0\xC3", as "5" is the smaller byte.
    writeFile(dir.path + "/" + indir + "202105\xFF.CSV", "Time,T\r\nb,2\r\nb,2\r\n");
    writeFile(dir.path + "/" + indir + "202105\x80.CSV", "Time,T\r\na,1\r\n");
    writeFile(dir.path + "/" + indir + "20210\xC3\xA4.CSV", "Time,T\r\nc,3\r\n");

    RunResult run = runProgram({indir, outdir + "m\xE9.csv", "-debug"}, dir.path);

    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(hasLine(run, "gathering all files in " + indir + " and merge them to " + outdir));
    EXPECT_TRUE(hasLine(run, "202105\xFF.CSV line 3 has same time as predecessor: b, ignored"));
    EXPECT_TRUE(hasLine(run, groupReportLine(7, 3, 1, 3, outdir + "default.csv")));
    EXPECT_TRUE(
        hasLine(run, "Wrote 4 lines with 73 fields to " + outdir + "m\xE9.csv with 0 errors."));
    expectRunInvariants(dir.path + "/" + outdir, run);
    EXPECT_EQ(readFile(dir.path + "/" + outdir + "default.csv"), "Time,T\na,1\nb,2\nc,3\n");
}

TEST(InputExtremes, PathsLongerThan255BytesAreUsedWhole) {
    // Folders of nearly 255 bytes each make every station, group and output path longer;
    // folders of 400 bytes make the arguments longer too. A path cut to 255 bytes would
    // name a folder without station files, and the run would merge the default.csv left
    // in the output folder by an earlier run.
    for (const size_t length : {250, 400}) {
        SCOPED_TRACE(length);
        TempFolder dir;
        std::string indir = makeLongDirectory(dir.path, length - 100);
        std::string outdir = makeLongDirectory(dir.path, length - 100);
        indir += std::string(length - indir.size(), 'i') + "/";
        outdir += std::string(length - outdir.size(), 'o') + "/";
        makeDirectories(indir);
        makeDirectories(outdir);
        writeFile(indir + "202105A.CSV", "Time,T\r\n2021/05/01 00:00,1\r\n");
        writeFile(indir + "2105CH1A.CSV", "Time,T,D,H,U\r\n2021/05/01 00:00,1,2,3,4\r\n");
        writeFile(outdir + "default.csv", "Time,T\nfrom an earlier run,0\n");
        const std::map<std::string, std::string> stationFiles = folderFiles(indir);

        RunResult run = runProgram({indir, outdir, "-wswin"}, dir.path);

        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(
            hasLine(run, "gathering all files in " + indir + " and merge them to " + outdir));
        EXPECT_TRUE(hasLine(run, groupReportLine(2, 1, 0, 1, outdir + "extraCH1.csv")));
        expectRunInvariants(outdir, run);
        EXPECT_EQ(readFile(outdir + "default.csv"), "Time,T\n2021/05/01 00:00,1\n");
        EXPECT_EQ(folderFiles(indir), stationFiles);
    }
}

}  // namespace
