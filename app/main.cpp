// Program entry of strataloom.
#include <csignal>
#include <string>
#include <vector>

#include "app/run.h"
#include "io/console.h"

int main(int argc, char** argv) {
    // A console that goes away (output piped into `head`, a closed terminal) must not
    // end the run half-way through its files: console write failures are ignored.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int exitCode = runStrataloom(arguments);
    flushConsole();
    return exitCode;
}
