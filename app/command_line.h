// Turns the command line into the run settings and makes the output directory.
#pragma once

#include <string>
#include <vector>

#include "io/run_settings.h"

// What the command line asks the run to do.
enum class CommandRequest {
    run,      // gather and merge with the settings
    usage,    // no argument at all: the usage text, exit code 1
    help,     // --help or -h as the one and only argument: the usage text, exit code 0
    version,  // --version as the one and only argument: the version line, exit code 0
};

struct CommandLine {
    CommandRequest request = CommandRequest::run;
    RunSettings settings;  // filled for a run
};

// Reads the arguments that follow the program name; prints nothing and never ends the
// run. The clock reading becomes startTime and gives both default output names.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const LocalDateTime& clockReading);

// "yyMMddhhmmss" of a clock reading, each number with two digits.
std::string startStamp(const LocalDateTime& reading);

// Makes outdir and each missing parent, outermost first, with all permissions
// less the file-creation mask. A backslash counts as "/", and each level is made
// without the "/" at its end, however many there are: "out//" makes out. A failure
// is not reported here: it shows at the first file that the run creates or reads there.
void createOutputDirectory(const std::string& outdir);
