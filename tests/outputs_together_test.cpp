// End-to-end tests of the outputs of one run taking their places together: the merged,
// WSWin and weewx files that a folder shows are all of one run, whether a signal comes
// while they are renamed into place or a rename fails.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

using Files = std::map<std::string, std::string>;

// The outputs of a run with out/m.csv -wswin -weewx, in the order they take their places.
const std::vector<std::string> kOutputs = {"m.csv", "WSWin-m.csv", "m-weewx.conf"};

// The outputs as they stand in folder; a missing one is left out.
Files outputsIn(const std::string& folder) {
    Files outputs;
    for (const std::string& name : kOutputs) {
        if (pathExists(folder + "/" + name)) outputs[name] = readFile(folder + "/" + name);
    }
    return outputs;
}

// What the runs leave beside their outputs while they put them in place: none of it may
// stay once a run has ended by a signal it handles or by a failure it reports.
std::vector<std::string> tempNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : listFolder(folder)) {
        if (name.ends_with(".part") || name.ends_with(".aside")) names.push_back(name);
    }
    return names;
}

// Two cards of station files of every kind, of other readings, in dir/earlier and
// dir/card; dir/out holds the outputs of a run of dir/earlier, and dir/before a copy of
// that folder to start each round from.
struct TwoCards {
    TempFolder dir;
    Files earlierOutputs;  // of the card earlier
    Files newOutputs;      // of the card card, run into the same folder

    explicit TwoCards(int days) {
        for (const char* card : {"earlier", "card"}) {
            // The earlier card has other readings, in other units.
            std::vector<std::string> options = {
                path(card), "--days", std::to_string(days), "--channels", "8", "--seed", "8"};
            if (std::string(card) == "earlier") options.insert(options.end(), {"--imperial"});
            RunResult made = runExecutable(STRATALOOM_MAKE_SDCARD, options, dir.path);
            EXPECT_EQ(made.exitCode, 0) << made.output;
        }
        RunResult earlierRun = runProgram(arguments("earlier"), dir.path);
        EXPECT_EQ(earlierRun.exitCode, 0) << earlierRun.output;
        std::filesystem::copy(path("out"), path("before"));
        earlierOutputs = outputsIn(path("out"));
        RunResult newRun = runProgram(arguments("card"), dir.path);
        EXPECT_EQ(newRun.exitCode, 0) << newRun.output;
        newOutputs = outputsIn(path("out"));
        EXPECT_EQ(earlierOutputs.size(), kOutputs.size());
        for (const std::string& name : kOutputs) {
            EXPECT_NE(earlierOutputs[name], newOutputs[name]) << name << " tells no run apart";
        }
        restoreEarlierRun();
    }
    std::string path(const std::string& name) const { return dir.path + "/" + name; }
    static std::vector<std::string> arguments(const std::string& card) {
        return {card, "out/m.csv", "-wswin", "-weewx"};
    }
    void restoreEarlierRun() const {
        std::filesystem::remove_all(path("out"));
        std::filesystem::copy(path("before"), path("out"));
    }
};

// Waits until a name of names is renamed away in the folder watched by the inotify
// descriptor; false when none is within 60 seconds.
bool waitForRenameOf(int watch, const std::set<std::string>& names) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    alignas(inotify_event) char events[64 * 1024];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd = {watch, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0) continue;
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && names.count(event->name) == 1) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

TEST(OutputsTogether, ASignalWhileTheOutputsAreRenamedFindsAllOfOneRun) {
    // The kill comes as soon as the first output or its ".part" file is renamed: the
    // signal waits until every output stands, so the folder shows the earlier run's three
    // files or the new run's three, never a mix, and no ".part" or aside file stays.
    TwoCards cards(60);
    const Files stationFiles = folderFiles(cards.path("card"));
    std::set<std::string> watched;
    for (const std::string& name : kOutputs) {
        watched.insert(name);
        watched.insert(name + ".part");
    }
    int endedBySignal = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        cards.restoreEarlierRun();
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, cards.path("out").c_str(), IN_MOVED_FROM), 0);

        StartedRun started = startProgram(TwoCards::arguments("card"), cards.dir.path);
        const bool renamed = waitForRenameOf(watch, watched);
        ::kill(started.pid, SIGTERM);
        ::close(watch);
        const RunResult run = finishProgram(started);

        EXPECT_TRUE(renamed) << run.output;
        ASSERT_TRUE(run.exitCode == -1 || run.exitCode == 0) << run.output;
        endedBySignal += run.exitCode == -1;
        const Files outputs = outputsIn(cards.path("out"));
        ASSERT_TRUE(outputs == cards.newOutputs || outputs == cards.earlierOutputs)
            << "the outputs of two runs, or some missing: " << outputs.size() << " of 3";
        EXPECT_EQ(tempNames(cards.path("out")), std::vector<std::string>{});
    }
    // The signal reaches most runs while they rename (the renames and the removal of the
    // earlier files take a while): each such run ends by it once its files stand.
    EXPECT_GT(endedBySignal, 25);
    EXPECT_EQ(folderFiles(cards.path("card")), stationFiles);
    EXPECT_EQ(outputsIn(cards.path("before")), cards.earlierOutputs);
}

