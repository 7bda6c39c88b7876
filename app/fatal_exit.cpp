// Fatal messages and the fatal exit.
#include "app/fatal_exit.h"

#include <cstdlib>
#include <string>

#include "app/console.h"
#include "merge/merge_files.h"

namespace {

void printFatalLine(std::string_view text, std::string_view path) {
    std::string line(text);
    line.append(path);
    line.append("!\a");
    printLine(line);
}

}  // namespace

void printCannotOpen(std::string_view path) {
    printFatalLine("Cannot open file ", path);
}

void printCannotWrite(std::string_view path) {
    printFatalLine("Cannot write file ", path);
}

void fatalExit(MergeFiles& openFiles, int exitCode) {
    closeLineReaderQuietly(openFiles.defaultReader);
    closeLineWriterQuietly(openFiles.merged);
    closeLineWriterQuietly(openFiles.wswin);
    closeLineReaderQuietly(openFiles.special.reader);
    closeLineReaderQuietly(openFiles.special1.reader);
    fatalExit(exitCode);
}

void fatalExit(int exitCode) {
    flushConsole();
    std::_Exit(exitCode);
}
