// Fatal messages and the fatal exit.
#include "app/fatal_exit.h"

#include <cstdlib>
#include <string>

#include "app/console.h"
#include "app/unfinished_file.h"
#include "merge/merge_files.h"

namespace {

// printLine also empties the console buffer, so the message is written, after earlier debug lines,
// before the exit starts closing files.
void printFatalLine(std::string_view text, std::string_view path) {
    std::string line(text);
    line.append(path);
    line.append("!\a");
    printLine(line);
}

}  // namespace

void exitCannotOpen(MergeFiles& openFiles, std::string_view path) {
    printFatalLine("Cannot open file ", path);
    fatalExit(openFiles, kExitCannotRead);
}

void exitCannotOpen(std::string_view path) {
    printFatalLine("Cannot open file ", path);
    fatalExit(kExitCannotRead);
}

void exitCannotOpenFolder(std::string_view path) {
    printFatalLine("Cannot open folder ", path);
    fatalExit(kExitCannotRead);
}

void exitCannotWrite(MergeFiles& openFiles, std::string_view path) {
    printFatalLine("Cannot write file ", path);
    fatalExit(openFiles, kExitCannotWrite);
}

void exitCannotWrite(std::string_view path) {
    printFatalLine("Cannot write file ", path);
    fatalExit(kExitCannotWrite);
}

// The files are closed before the other overload is called, because that call does not return.
void fatalExit(MergeFiles& openFiles, int exitCode) {
    closeLineReaderQuietly(openFiles.defaultReader);
    closeLineWriterQuietly(openFiles.merged);
    closeLineWriterQuietly(openFiles.wswin);
    closeLineReaderQuietly(openFiles.special.reader);
    closeLineReaderQuietly(openFiles.special1.reader);
    fatalExit(exitCode);
}

// _Exit runs no destructors and no exit handlers, so the last duties are done by hand here: the
// unfinished file is removed, and buffered console lines, which would otherwise be lost, are
// written.
void fatalExit(int exitCode) {
    removeUnfinishedFile();
    flushConsole();
    std::_Exit(exitCode);
}
