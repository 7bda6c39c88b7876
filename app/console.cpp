// Buffered console output on standard output.
#include "app/console.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

constexpr size_t kConsoleFlushSize = 64 * 1024;

std::string& consoleBuffer() {
    static std::string buffer;
    return buffer;
}

}  // namespace

// One write may take only part of the text, so the loop goes on from done. After an error other
// than an interruption the rest is dropped; the buffer is emptied either way, so nothing is
// printed twice.
void flushConsole() {
    std::string& buffer = consoleBuffer();
    size_t done = 0;
    while (done < buffer.size()) {
        ssize_t n = ::write(STDOUT_FILENO, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    buffer.clear();
}

void printDebugLine(std::string_view line) {
    std::string& buffer = consoleBuffer();
    buffer.append(line);
    buffer.push_back('\n');
    if (buffer.size() >= kConsoleFlushSize) flushConsole();
}

// Debug lines still waiting go out first, in their order.
void printLine(std::string_view line) {
    printDebugLine(line);
    flushConsole();
}
