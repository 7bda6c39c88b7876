// Turns the command line into the run settings and makes the output directory.
#pragma once

#include <string>
#include <string_view>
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
    // Arguments taken neither as the input folder, nor as the output path, nor as a
    // switch (a misspelt switch, a third path), in their order.
    std::vector<std::string> ignored;
};

// A switch as the usage text writes it, and the flag of the settings it sets.
struct Switch {
    std::string_view name;
    bool RunSettings::*flag;
};

// Every switch, in the order the line of an ignored argument lists them.
inline constexpr Switch kSwitches[] = {
    {"-wswin", &RunSettings::wswin}, {"-csv", &RunSettings::csv},   {"-empty", &RunSettings::empty},
    {"-debug", &RunSettings::debug}, {"-ansi", &RunSettings::ansi}, {"-ascii", &RunSettings::ascii},
    {"-weewx", &RunSettings::weewx},
};

// Reads the arguments that follow the program name; prints nothing and never ends the
// run. The clock reading becomes startTime and gives both default output names. An
// output path that names an existing folder is that folder, as if "/" followed it.
CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const LocalDateTime& clockReading);

// The endings of the stamped output names: the stamp, then these.
inline constexpr std::string_view kStampedMergedSuffix = "-Strataloom.csv";
inline constexpr std::string_view kStampedWswinSuffix = "-WSWinImport.csv";

// Sets startTime to the clock reading and, when no name was given, makes both output
// names of its stamp.
void stampOutputNames(RunSettings& settings, const LocalDateTime& clockReading);

// The same calendar time one second later.
LocalDateTime oneSecondLater(const LocalDateTime& reading);

// stampOutputNames, with the stamp moved on by one second at a time while a file of the
// merged or the WSWin name stands in outdir, so that no run replaces the stamped files of
// an earlier one. Run while the output folder is locked, so that two runs cannot choose
// the same free stamp.
void stampFreeOutputNames(RunSettings& settings, const LocalDateTime& clockReading);

// The names of every output that a run of these merged and WSWin names may write: the
// merged file, the WSWin file, the weewx configuration and its import file. Of the stamped
// endings, it
// gives the ending of each stamped name. An output added to the run adds its name here.
std::vector<std::string> outputNamesOf(std::string_view mergedName, std::string_view wswinName);

// Removes from outdir what killed runs left of their outputs, each a regular file, link or
// FIFO: the ".part" and the aside file (io/whole_file.h) of every stamped output name
// (twelve digits and a stamped ending), and of each output name of this run when its
// names were given. Only while the folder is locked: without the lock they may be another
// run's.
void removeLeftoverOutputParts(const RunSettings& settings);

// "yyMMddhhmmss" of a clock reading, each number with two digits.
std::string startStamp(const LocalDateTime& reading);

// Makes outdir and each missing parent, outermost first, with all permissions
// less the file-creation mask. A backslash counts as "/", and each level is made
// without the "/" at its end, however many there are: "out//" makes out. A failure
// is not reported here: it shows at the first file that the run creates or reads there.
void createOutputDirectory(const std::string& outdir);
