// End-to-end tests of the merged and WSWin files as wholes: a run that fails, is refused
// or is killed leaves the earlier files as they were, and no run takes another's names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_random.h"
#include "tests/e2e_support.h"

namespace {

using Files = std::map<std::string, std::string>;

const std::string kMainFile =
    "Time,T,P(inHg)\r\n2021/05/01 00:00,1,29.9\r\n2021/05/01 00:05,2,--\r\n";
const std::string kChannelFile = "Time,T,D,H,U\r\n2021/05/01 00:00,1,2,3,4\r\n";

// A card in dir/in and what the runs leave in dir/out.
struct Card {
    TempFolder dir;
    Card() {
        makeDirectories(path("in"));
        makeDirectories(path("out"));
        writeFile(path("in/202105A.CSV"), kMainFile);
        writeFile(path("in/2105CH1A.CSV"), kChannelFile);
    }
    std::string path(const std::string& name) const { return dir.path + "/" + name; }
    RunResult run(std::vector<std::string> arguments) const {
        return runProgram(arguments, dir.path);
    }
};

// Station files of every kind for that many days in dir/card (half a year: 30 MB): a run
// takes long enough that the test meets it in its merge.
void makeLargeCard(const std::string& dir, int days) {
    RunResult made =
        runExecutable(STRATALOOM_MAKE_SDCARD,
                      {dir + "/card", "--days", std::to_string(days), "--channels", "8"}, dir);
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

TEST(WholeOutputs, AFailedOrRefusedRunLeavesTheEarlierMergedAndWswinFiles) {
    struct Case {
        std::string what;
        long fileSizeLimit;  // -1: none
        std::string lastLine;
        int exitCode;
    };
    const Case cases[] = {
        // The WSWin name is refused after the merged name passed: the merged file of the
        // earlier run stays all the same.
        {"a WSWin name that is a link to a station file", -1,
         "Cannot write file out/WSWin-m.csv!\a", 5},
        // The group files fit, the merged file does not: the write fails as on a full disk.
        {"a full disk", 600, "I/O error: cannot write file out/m.csv.part: File too large", 217},
        // /proc/self/mem opens for reading, but its first bytes cannot be read.
        {"a station file that cannot be read", -1, "in/202106A.CSV", 217},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        ASSERT_EQ(card.run({"in", "out/m.csv", "-wswin"}).exitCode, 0);
        // A run with other readings would change both files.
        writeFile(card.path("in/2105CH1B.CSV"), "Time,T,D,H,U\r\n2021/05/01 00:05,5,6,7,8\r\n");
        if (c.what == "a WSWin name that is a link to a station file") {
            ::unlink(card.path("out/WSWin-m.csv").c_str());
            ASSERT_EQ(::symlink("../in/2105CH1B.CSV", card.path("out/WSWin-m.csv").c_str()), 0);
        }
        const Files stationFiles = folderFiles(card.path("in"));
        if (c.what == "a station file that cannot be read") {
            ASSERT_EQ(::symlink("/proc/self/mem", card.path("in/202106A.CSV").c_str()), 0);
        }
        // The group files are the gathering's to replace before the merge begins.
        const Files before = folderFiles(card.path("out"));
        const Files earlier = {{"m.csv", before.at("m.csv")},
                               {"WSWin-m.csv", before.at("WSWin-m.csv")}};

        StartedRun started =
            startProgram({"in", "out/m.csv", "-wswin"}, card.dir.path, c.fileSizeLimit);
        RunResult run = finishProgram(started);

        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::vector<std::string> lines = outputLines(run.output);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.lastLine), std::string::npos) << lines.back();
        const Files after = folderFiles(card.path("out"));
        for (const auto& [name, bytes] : earlier) EXPECT_EQ(after.at(name), bytes) << name;
        ::unlink(card.path("in/202106A.CSV").c_str());
        EXPECT_EQ(folderFiles(card.path("in")), stationFiles);
        EXPECT_EQ(partNames(card.path("out")), std::vector<std::string>{});
    }
}

