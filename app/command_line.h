// Turns the command line into the run settings and makes the output directory.
#pragma once

#include <string>
#include <vector>

#include "app/run_settings.h"

// Fills the settings from the arguments that follow the program name. With no
// argument it prints the usage text and ends the run with exit code 1. The clock
// reading becomes startTime and gives both default output names.
RunSettings parseCommandLine(const std::vector<std::string>& arguments,
                             const LocalDateTime& clockReading);

// "yyMMddhhmmss" of a clock reading, each number with two digits.
std::string startStamp(const LocalDateTime& reading);

// Prints the 20 lines of the usage text.
void printUsage();

// Makes outdir and each missing parent, outermost first, with all permissions
// less the file-creation mask. A backslash counts as "/", and each level is made
// without the "/" at its end, however many there are: "out//" makes out. A failure
// is not reported here: it shows at the first file that the run creates or reads there.
void createOutputDirectory(const std::string& outdir);
