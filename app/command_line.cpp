// Command line, default output names and the output directory.
#include "app/command_line.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>

#include "io/whole_file.h"
#include "text/ascii.h"
#include "weewx/weewx_config.h"

namespace {

// A directory text ends in "/" so that a file name can follow it directly. A trailing ":"
// is kept as it is: a drive such as "C:" names the drive's current folder, where "C:/"
// would name its root, and a card copied from Windows may be named so.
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

// True when anything, a dangling link included, has that name.
bool pathExists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// prefix, a stamp of exactly twelve digits, suffix and ending: what a run killed while it
// put a file of a stamped name in place left (".part" files, and hidden aside files).
bool isStampedLeftover(std::string_view name, std::string_view prefix, std::string_view suffix,
                       std::string_view ending) {
    if (name.size() != prefix.size() + 12 + suffix.size() + ending.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(ending)) return false;
    name.remove_prefix(prefix.size());
    for (size_t i = 0; i < 12; ++i) {
        if (!isDigit(name[i])) return false;
    }
    return name.substr(12, suffix.size()) == suffix;
}

bool makeDirectoryLevel(std::string directory) {
    // "out8//" names the folder out8 as "out8/" does: every trailing "/" goes.
    while (!directory.empty() && directory.back() == '/') directory.pop_back();
    if (directory.empty() || isExistingDirectory(directory)) return true;
    size_t lastSlash = directory.rfind('/');
    std::string parent = lastSlash == std::string::npos ? "" : directory.substr(0, lastSlash + 1);
    if (!makeDirectoryLevel(parent)) return false;
    if (::mkdir(directory.c_str(), 0777) == 0) return true;
    // Another run started at the same moment may have made this level since it was
    // looked at: the folder is there all the same, and deeper levels are still to make.
    return errno == EEXIST && isExistingDirectory(directory);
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
// argument is the input folder, and a later one is an unknown switch that is ignored
// with a word.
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
    const bool outputPathGiven =
        arguments.size() >= 2 && !arguments[1].empty() && arguments[1][0] != '-';
    for (size_t i = 1; i < arguments.size(); ++i) {
        // An empty second argument is an output path that names the current folder.
        if (i == 1 && (outputPathGiven || arguments[1].empty())) continue;
        const std::string word = upperCaseAscii(arguments[i]);
        const auto known = std::find_if(
            std::begin(kSwitches), std::end(kSwitches),
            [&](const Switch& s) { return word == upperCaseAscii(std::string(s.name)); });
        if (known != std::end(kSwitches)) {
            settings.*(known->flag) = true;
        } else {
            commandLine.ignored.push_back(arguments[i]);
        }
    }
    if (settings.ansi) settings.ascii = false;
    if (arguments.empty()) return commandLine;

    settings.indir = arguments[0];
    normaliseDirectory(settings.indir);

    if (outputPathGiven) {
        const std::string& outputPath = arguments[1];
        // A backslash separates a folder from the file name as on Windows, but the paths
        // the run opens keep it as it stands (on Linux it is a byte of a name); only the
        // making of the output folders reads it as "/".
        size_t split = outputPath.find_last_of("/\\");
        if (isExistingDirectory(outputPath)) {
            // An existing folder is that folder, with or without the "/" at its end; taken
            // as a file name, its group files would go to the folder above it.
            settings.outdir = outputPath;
        } else if (split == std::string::npos) {
            settings.mergedName = outputPath;
        } else {
            settings.outdir = outputPath.substr(0, split + 1);
            settings.mergedName = outputPath.substr(split + 1);
        }
        if (!settings.mergedName.empty()) settings.wswinName = "WSWin-" + settings.mergedName;
        normaliseDirectory(settings.outdir);
    }

    settings.stampedNames = settings.mergedName.empty();
    stampOutputNames(settings, clockReading);
    return commandLine;
}

void stampOutputNames(RunSettings& settings, const LocalDateTime& clockReading) {
    // One clock reading gives both names, even when the clock passes a second.
    settings.startTime = clockReading;
    if (!settings.stampedNames) return;
    const std::string stamp = startStamp(clockReading);
    settings.mergedName = stamp + std::string(kStampedMergedSuffix);
    settings.wswinName = stamp + std::string(kStampedWswinSuffix);
}

LocalDateTime oneSecondLater(const LocalDateTime& reading) {
    using namespace std::chrono;
    const sys_days day = year_month_day(year(reading.year), month(unsigned(reading.month)),
                                        std::chrono::day(unsigned(reading.day)));
    const sys_seconds later =
        day + hours(reading.hour) + minutes(reading.minute) + seconds(reading.second) + seconds(1);
    const sys_days laterDay = floor<days>(later);
    const year_month_day date(laterDay);
    const hh_mm_ss<seconds> time(later - laterDay);
    return LocalDateTime{
        int(date.year()),          int(unsigned(date.month())), int(unsigned(date.day())),
        int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count())};
}

void stampFreeOutputNames(RunSettings& settings, const LocalDateTime& clockReading) {
    stampOutputNames(settings, clockReading);
    if (!settings.stampedNames) return;
    LocalDateTime stamp = clockReading;
    while (pathExists(settings.outdir + settings.mergedName) ||
           pathExists(settings.outdir + settings.wswinName)) {
        stamp = oneSecondLater(stamp);
        stampOutputNames(settings, stamp);
    }
    // The start time stays the clock's; only the names move on.
    settings.startTime = clockReading;
}

std::vector<std::string> outputNamesOf(std::string_view mergedName, std::string_view wswinName) {
    return {std::string(mergedName), std::string(wswinName), weewxConfigName(mergedName),
            weewxRecordsName(mergedName)};
}

void removeLeftoverOutputParts(const RunSettings& settings) {
    const std::string& outdir = settings.outdir;
    std::vector<std::string> leftovers;
    // The names of this run, given on the command line: a killed run of the same names
    // left them. (Stamped names of this run are new, and the sweep below finds them.)
    if (!settings.stampedNames) {
        for (const std::string& name : outputNamesOf(settings.mergedName, settings.wswinName)) {
            leftovers.push_back(partPathOf(outdir + name));
            leftovers.push_back(asidePathOf(outdir + name));
        }
    }
    const std::vector<std::string> stampedSuffixes =
        outputNamesOf(kStampedMergedSuffix, kStampedWswinSuffix);
    if (DIR* folder = ::opendir(outdir.empty() ? "." : outdir.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string_view name = entry->d_name;
            for (const std::string& suffix : stampedSuffixes) {
                if (isStampedLeftover(name, "", suffix, ".part") ||
                    isStampedLeftover(name, ".", suffix, ".aside")) {
                    leftovers.push_back(outdir + std::string(name));
                }
            }
        }
        ::closedir(folder);
    }
    for (const std::string& path : leftovers) removeLeftover(path);
}

void createOutputDirectory(const std::string& outdir) {
    if (outdir.empty()) return;
    std::string directory = outdir;
    for (char& c : directory) {
        if (c == '\\') c = '/';
    }
    makeDirectoryLevel(directory);
}