TEST(WholeOutputs, AnInterruptedRunRemovesItsPartFiles) {
    // Ctrl-C, a hang-up or a plain kill during the merge: the earlier files stay, and the
    // ".part" files being written go with the run.
    TempFolder dir;
    makeLargeCard(dir.path, 120);
    const Files stationFiles = folderFiles(dir.path + "/card");
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        makeDirectories(dir.path + "/out");
        writeFile(dir.path + "/out/m.csv", "earlier merged file\n");
        writeFile(dir.path + "/out/WSWin-m.csv", "earlier WSWin file\n");
        const Files earlier = folderFiles(dir.path + "/out");

        StartedRun started = startProgram({"card", "out/m.csv", "-wswin"}, dir.path);
        EXPECT_TRUE(waitForLine(started, "merging all files")) << started.output;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pathExists(dir.path + "/out/WSWin-m.csv.part") &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        ::kill(started.pid, signal);
        EXPECT_EQ(finishProgram(started).exitCode, -1) << "the run ended before the signal";

        EXPECT_EQ(partNames(dir.path + "/out"), std::vector<std::string>{});
        const Files after = folderFiles(dir.path + "/out");
        EXPECT_EQ(after.at("m.csv"), earlier.at("m.csv"));
        EXPECT_EQ(after.at("WSWin-m.csv"), earlier.at("WSWin-m.csv"));
        std::filesystem::remove_all(dir.path + "/out");
    }
    EXPECT_EQ(folderFiles(dir.path + "/card"), stationFiles);
}

