// Tests of the run sequence as a function: a process may run it more than once.
#include "app/run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "testing/temp_folder.h"

namespace {

// Two runs one after the other in one process on one output folder (as the fuzz target
// runs them) must both end: a run that kept its folder lock, or its descriptor, would make
// the second wait for itself. They run in a child process that the test ends after a
// minute.
TEST(RunSequence, TwoRunsInOneProcessOnOneOutputFolderBothEnd) {
    TempFolder folder;
    makeDirectories(folder.path + "/in");
    writeFile(folder.path + "/in/202105A.CSV", "Time,T\r\n2021/05/01 00:00,1\r\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        const std::vector<std::string> arguments = {folder.path + "/in", folder.path + "/out/"};
        const int first = runStrataloom(arguments);
        const int second = runStrataloom(arguments);
        ::_exit(first == 0 && second == 0 ? 0 : 1);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the second run did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
