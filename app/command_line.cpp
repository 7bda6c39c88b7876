// Command line, default output names and the output directory.
#include "app/command_line.h"

#include <sys/stat.h>
#include <sys/types.h>

#include "text/ascii.h"

namespace {

// A directory text ends in "/" so that a file name can follow it directly; a
// trailing ":" is left alone as well.
void normaliseDirectory(std::string& directory) {
    if (!directory.empty() && directory.back() != '/' && directory.back() != ':') {
        directory.push_back('/');
    }
}

std::string upperCaseAscii(std::string text) {
    for (char& c : text) c = toUpperAscii(c);
    return text;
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
    char stamp[12];
    char* p = stamp;
    for (int number : {reading.year % 100, reading.month, reading.day, reading.hour, reading.minute,
                       reading.second}) {
        p = writeTwoDigits(number, p);
    }
    return std::string(stamp, p);
}

namespace {

// --help, -h and --version are answered only when spelt exactly so as the one argument.
// Anywhere else, or spelt otherwise (-H too), they keep their ordinary meaning: a first
// argument is the input folder, and a later one is an unknown switch that is ignored.
bool isSoleArgument(const std::vector<std::string>& arguments, std::string_view request) {
    return arguments.size() == 1 && arguments[0] == request;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments,
                             const LocalDateTime& clockReading) {
    CommandLine commandLine;
    if (isSoleArgument(arguments, "--version")) {
        commandLine.request = CommandRequest::version;
    } else if (isSoleArgument(arguments, "--help") || isSoleArgument(arguments, "-h")) {
        commandLine.request = CommandRequest::help;
    } else if (arguments.empty()) {
        commandLine.request = CommandRequest::usage;
    }
    // Arguments are used whole, at any length: a cut path would name another folder.
    RunSettings& settings = commandLine.settings;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string word = upperCaseAscii(arguments[i]);
        if (word == "-WSWIN") settings.wswin = true;
        if (word == "-CSV") settings.csv = true;
        if (word == "-DEBUG") settings.debug = true;
        if (word == "-ANSI") settings.ansi = true;
        if (word == "-ASCII") settings.ascii = true;
        if (word == "-EMPTY") settings.empty = true;
        if (word == "-WEEWX") settings.weewx = true;
    }
    if (settings.ansi) settings.ascii = false;
    if (arguments.empty()) return commandLine;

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
    return commandLine;
}

void createOutputDirectory(const std::string& outdir) {
    if (outdir.empty()) return;
    std::string directory = outdir;
    for (char& c : directory) {
        if (c == '\\') c = '/';
    }
    makeDirectoryLevel(directory);
}