TEST(WholeOutputs, ALinkOrFifoAtAnOutputNameIsReplacedNeverOpened) {
    // A FIFO would hold a run that opened it; a link to a file outside the output folder
    // would have that file overwritten.
    Card card;
    writeFile(card.path("elsewhere.txt"), "not the run's\n");
    ASSERT_EQ(::mkfifo(card.path("out/m.csv").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("../elsewhere.txt", card.path("out/WSWin-m.csv").c_str()), 0);
    const Files stationFiles = folderFiles(card.path("in"));

    RunResult run = card.run({"in", "out/m.csv", "-wswin"});

    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectRunInvariants(card.path("out"), run);
    EXPECT_EQ(readFile(card.path("elsewhere.txt")), "not the run's\n");
    for (const char* name : {"out/m.csv", "out/WSWin-m.csv"}) {
        struct stat status;
        ASSERT_EQ(::lstat(card.path(name).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
    }
    EXPECT_EQ(folderFiles(card.path("in")), stationFiles);
}

// The merged file's name in a run's summary line, without its folder.
std::string mergedNameOf(const RunResult& run) {
    const std::string path = mergedPathOf(run);
    return path.substr(path.rfind('/') + 1);
}

TEST(WholeOutputs, RunsInTheSameSecondKeepEachOthersStampedFiles) {
    Card card;
    // Files of the stamped names of the next seconds, as runs of other cards left them:
    // a WSWin file alone is enough to move the stamp on.
    const std::time_t now = std::time(nullptr);
    std::set<std::string> takenStamps;
    for (std::time_t t = now; t < now + 3; ++t) {
        takenStamps.insert(stampOf(t));
        writeFile(card.path("out/" + stampOf(t) + "-WSWinImport.csv"), "another card\n");
    }
    const Files stationFiles = folderFiles(card.path("in"));
    Files kept = folderFiles(card.path("out"));

    // Back to back: each run takes a few milliseconds, far less than a second.
    std::set<std::string> mergedNames;
    for (int i = 0; i < 3; ++i) {
        RunResult run = card.run({"in", "out/", "-wswin"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        expectRunInvariants(card.path("out"), run);
        const std::string merged = mergedNameOf(run);
        ASSERT_EQ(merged.size(), 12 + std::string("-Strataloom.csv").size()) << run.output;
        EXPECT_EQ(takenStamps.count(merged.substr(0, 12)), 0u) << merged;
        mergedNames.insert(merged);
        // No run changed what the runs before it left.
        const Files now = folderFiles(card.path("out"));
        for (const auto& [name, bytes] : kept) {
            EXPECT_TRUE(now.count(name) == 1 && now.at(name) == bytes) << name;
        }
        kept = now;
    }
    EXPECT_EQ(mergedNames.size(), 3u);
    // The group files, three merged files, three WSWin files and the three of other cards.
    EXPECT_EQ(kept.size(), 2u + 3u + 3u + 3u);
    EXPECT_EQ(partNames(card.path("out")), std::vector<std::string>{});
    EXPECT_EQ(folderFiles(card.path("in")), stationFiles);
}

TEST(WholeOutputs, LeftoverPartFilesAreRemovedAtTheStart) {
    // What killed runs left: ".part" files of groups that have no station file this time,
    // as a file, a link and a FIFO, and of stamped outputs. A folder of such a name, and
    // a ".part" file of another name, are not a run's and stay.
    Card card;
    writeFile(card.path("out/extraCH5.csv.part"), "Time,half a\n");
    ASSERT_EQ(::symlink("../in/202105A.CSV", card.path("out/special.csv.part").c_str()), 0);
    ASSERT_EQ(::mkfifo(card.path("out/special1.csv.part").c_str(), 0666), 0);
    makeDirectories(card.path("out/extraCH7.csv.part"));
    writeFile(card.path("out/240101000000-Strataloom.csv.part"), "Time,half a\n");
    ASSERT_EQ(::symlink("nowhere", card.path("out/240101000000-WSWinImport.csv.part").c_str()), 0);
    writeFile(card.path("out/notes.part"), "the user's\n");
    const Files stationFiles = folderFiles(card.path("in"));

    RunResult run = card.run({"in", "out", "-wswin"});

    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectRunInvariants(card.path("out"), run);
    EXPECT_EQ(partNames(card.path("out")),
              (std::vector<std::string>{"extraCH7.csv.part", "notes.part"}));
    EXPECT_EQ(readFile(card.path("out/notes.part")), "the user's\n");
    EXPECT_EQ(folderFiles(card.path("in")), stationFiles);
}

// A file's size and a hash of its bytes: enough to tell the complete files of two runs
// from each other and from any shorter file, without holding them all in memory.
struct Fingerprint {
    size_t size = 0;
    uint64_t hash = 0;
    bool operator==(const Fingerprint&) const = default;
};

// Reads the file in blocks and hashes it eight bytes at a time (FNV-1a over words).
Fingerprint fingerprintOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    Fingerprint print{0, 14695981039346656037u};
    std::vector<char> block(1 << 20);
    ssize_t n;
    while ((n = ::read(fd, block.data(), block.size())) > 0) {
        // A short read ends a block anywhere: the bytes up to the next word go alone.
        for (ssize_t i = 0; i < n;) {
            uint64_t word = 0;
            const size_t take = std::min<size_t>(8, static_cast<size_t>(n - i));
            std::memcpy(&word, block.data() + i, take);
            print.hash = (print.hash ^ word ^ take) * 1099511628211u;
            i += static_cast<ssize_t>(take);
        }
        print.size += static_cast<size_t>(n);
    }
    ::close(fd);
    if (n < 0) throw std::runtime_error("cannot read " + path);
    return print;
}

std::map<std::string, Fingerprint> folderFingerprints(const std::string& folder) {
    std::map<std::string, Fingerprint> prints;
    for (const std::string& name : listFolder(folder)) {
        prints[name] = fingerprintOf(folder + "/" + name);
    }
    return prints;
}

// The fingerprint of a name without a file.
constexpr Fingerprint kMissing = {SIZE_MAX, 0};

bool isPartName(const std::string& name) {
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
}

TEST(WholeOutputs, AKilledRunLeavesTheEarlierOrTheNewCompleteFiles) {
    // Runs of two kinds into one folder, stopped at random moments: after each stop every
    // output is whole, as the run before left it or as the stopped run would have. Half of
    // the stops are SIGKILL, which leaves ".part" files that the next run removes; the
    // other half SIGINT, on which the run removes its own.
    TempFolder dir;
    makeLargeCard(dir.path, 365);
    const Files stationFiles = folderFiles(dir.path + "/card");
    const std::vector<std::string> kinds[2] = {{"-wswin"}, {"-wswin", "-csv", "-empty"}};
    std::map<std::string, Fingerprint> complete[2];
    long shortestRunMs = 0;
    for (int kind = 0; kind < 2; ++kind) {
        const std::string folder = "ref" + std::to_string(kind);
        std::vector<std::string> arguments = {"card", folder + "/m.csv"};
        arguments.insert(arguments.end(), kinds[kind].begin(), kinds[kind].end());
        const auto start = std::chrono::steady_clock::now();
        RunResult run = runProgram(arguments, dir.path);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
        shortestRunMs = kind == 0 ? ms : std::min(shortestRunMs, ms);
        complete[kind] = folderFingerprints(dir.path + "/" + folder);
        std::filesystem::remove_all(dir.path + "/" + folder);
    }
    ASSERT_FALSE(complete[0].at("m.csv") == complete[1].at("m.csv"));
    ASSERT_FALSE(complete[0].at("WSWin-m.csv") == complete[1].at("WSWin-m.csv"));

    std::vector<std::string> first = {"card", "out/m.csv"};
    first.insert(first.end(), kinds[0].begin(), kinds[0].end());
    ASSERT_EQ(runProgram(first, dir.path).exitCode, 0);
    std::map<std::string, Fingerprint> current = complete[0];
    TestRandom random{20};
    int stopped = 0;
    for (int round = 0; round < 50; ++round) {
        const int kind = static_cast<int>(random.next() % 2);
        const long delayMs = static_cast<long>(random.next() % (shortestRunMs + 1));
        const int signal = round % 2 == 0 ? SIGKILL : SIGINT;
        SCOPED_TRACE("round " + std::to_string(round) + ", kind " + std::to_string(kind) +
                     ", after " + std::to_string(delayMs) + " ms");
        std::vector<std::string> arguments = {"card", "out/m.csv"};
        arguments.insert(arguments.end(), kinds[kind].begin(), kinds[kind].end());
        std::set<std::string> partsBefore;
        for (const std::string& name : listFolder(dir.path + "/out")) {
            if (isPartName(name)) partsBefore.insert(name);
        }

        StartedRun started = startProgram(arguments, dir.path);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(started.pid, signal);
        const RunResult run = finishProgram(started);
        ASSERT_TRUE(run.exitCode == -1 || run.exitCode == 0) << run.output;
        stopped += run.exitCode == -1;

        const std::map<std::string, Fingerprint> now = folderFingerprints(dir.path + "/out");
        const bool killed = signal == SIGKILL && run.exitCode == -1;
        for (const auto& [name, print] : complete[kind]) {
            const Fingerprint found = now.count(name) == 1 ? now.at(name) : kMissing;
            // Only a kill -9 between the renames that put the merged and WSWin files in
            // place leaves a name without a file: its earlier file waits aside, and the
            // next run removes it.
            const bool betweenRenames =
                found == kMissing && killed && now.count("." + name + ".aside") == 1;
            ASSERT_TRUE(found == current.at(name) || found == print || betweenRenames)
                << name << ": " << found.size << " bytes, neither " << current.at(name).size
                << " nor " << print.size;
            current[name] = found;
        }
        for (const auto& [name, print] : now) {
            EXPECT_TRUE(complete[kind].count(name) == 1 || isPartName(name) ||
                        (killed && name.ends_with(".aside")))
                << name;
            const bool leftByThisRun = isPartName(name) && partsBefore.count(name) == 0;
            EXPECT_FALSE(leftByThisRun && signal == SIGINT && run.exitCode == -1) << name;
        }
    }
    // The moments fall within the run as it took at its shortest; a busy machine may still
    // let many runs end before their moment, yet a good share of them is stopped.
    EXPECT_GE(stopped, 15);

    ASSERT_EQ(runProgram(first, dir.path).exitCode, 0);
    EXPECT_EQ(folderFingerprints(dir.path + "/out"), complete[0]);
    EXPECT_EQ(folderFiles(dir.path + "/card"), stationFiles);
}

}  // namespace

namespace {

// Every file a run writes, and every folder it makes, has the permissions of the
// file-creation mask: read and write for everyone less the mask, and all permissions less
// the mask for a folder.
TEST(WholeOutputs, FilesAndFoldersTakeTheFileCreationMask) {
    for (const auto& [mask, fileMode] :
         {std::pair<mode_t, mode_t>{022, 0644}, {002, 0664}, {0, 0666}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        Card card;
        const mode_t previousMask = ::umask(mask);  // the run started below inherits it
        const RunResult run = card.run({"in", "out/new/m.csv", "-wswin", "-weewx"});
        ::umask(previousMask);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        struct stat status;
        ASSERT_EQ(::stat(card.path("out/new").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0777 & ~mask);
        const std::vector<std::string> written = listFolder(card.path("out/new"));
        EXPECT_EQ(written, (std::vector<std::string>{"WSWin-m.csv", "default.csv", "extraCH1.csv",
                                                     "m-weewx.conf", "m-weewx.csv", "m.csv"}));
        for (const std::string& name : written) {
            ASSERT_EQ(::stat(card.path("out/new/" + name).c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, fileMode) << name;
        }
    }
}

// A WSWin path that is a link to the merged file is replaced by the WSWin file when it is
// put in place; the merged file comes out whole, never overwritten by WSWin rows.
TEST(WholeOutputs, AWswinPathLinkedToTheMergedFileIsReplaced) {
    Card card;
    ASSERT_EQ(card.run({"in", "out/m.csv"}).exitCode, 0);
    const std::string expected = readFile(card.path("out/m.csv"));
    ASSERT_EQ(::symlink("m.csv", card.path("out/WSWin-m.csv").c_str()), 0);
    const RunResult run = card.run({"in", "out/m.csv", "-wswin"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readFile(card.path("out/m.csv")), expected);
    struct stat status;
    ASSERT_EQ(::lstat(card.path("out/WSWin-m.csv").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(readFile(card.path("out/WSWin-m.csv")).substr(0, 3), ";;1");
    EXPECT_EQ(countLines(readFile(card.path("out/WSWin-m.csv"))), countLines(expected));
}

}  // namespace
