// The failures that end a run, with their messages and exit codes.
#include "io/run_failure.h"

#include <cstring>

namespace {

// A fatal message line ends with "!" and the bell.
RunFailure fatalMessage(int exitCode, std::string_view text, std::string_view path,
                        int errorNumber) {
    RunFailure failure{exitCode, std::string(text), {}};
    failure.message.append(path);
    failure.message.append("!\a");
    // With 0 the reason stays empty, since strerror would give a text even for no error.
    if (errorNumber != 0) failure.reason = std::strerror(errorNumber);
    return failure;
}

}  // namespace

RunFailure cannotOpenFile(std::string_view path, int errorNumber) {
    return fatalMessage(kExitCannotRead, "Cannot open file ", path, errorNumber);
}

RunFailure cannotOpenFolder(std::string_view path, int errorNumber) {
    return fatalMessage(kExitCannotRead, "Cannot open folder ", path, errorNumber);
}

RunFailure cannotWriteFile(std::string_view path, int errorNumber) {
    return fatalMessage(kExitCannotWrite, "Cannot write file ", path, errorNumber);
}

RunFailure ioFailure(std::string_view action, std::string_view path, int errorNumber) {
    // The reason stays empty because the system's text goes into the message itself, after the
    // path: "I/O error: cannot write file /dev/full: No space left on device".
    RunFailure failure{kExitIoFailure, "I/O error: cannot ", {}};
    failure.message.append(action);
    failure.message.append(" file ");
    failure.message.append(path);
    failure.message.append(": ");
    failure.message.append(std::strerror(errorNumber));
    return failure;
}

RunFailure outOfMemory(std::string_view action, std::string_view path) {
    // Shares its exit code with ioFailure, so only the message tells the two apart; action is a
    // word such as "writing" here, where ioFailure takes "write".
    RunFailure failure{kExitIoFailure, "Out of memory while ", {}};
    failure.message.append(action);
    failure.message.append(" ");
    failure.message.append(path);
    return failure;
}
