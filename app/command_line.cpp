// Command line, default output names and the output directory.
#include "app/command_line.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdlib>

#include "app/console.h"
#include "app/fatal_exit.h"

namespace {

// A directory text ends in "/" so that a file name can follow it directly; a
// trailing ":" is left alone as well.
void normaliseDirectory(std::string& directory) {
    if (!directory.empty() && directory.back() != '/' && directory.back() != ':') {
        directory.push_back('/');
    }
}

std::string upperCaseAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

void appendTwoDigits(std::string& text, int number) {
    text.push_back(static_cast<char>('0' + number / 10 % 10));
    text.push_back(static_cast<char>('0' + number % 10));
}

bool isExistingDirectory(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool makeDirectoryLevel(std::string directory) {
    // "out8//" names the folder out8 as "out8/" does: every trailing "/" goes.
    while (!directory.empty() && directory.back() == '/') directory.pop_back();
    if (directory.empty() || isExistingDirectory(directory)) return true;
    size_t lastSlash = directory.rfind('/');
    std::string parent = lastSlash == std::string::npos ? "" : directory.substr(0, lastSlash + 1);
    if (!makeDirectoryLevel(parent)) return false;
    return ::mkdir(directory.c_str(), 0777) == 0;
}

}  // namespace

std::string startStamp(const LocalDateTime& reading) {
    std::string stamp;
    appendTwoDigits(stamp, reading.year % 100);
    appendTwoDigits(stamp, reading.month);
    appendTwoDigits(stamp, reading.day);
    appendTwoDigits(stamp, reading.hour);
    appendTwoDigits(stamp, reading.minute);
    appendTwoDigits(stamp, reading.second);
    return stamp;
}

void printUsage() {
    static constexpr const char* kUsageLines[] = {
        "combine/convert CSV files coming from Ecowitt weather station to CSV/WSWin",
        "",
        "Usage: strataloom indir [outdir] [-wswin -csv -empty -debug -ansi -ascii] ",
        "",
        "[-wswin]         = create a optional WSWin-CSV",
        "[-csv]           = output to Excel/CSV with separator \";\" and , as point",
        "[-empty]         = use \"\" instead of \"--\" (empty value)",
        "[-debug]         = show extended debug information",
        "[-ansi]          = convert header line to ANSI",
        "[-ascii]         = convert header line to ASCII",
        "",
        "If outdir is not specified, the output is saved in the start directory.",
        "If outdir does not exist, it will be created.",
        "You may specify a file name with outdir to define the output file. If a WSWin",
        "file is also generated, it is given the same name, but preceded by \"WSWin-\".",
        "",
        "example: strataloom /indir/ /outdir/ -wswin -csv",
        "generates a Excel/CSV and a WSWin-compatible CSV in /outdir/ from all the",
        "files in /indir/",
        "",
    };
    for (const char* line : kUsageLines) printDebugLine(line);
    flushConsole();
}

RunSettings parseCommandLine(const std::vector<std::string>& arguments,
                             const LocalDateTime& clockReading) {
    // The number format is fixed for the whole run: "." as decimal separator and ","
    // between digit groups, never taken from the locale (see output/number_format).
    // Arguments are used whole, at any length: a cut path would name another folder.
    RunSettings settings;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string word = upperCaseAscii(arguments[i]);
        if (word == "-WSWIN") settings.wswin = true;
        if (word == "-CSV") settings.csv = true;
        if (word == "-DEBUG") settings.debug = true;
        if (word == "-ANSI") settings.ansi = true;
        if (word == "-ASCII") settings.ascii = true;
        if (word == "-EMPTY") settings.empty = true;
    }
    if (settings.ansi) settings.ascii = false;

    if (arguments.empty()) {
        printUsage();
        fatalExit(kExitUsage);
    }

    settings.indir = arguments[0];
    normaliseDirectory(settings.indir);

    if (arguments.size() >= 2 && !arguments[1].empty() && arguments[1][0] != '-') {
        const std::string& outputPath = arguments[1];
        size_t split = outputPath.find_last_of("/\\");
        if (split == std::string::npos) {
            settings.mergedName = outputPath;
        } else {
            settings.outdir = outputPath.substr(0, split + 1);
            settings.mergedName = outputPath.substr(split + 1);
        }
        if (!settings.mergedName.empty()) settings.wswinName = "WSWin-" + settings.mergedName;
        normaliseDirectory(settings.outdir);
    }

    // One clock reading gives both names, even when the clock passes a second.
    settings.startTime = clockReading;
    const std::string stamp = startStamp(clockReading);
    if (settings.mergedName.empty()) settings.mergedName = stamp + "-Strataloom.csv";
    if (settings.wswinName.empty()) settings.wswinName = stamp + "-WSWinImport.csv";
    return settings;
}

void createOutputDirectory(const std::string& outdir) {
    if (outdir.empty()) return;
    std::string directory = outdir;
    for (char& c : directory) {
        if (c == '\\') c = '/';
    }
    makeDirectoryLevel(directory);
}
