// Program entry of strataloom.
#include <string>
#include <vector>

#include "app/console.h"
#include "app/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int exitCode = runStrataloom(arguments);
    flushConsole();
    return exitCode;
}