// The rename calls of a traced run, one trace line each, in their order.
std::vector<std::string> renameCalls(const std::string& traceFile) {
    std::vector<std::string> calls;
    for (const std::string& line : outputLines(readFile(traceFile))) {
        if (line.starts_with("rename")) calls.push_back(line);
    }
    return calls;
}

TEST(OutputsTogether, AFailedRenamePutsBackTheEarlierOutputs) {
    // Each rename that puts the outputs in place fails in turn (EIO, injected by strace):
    // setting an earlier file aside or renaming a new one to its name. The run ends with
    // code 5 and names the output, and the folder holds the earlier outputs as they were,
    // or none where there were none, and nothing that the run began.
    const std::string missing = straceMissing();
    if (!missing.empty()) {
        // CI has strace: there only a machine that allows no ptrace skips the test.
        const char* ci = std::getenv("CI");
        if (ci != nullptr && *ci != '\0' && missing.starts_with("strace is missing")) {
            FAIL() << missing;
        }
        GTEST_SKIP() << missing;
    }
    TwoCards cards(2);
    const Files stationFiles = folderFiles(cards.path("card"));
    for (const bool withEarlier : {true, false}) {
        SCOPED_TRACE(withEarlier ? "over earlier outputs" : "into a folder without outputs");
        const auto prepare = [&] {
            cards.restoreEarlierRun();
            if (!withEarlier) {
                for (const std::string& name : kOutputs)
                    ::unlink(cards.path("out/" + name).c_str());
            }
        };
        prepare();
        const Files before = folderFiles(cards.path("out"));
        std::vector<std::string> traced = {
            "-o", cards.path("trace"), "-s", "4096", "-e", "trace=rename,renameat,renameat2"};
        traced.insert(traced.end(), kStraceWithoutLeakCheck.begin(), kStraceWithoutLeakCheck.end());
        traced.push_back(STRATALOOM_BINARY);
        for (const std::string& argument : TwoCards::arguments("card")) traced.push_back(argument);
        ASSERT_EQ(runExecutable("/usr/bin/strace", traced, cards.dir.path).exitCode, 0);
        const std::vector<std::string> calls = renameCalls(cards.path("trace"));

        // The output renames: each output's earlier file aside, then each new file.
        std::vector<std::pair<size_t, std::string>> outputRenames;  // call, output
        for (size_t i = 0; i < calls.size(); ++i) {
            for (const std::string& name : kOutputs) {
                if (calls[i].find("(\"out/" + name + "\", \"out/." + name + ".aside\")") !=
                        std::string::npos ||
                    calls[i].find("(\"out/" + name + ".part\", \"out/" + name + "\")") !=
                        std::string::npos) {
                    outputRenames.emplace_back(i, name);
                }
            }
        }
        ASSERT_EQ(outputRenames.size(), 2 * kOutputs.size()) << readFile(cards.path("trace"));
        for (const auto& [call, name] : outputRenames) {
            SCOPED_TRACE(calls[call]);
            prepare();
            // strace counts the calls of each system call on its own.
            const std::string syscall = calls[call].substr(0, calls[call].find('('));
            size_t sameCalls = 0;
            for (size_t i = 0; i <= call; ++i) sameCalls += calls[i].starts_with(syscall + "(");
            std::vector<std::string> injected = {
                "-o", "/dev/null", "-e",
                "inject=" + syscall + ":error=EIO:when=" + std::to_string(sameCalls)};
            injected.insert(injected.end(), kStraceWithoutLeakCheck.begin(),
                            kStraceWithoutLeakCheck.end());
            injected.push_back(STRATALOOM_BINARY);
            for (const std::string& argument : TwoCards::arguments("card")) {
                injected.push_back(argument);
            }

            RunResult run = runExecutable("/usr/bin/strace", injected, cards.dir.path);

            EXPECT_EQ(run.exitCode, 5) << run.output;
            EXPECT_EQ(linesAfter(run, "merging all files"),
                      std::vector<std::string>{"Cannot write file out/" + name + "!\a"});
            const Files after = folderFiles(cards.path("out"));
            for (const std::string& output : kOutputs) {
                EXPECT_EQ(after.count(output), before.count(output)) << output;
                if (after.count(output) == 1 && before.count(output) == 1) {
                    EXPECT_TRUE(after.at(output) == before.at(output)) << output << " changed";
                }
            }
            EXPECT_EQ(tempNames(cards.path("out")), std::vector<std::string>{});
        }
    }
    EXPECT_EQ(folderFiles(cards.path("card")), stationFiles);
}

}  // namespace
