// Buffered console output on standard output.
#include "io/console.h"

#include <unistd.h>

#include <string>

#include "io/write_all.h"

namespace {

constexpr size_t kConsoleFlushSize = 64 * 1024;

std::string& consoleBuffer() {
    static std::string buffer;
    return buffer;
}

}  // namespace

void flushConsole() {
    std::string& buffer = consoleBuffer();
    // A console that has gone away must not end the run: the failure is ignored.
    writeAll(STDOUT_FILENO, buffer.data(), buffer.size());
    buffer.clear();
}

void printDebugLine(std::string_view line) {
    std::string& buffer = consoleBuffer();
    buffer.append(line);
    buffer.push_back('\n');
    if (buffer.size() >= kConsoleFlushSize) flushConsole();
}

void printLine(std::string_view line) {
    printDebugLine(line);
    flushConsole();
}
