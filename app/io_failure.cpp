// Ends the run on a failed read, write or close of an open file.
#include "app/io_failure.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/console.h"
#include "app/unfinished_file.h"

void ioFailure(std::string_view action, std::string_view path, int errorNumber) {
    std::string line = "I/O error: cannot ";
    line.append(action);
    line.append(" file ");
    line.append(path);
    line.append(": ");
    line.append(std::strerror(errorNumber));
    printLine(line);
    removeUnfinishedFile();
    std::_Exit(kIoFailureExitCode);
}
