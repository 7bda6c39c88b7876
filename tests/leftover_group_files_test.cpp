// End-to-end tests of what stands under a group file's name in the output folder: only a
// regular file there is read as the group file of an earlier run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

const std::string kMainFile =
    "Time,Indoor Temperature(\xE2\x84\x83),Indoor Humidity(%)\r\n"
    "2021/05/01 00:00,21.5,40\r\n"
    "2021/05/01 00:05,21.6,41\r\n";
// A channel file whose lines carry the times of the main file: joined if it were read.
const std::string kOutsideLines =
    "Time,Temperature(\xE2\x84\x83),Dew point(\xE2\x84\x83),HeatIndex(\xE2\x84\x83),Humidity(%)\n"
    "2021/05/01 00:00,99.1,99.2,99.3,99\n"
    "2021/05/01 00:05,99.1,99.2,99.3,99\n";

TEST(LeftoverGroupFiles, OnlyARegularFileOfTheOutputFolderIsRead) {
    struct Case {
        std::string what;
        std::function<void(const std::string& at, const std::string& dir)> plant;
    };
    const Case cases[] = {
        // A named pipe would hold the run in its open() for ever.
        {"a named pipe", [](const std::string& at,
                            const std::string&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
        // A link to /dev/zero would be read as one line without end.
        {"a link to /dev/zero",
         [](const std::string& at, const std::string&) {
             ASSERT_EQ(::symlink("/dev/zero", at.c_str()), 0);
         }},
        // A link to a readable file elsewhere would put its lines into the merged file.
        {"a link to a file outside",
         [](const std::string& at, const std::string& dir) {
             writeFile(dir + "/elsewhere.csv", kOutsideLines);
             ASSERT_EQ(::symlink((dir + "/elsewhere.csv").c_str(), at.c_str()), 0);
         }},
        {"a folder", [](const std::string& at,
                        const std::string&) { ASSERT_EQ(::mkdir(at.c_str(), 0777), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        makeDirectories(dir.path + "/in");
        writeFile(dir.path + "/in/202105A.CSV", kMainFile);
        ASSERT_EQ(runProgram({"in", "out/m.csv", "-wswin"}, dir.path).exitCode, 0);
        const std::vector<std::string> earlierNames = {"m.csv", "WSWin-m.csv", "default.csv"};
        std::vector<std::string> earlier;
        for (const std::string& name : earlierNames)
            earlier.push_back(readFile(dir.path + "/out/" + name));
        c.plant(dir.path + "/out/extraCH7.csv", dir.path);

        RunConstraints constraints;
#if !defined(__SANITIZE_ADDRESS__)
        // Were /dev/zero read, the run would stop at this bound instead of filling the machine.
        if (!programsRunUnderEmulator()) constraints.memoryLimit = 1L << 30;
#endif
        StartedRun started =
            startProgramWith({"in", "out/new.csv", "-wswin"}, dir.path, constraints);
        const std::string named =
            "out/extraCH7.csv is not a regular file of the output folder: not read";
        // The line comes once the open has returned; a run held in open() never prints it.
        const bool seen = waitForLine(started, named);
        if (!seen) ::kill(started.pid, SIGKILL);
        RunResult run = finishProgram(started);
        ASSERT_TRUE(seen) << run.output;

        EXPECT_EQ(run.exitCode, 0) << run.output;
        // Channel 7 gets its fills, as a group without a file does.
        const std::vector<std::vector<std::string>> merged =
            fieldsOfLines(dir.path + "/out/new.csv", ',');
        ASSERT_EQ(merged.size(), 3u);
        const size_t ch7 = 3 + 6 * 4;  // after the main part and channels 1 to 6
        EXPECT_EQ(merged[0][ch7], "CH7 Temperature");
        EXPECT_EQ(merged[1][ch7], "--");
        EXPECT_EQ(merged[2][ch7], "--");
        EXPECT_EQ(readFile(dir.path + "/out/new.csv").find("99.1"), std::string::npos);
        // The earlier outputs, the card and the planted entry stay as they were.
        for (size_t i = 0; i < earlierNames.size(); ++i) {
            EXPECT_TRUE(readFile(dir.path + "/out/" + earlierNames[i]) == earlier[i])
                << earlierNames[i];
        }
        EXPECT_EQ(readFile(dir.path + "/in/202105A.CSV"), kMainFile);
        struct stat status;
        EXPECT_EQ(::lstat((dir.path + "/out/extraCH7.csv").c_str(), &status), 0);
    }
}

}  // namespace
