// Helpers for end-to-end tests: runs of the built program and what they leave behind.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "testing/console_lines.h"
#include "testing/temp_folder.h"

struct RunResult {
    int exitCode = -1;      // -1 when the program ended by a signal
    std::string output;     // everything written to standard output
    std::string errors;     // everything written to standard error
    long peakMemoryKb = 0;  // the largest resident set the process reached
};

// Whether this build's programs run under an emulator (a cross build under qemu-user), whose
// own memory and address-space handling stand between a run and the limits a test sets.
bool programsRunUnderEmulator();

// Runs build/strataloom with the arguments in workingDir and collects its output. The
// program writes nothing to standard error, so anything there (a sanitizer report, say)
// fails the test.
RunResult runProgram(const std::vector<std::string>& arguments, const std::string& workingDir);

// Runs any executable the same way, without the check of standard error.
RunResult runExecutable(const std::string& executable, const std::vector<std::string>& arguments,
                        const std::string& workingDir);

// A run of build/strataloom that goes on while the test acts on it.
struct StartedRun {
    int pid = -1;
    int outFd = -1;      // its standard output
    int errFd = -1;      // its standard error
    std::string output;  // what the test has read of its standard output so far
};

// Starts build/strataloom with the arguments in workingDir. With fileSizeLimit >= 0 the
// process may write no file past that many bytes, as under `ulimit -f`: SIGXFSZ is left
// at its default, which would end the program, and the program ignores it, so that such a
// write fails with "File too large", as a write on a full disk fails.
StartedRun startProgram(const std::vector<std::string>& arguments, const std::string& workingDir,
                        long fileSizeLimit = -1);

// Why build/strataloom cannot run under strace here (strace missing, ptrace not allowed, or
// an emulator between them); empty when it can.
std::string straceMissing();

// Starts build/strataloom under strace with straceOptions (such as "-e",
// "inject=mkdir:delay_enter=100000"), strace's own trace going nowhere; for a test that
// injects faults or delays into the program's system calls. Only where straceMissing()
// is empty.
// strace's words that set the traced program's environment so that a sanitizer build runs
// without its leak check, which cannot work under ptrace; other builds ignore them.
inline const std::vector<std::string> kStraceWithoutLeakCheck = {"-E",
                                                                 "ASAN_OPTIONS=detect_leaks=0"};

StartedRun startProgramUnderStrace(const std::vector<std::string>& straceOptions,
                                   const std::vector<std::string>& arguments,
                                   const std::string& workingDir);

// What holds a started run in; each limit below 0 is none.
struct RunConstraints {
    long fileSizeLimit = -1;  // as for startProgram
    long memoryLimit = -1;    // bytes of address space: an allocation past it fails
    // The run does not override file permissions, as root otherwise does: a folder
    // without read permission cannot be opened for reading then. As another user it is so.
    bool obeyPermissions = false;
    // Every file lock fails with ENOLCK, as on a file system that has no locks.
    bool withoutFileLocks = false;
};

// startProgram with constraints. A child that cannot set them up ends with exit code 126:
// withoutFileLocks cannot be set up under the emulator of a cross build, which refuses the
// seccomp filter that it takes.
StartedRun startProgramWith(const std::vector<std::string>& arguments,
                            const std::string& workingDir, const RunConstraints& constraints);

// Reads the run's standard output until it holds line as a whole line. False when the
// output ends, or 60 seconds pass, without it.
bool waitForLine(StartedRun& run, const std::string& line);

// Stops the run with SIGSTOP and returns once it has stopped; SIGCONT lets it go on.
void stopProgram(StartedRun& run);

// Reads the rest of the run's output and waits for its end; like runProgram, anything on
// standard error fails the test.
RunResult finishProgram(StartedRun& run);

// Runs build/strataloom with a standard output whose reader has gone away (as when the
// output is piped into a command that has ended); returns the exit code.
int runProgramWithClosedOutput(const std::vector<std::string>& arguments,
                               const std::string& workingDir);

// Checks what every run must leave behind, from the console lines of a run whose
// output folder is outdir: for each group report line, read = files + written +
// dropped, and a group file written by the run holds its header and the written data
// lines; after the summary line, default.csv, the merged file and (with -wswin) the
// WSWin file have as many lines as the summary reports.
void expectRunInvariants(const std::string& outdir, const RunResult& run);

// The number of lines in bytes: LF, CR and CR LF end a line; the last line needs none.
long countLines(const std::string& bytes);

// Makes dir/in/ and dir/out/ and writes each group file (name to content) into dir/out/,
// where a run with the output folder out/ merges them.
void writeGroupFiles(const std::string& dir, const std::map<std::string, std::string>& groupFiles);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> listFolder(const std::string& path);
// The names in a folder that end in ".part", sorted.
std::vector<std::string> partNames(const std::string& folder);
// The bytes of every file in a folder by name, links followed; folders are left out. Taken
// before and after a run, it shows that the run changed none of them.
std::map<std::string, std::string> folderFiles(const std::string& path);
// The console lines after the last one equal to marker; all of them when none is.
std::vector<std::string> linesAfter(const RunResult& run, const std::string& marker);

// The fields of line between the separators, the empty ones included.
std::vector<std::string> splitAt(std::string_view line, char separator);

// Every line of the file at path, split at separator; the header line first.
std::vector<std::vector<std::string>> fieldsOfLines(const std::string& path, char separator);

// The paths of the merged file and of the WSWin file as a run's summary lines print them;
// empty when the line is missing.
std::string mergedPathOf(const RunResult& run);
std::string wswinPathOf(const RunResult& run);

// The start stamp that a run started at the local time t gives its files: yyMMddhhmmss.
std::string stampOf(std::time_t t);

// The report line that a run prints for a group: lines read and written, lines dropped
// as errors, station files, and the group file's path.
std::string groupReportLine(long read, long written, long dropped, long files,
                            const std::string& path);

// The line of a run whose input folder holds no station file; folderBelow, when given, is
// the folder below it that holds some.
std::string noStationFilesLine(const std::string& indir, const std::string& folderBelow = "");

// The banner that every run prints first.
inline const std::string kBanner = "\nTobrinvale Strataloom " STRATALOOM_VERSION "\n\n";
