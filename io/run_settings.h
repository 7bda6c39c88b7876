// The settings of one run, filled once from the command line and read-only afterwards.
#pragma once

#include <string>

// A reading of the local clock, broken down into its calendar fields.
struct LocalDateTime {
    int year = 0;  // full year, e.g. 2024
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct RunSettings {
    bool wswin = false;  // also write the WSWin import file
    bool csv = false;    // write the merged file in its Excel form
    bool empty = false;  // remove every empty marker "--"
    bool debug = false;  // print the extended debug lines
    bool ansi = false;   // recode the merged header line to Latin-1
    bool ascii = false;  // recode the merged header line to code page 437
    bool weewx = false;  // also write a weewx import configuration
    std::string indir;   // prefix of the station file name patterns; ends in "/" or ":" or is empty
    std::string outdir;  // prefix of every output file name; empty means the current directory
    std::string mergedName;
    std::string wswinName;
    bool stampedNames = false;  // both names are made of the start stamp, none was given
    LocalDateTime startTime;
};
