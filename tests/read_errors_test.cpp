// End-to-end tests of read errors injected into the system calls of a run by strace: an error
// that is not "it does not exist" ends the run, and is never taken for a missing file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e_support.h"

namespace {

// The calls by which a run lists the input folder, looks at, opens, reads and closes the
// station files and the group files of an earlier run.
// (A failed close of a file that was only read loses nothing.)
const char* const kReadCalls = "openat,getdents64,newfstatat,statx,fstat,read";

// strace runs the program and injects the errors. Where it is missing, or the machine does
// not allow tracing, the test skips itself with a line that says so; in CI (CI set) it fails
// instead, so that CI never skips it unseen.
std::string straceMissing() {
    if (programsRunUnderEmulator()) return "";  // told apart by the caller
    if (runExecutable("/usr/bin/strace", {"-f", "-o", "/dev/null", "/bin/true"}, ".").exitCode !=
        0) {
        return "strace cannot trace a program here (is /usr/bin/strace installed, and is "
               "ptrace allowed?)";
    }
    return "";
}

bool inCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

// An earlier run on a card of three channels and Sensor1 files left out/ behind; the card of
// this run has one channel and no Sensor1 file, so out/extraCH2.csv, out/extraCH3.csv and
// out/special1.csv are read as that earlier run left them.
struct CardAfterAnotherCard {
    TempFolder dir;
    std::map<std::string, std::string> stationFiles;
    std::string earlierMerged;
    std::vector<std::string> tracedPaths;  // relative to dir

    CardAfterAnotherCard() {
        for (const auto& [folder, channels, start] :
             {std::tuple{"old", "3", "2024-01-01"}, std::tuple{"card", "1", "2024-02-01"}}) {
            const RunResult made = runExecutable(
                STRATALOOM_MAKE_SDCARD,
                {folder, "--days", "1", "--channels", channels, "--start", start}, dir.path);
            EXPECT_EQ(made.exitCode, 0) << made.output;
        }
        const RunResult earlier = runProgram({"old", "out/m.csv", "-wswin"}, dir.path);
        EXPECT_EQ(earlier.exitCode, 0) << earlier.output;
        earlierMerged = readFile(dir.path + "/out/m.csv");
        for (const std::string& name : listFolder(dir.path + "/card")) {
            if (name.find("Sensor1") != std::string::npos) {
                std::remove((dir.path + "/card/" + name).c_str());
            } else {
                tracedPaths.push_back("card/" + name);
            }
        }
        tracedPaths.insert(tracedPaths.end(),
                           {"card/", "out/extraCH2.csv", "out/extraCH3.csv", "out/special1.csv"});
        stationFiles = folderFiles(dir.path + "/card");
    }

    // strace's arguments that trace the calls on the card and the earlier group files only,
    // then the run. A path is traced as the run writes it, and so is a file it names.
    std::vector<std::string> straceArguments(const std::string& calls,
                                             const std::string& inject) const {
        std::vector<std::string> arguments = {"-f",        "-qq", "-o",
                                              "trace.txt", "-e",  "trace=" + calls};
        if (!inject.empty()) arguments.insert(arguments.end(), {"-e", "inject=" + inject});
        for (const std::string& path : tracedPaths) arguments.insert(arguments.end(), {"-P", path});
        arguments.insert(arguments.end(), kStraceWithoutLeakCheck.begin(),
                         kStraceWithoutLeakCheck.end());
        arguments.insert(arguments.end(),
                         {"--", STRATALOOM_BINARY, "card", "out/m.csv", "-wswin", "-debug"});
        return arguments;
    }
};

// The names of the calls in a trace, each with how often it was made.
std::map<std::string, int> callsIn(const std::string& trace) {
    std::map<std::string, int> calls;
    for (const std::string& line : outputLines(trace)) {
        // Each line is the process number, blanks, the call and its arguments.
        const size_t name = line.find_first_not_of(' ', line.find(' '));
        const size_t open = line.find('(', name);
        if (name == std::string::npos || open == std::string::npos) continue;
        ++calls[line.substr(name, open - name)];
    }
    return calls;
}

TEST(ReadErrors, AnInjectedReadErrorNeverEndsARunWithCode0) {
    if (programsRunUnderEmulator()) GTEST_SKIP() << "strace would trace the emulator";
    if (const std::string missing = straceMissing(); !missing.empty()) {
        if (inCi()) FAIL() << missing;
        GTEST_SKIP() << missing;
    }
    CardAfterAnotherCard card;
    // The calls as a run makes them, to know how many of each there are.
    const RunResult plain =
        runExecutable("/usr/bin/strace", card.straceArguments(kReadCalls, ""), card.dir.path);
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    const std::string merged = readFile(card.dir.path + "/out/m.csv");
    const std::map<std::string, int> calls = callsIn(readFile(card.dir.path + "/trace.txt"));
    // The folder is listed, the files are looked at, opened and read.
    for (const char* call : {"openat", "getdents64", "read"}) EXPECT_GT(calls.count(call), 0u);
    std::remove((card.dir.path + "/out/m.csv").c_str());
    std::remove((card.dir.path + "/out/WSWin-m.csv").c_str());
    writeFile(card.dir.path + "/out/m.csv", card.earlierMerged);

    int injected = 0;
    for (const auto& [call, count] : calls) {
        for (int n = 1; n <= count; ++n) {
            const std::string inject = call + ":error=EIO:when=" + std::to_string(n);
            SCOPED_TRACE(inject);
            const RunResult run =
                runExecutable("/usr/bin/strace", card.straceArguments(call, inject), card.dir.path);
            ++injected;
            EXPECT_NE(run.exitCode, 0) << run.output;
            if (run.exitCode == 0) continue;
            // The run ended on the error: the earlier merged file stands as it was, and nothing
            // of the card was touched.
            EXPECT_TRUE(readFile(card.dir.path + "/out/m.csv") == card.earlierMerged);
            EXPECT_EQ(folderFiles(card.dir.path + "/card"), card.stationFiles);
            const std::vector<std::string> lines = outputLines(run.output);
            ASSERT_FALSE(lines.empty());
            const std::string& last = lines.back();
            EXPECT_TRUE(last.starts_with("Cannot open f") || last.starts_with("I/O error: cannot"))
                << last;
        }
    }
    EXPECT_GT(injected, 20);
    // Without an error the same card gives the same merged file again.
    const RunResult again = runProgram({"card", "out/m.csv", "-wswin", "-debug"}, card.dir.path);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(readFile(card.dir.path + "/out/m.csv") == merged);
}

}  // namespace
