// Program runs and the checks of what they leave, for the end-to-end tests.
#include "tests/e2e_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <stdexcept>

namespace {

// Reads both pipes to their ends without letting either fill up.
void drainPipes(int outFd, int errFd, std::string& out, std::string& err) {
    // Index 0 is standard output and index 1 standard error; the choice of the string to append to
    // relies on this order.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        // A poll that fails, for instance when a signal interrupts it, leaves nothing to read, so
        // the round is repeated.
        if (::poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: when the writer has closed its end, poll
            // may report POLLHUP alone, and the read then returns 0, which ends this pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out : err).append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll ignores entries with a negative descriptor, so the finished pipe no longer
                // wakes the loop while the other one is still open.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// The words of the command that runs a program of this build: for a cross build the
// emulator and its arguments (such as "qemu-aarch64 -L /usr/aarch64-linux-gnu"), for a
// native build none.
std::vector<std::string> emulatorWords() {
    std::vector<std::string> words;
    const std::string command = STRATALOOM_EMULATOR;
    size_t at = 0;
    while (at < command.size()) {
        // Without a further space find returns npos, which min turns into the end of the text. For
        // "qemu-aarch64 -L" the words are cut at 0 to 12 and 13 to 15; two spaces in a row give
        // end == at and no empty word.
        const size_t end = std::min(command.find(' ', at), command.size());
        if (end > at) words.push_back(command.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

}  // namespace

bool programsRunUnderEmulator() {
    return !emulatorWords().empty();
}

namespace {

// The program and the tool that this build made run through the emulator of a cross
// build; programs of the machine itself, such as bash, run as they are.
bool builtHere(const std::string& executable) {
    return executable == STRATALOOM_BINARY || executable == STRATALOOM_MAKE_SDCARD;
}

// The forked child's last step: enters workingDir and becomes executable. The exit codes
// on failure are those a shell uses, 126 for a folder it cannot enter and 127 for a
// program it cannot start.
[[noreturn]] void execInChild(const std::string& executable,
                              const std::vector<std::string>& arguments,
                              const std::string& workingDir) {
    if (::chdir(workingDir.c_str()) != 0) ::_exit(126);
    // Words of an emulator go in front, so argv[0] is the emulator and the program becomes its
    // argument; without them argv[0] is the executable itself.
    std::vector<std::string> words =
        builtHere(executable) ? emulatorWords() : std::vector<std::string>();
    words.push_back(executable);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, so words has to be complete before this loop and stay
    // unchanged until execv. The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Gives up the capabilities by which root reads and searches any folder, for this process
// and the program it becomes.
bool dropPermissionOverride() {
    // Only root holds these capabilities by default, so another user has nothing to give up and
    // the call succeeds.
    if (::geteuid() != 0) return true;
    // This shrinks the bounding set, which limits what root gains at execv. The chdir in
    // execInChild comes before that and still runs with the old rights.
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

// Makes every flock of this process and of the program it becomes fail with ENOLCK, as on a
// file system without locks. The program runs on the machine of this process, whose call
// numbers the filter reads.
bool failFileLocks() {
    // The filter loads the call number and compares it with flock. The last two values of the jump
    // are how many instructions to skip: 0 on a match, which falls through to the ENOLCK answer,
    // and 1 otherwise, which lands on the one that allows the call.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    // The kernel takes a filter from a process without CAP_SYS_ADMIN only once no_new_privs is
    // set, so that call comes first. Both settings survive execv and so reach the program.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Returns while the child still runs. The limits are set after the fork, in the child alone, so
// the test process keeps its own; they outlast execv. The read ends of both pipes pass to the
// StartedRun and stay open until finishExecutable has drained them.
StartedRun startExecutable(const std::string& executable, const std::vector<std::string>& arguments,
                           const std::string& workingDir, const RunConstraints& constraints) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        // A negative limit means none, whereas 0 is a real limit at which no file can grow. The
        // limit concerns files, so what the program prints into the pipes is not cut.
        if (constraints.fileSizeLimit >= 0) {
            // As `ulimit -f` in a shell sets it, with SIGXFSZ at its default: the program
            // itself has to keep that signal from ending it.
            const rlimit limit = {static_cast<rlim_t>(constraints.fileSizeLimit),
                                  static_cast<rlim_t>(constraints.fileSizeLimit)};
            ::signal(SIGXFSZ, SIG_DFL);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        // RLIMIT_AS counts the address space that is mapped, not the memory in use, so a large
        // reservation can fail even if it is never touched.
        if (constraints.memoryLimit >= 0) {
            const rlimit limit = {static_cast<rlim_t>(constraints.memoryLimit),
                                  static_cast<rlim_t>(constraints.memoryLimit)};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        // A constraint that cannot be set ends the child with 126 rather than letting the program
        // run without it, which could make a test pass for the wrong reason.
        if (constraints.obeyPermissions && !dropPermissionOverride()) ::_exit(126);
        if (constraints.withoutFileLocks && !failFileLocks()) ::_exit(126);
        // This call never returns, so the child cannot go on into the parent's code below.
        execInChild(executable, arguments, workingDir);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The parent has closed its write ends by now. If it kept them, the pipes would never report
    // their end and drainPipes would wait forever.
    StartedRun run;
    run.pid = child;
    run.outFd = outPipe[0];
    run.errFd = errPipe[0];
    return run;
}

// Drains first and waits afterwards: a child that is blocked on a full pipe would never exit. Text
// that waitForLine has already taken from the pipe is moved in first, so the result holds the
// whole output in order.
RunResult finishExecutable(StartedRun& run) {
    RunResult result;
    result.output = std::move(run.output);
    drainPipes(run.outFd, run.errFd, result.output, result.errors);
    int status = 0;
    struct rusage usage {};
    ::wait4(run.pid, &status, 0, &usage);
    // A program ended by a signal has no exit code and gives -1, which no normal exit can produce.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Linux gives ru_maxrss in kilobytes.
    result.peakMemoryKb = usage.ru_maxrss;
    return result;
}

}  // namespace

// Leaves standard error to the caller, unlike runProgram, which goes through finishProgram and
// fails the test when anything was written there.
RunResult runExecutable(const std::string& executable, const std::vector<std::string>& arguments,
                        const std::string& workingDir) {
    StartedRun run = startExecutable(executable, arguments, workingDir, RunConstraints{});
    return finishExecutable(run);
}

RunResult runProgram(const std::vector<std::string>& arguments, const std::string& workingDir) {
    StartedRun run = startProgram(arguments, workingDir);
    return finishProgram(run);
}

StartedRun startProgram(const std::vector<std::string>& arguments, const std::string& workingDir,
                        long fileSizeLimit) {
    RunConstraints constraints;
    constraints.fileSizeLimit = fileSizeLimit;
    return startExecutable(STRATALOOM_BINARY, arguments, workingDir, constraints);
}

StartedRun startProgramWith(const std::vector<std::string>& arguments,
                            const std::string& workingDir, const RunConstraints& constraints) {
    return startExecutable(STRATALOOM_BINARY, arguments, workingDir, constraints);
}

// Gives the reason why strace cannot be used, or an empty text when it can.
std::string straceMissing() {
    if (programsRunUnderEmulator()) return "strace would trace the emulator, not the program";
    const std::string strace = "/usr/bin/strace";
    if (::access(strace.c_str(), X_OK) != 0) {
        return "strace is missing (apt-get install -y strace)";
    }
    // An installed strace may still be barred from tracing, for instance in a container, so a
    // traced /bin/true shows whether it works.
    RunResult probe = runExecutable(strace, {"-o", "/dev/null", "/bin/true"}, "/");
    if (probe.exitCode != 0) return "ptrace is not allowed here: " + probe.errors;
    return "";
}

// run.pid is the process of strace here, not of the program, so a signal sent to it reaches
// strace. The exit code is still the program's, because strace ends with the code of the command
// it ran.
StartedRun startProgramUnderStrace(const std::vector<std::string>& straceOptions,
                                   const std::vector<std::string>& arguments,
                                   const std::string& workingDir) {
    // strace writes its trace to standard error by default, where finishProgram would take it for
    // output of the program. The options have to precede the program, since strace hands every
    // word after it on.
    std::vector<std::string> words = {"-o", "/dev/null"};
    words.insert(words.end(), kStraceWithoutLeakCheck.begin(), kStraceWithoutLeakCheck.end());
    words.insert(words.end(), straceOptions.begin(), straceOptions.end());
    words.push_back(STRATALOOM_BINARY);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return startExecutable("/usr/bin/strace", words, workingDir, RunConstraints{});
}

// Reads standard output until the line has appeared in full, and keeps all that it reads in
// run.output. When it returns false the child has not been waited for, so the run still has to be
// finished.
bool waitForLine(StartedRun& run, const std::string& line) {
    // The newlines on both sides make only a whole line match: "merging" is not found in "merging
    // all files". The newline put before the output in the search lets the very first line match
    // too.
    const std::string wanted = "\n" + line + "\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[65536];
    while (("\n" + run.output).find(wanted) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd fd = {run.outFd, POLLIN, 0};
        // The wait is cut into steps of 100 ms so that the deadline is also noticed while the
        // program prints nothing.
        if (::poll(&fd, 1, 100) <= 0) continue;
        const ssize_t n = ::read(run.outFd, buffer, sizeof buffer);
        // An end of the output means that the line can no longer come, so there is no point in
        // waiting for the deadline.
        if (n == 0 || (n < 0 && errno != EINTR)) return false;
        if (n > 0) run.output.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void stopProgram(StartedRun& run) {
    ::kill(run.pid, SIGSTOP);
    // The signal may reach a process that runs on another processor a little later.
    int status = 0;
    // WUNTRACED makes waitpid return when the child stops, not just when it ends, so the caller
    // can rely on the program standing still afterwards.
    while (::waitpid(run.pid, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
}

// The check does not abort the test, so the result is returned even when standard error was not
// empty.
RunResult finishProgram(StartedRun& run) {
    RunResult result = finishExecutable(run);
    EXPECT_EQ(result.errors, "") << "the program wrote to standard error";
    return result;
}

// The read end is closed before the fork, so no process holds it and the program's first write to
// standard output already meets a broken pipe. If SIGPIPE ends the program, the result is -1.
// Standard error is not redirected.
int runProgramWithClosedOutput(const std::vector<std::string>& arguments,
                               const std::string& workingDir) {
    int outPipe[2];
    if (::pipe(outPipe) != 0) throw std::runtime_error("pipe failed");
    ::close(outPipe[0]);
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::close(outPipe[1]);
        execInChild(STRATALOOM_BINARY, arguments, workingDir);
    }
    ::close(outPipe[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// in/ is created without files, while out/ receives the given ones, which the map keys by file
// name.
void writeGroupFiles(const std::string& dir, const std::map<std::string, std::string>& groupFiles) {
    makeDirectories(dir + "/in");
    makeDirectories(dir + "/out");
    for (const auto& [name, content] : groupFiles) writeFile(dir + "/out/" + name, content);
}

// A folder that cannot be opened gives an empty list, just as an empty folder does. The names are
// sorted because readdir promises no order.
std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> partNames(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : listFolder(folder)) {
        // Compares the last five characters: in "m.csv.part", of length 10, those from index 5. A
        // file named just ".part" does not count.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) {
            found.push_back(name);
        }
    }
    return found;
}

// Looks at the folder itself only and leaves out subfolders. stat follows symbolic links, so a
// link to a file counts as that file.
std::map<std::string, std::string> folderFiles(const std::string& path) {
    std::map<std::string, std::string> files;
    for (const std::string& name : listFolder(path)) {
        struct stat status;
        const std::string file = path + "/" + name;
        if (::stat(file.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
            files[name] = readFile(file);
        }
    }
    return files;
}

// Searches from the end, so the last marker counts when there are several. i is one past the
// marker's index: in {"a", "m", "b"} the marker "m" is met at i = 2 and {"b"} is returned. Without
// the marker all lines come back.
std::vector<std::string> linesAfter(const RunResult& run, const std::string& marker) {
    std::vector<std::string> lines = outputLines(run.output);
    for (size_t i = lines.size(); i > 0; --i) {
        if (lines[i - 1] == marker) return std::vector<std::string>(lines.begin() + i, lines.end());
    }
    return lines;
}

// There is always one field more than separators: "a,,b" gives "a", "" and "b", and an empty line
// gives one empty field.
std::vector<std::string> splitAt(std::string_view line, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(separator, start);
        // For the last field end is npos, and substr cuts the oversized length down to the rest of
        // the line.
        fields.emplace_back(line.substr(start, end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

std::vector<std::vector<std::string>> fieldsOfLines(const std::string& path, char separator) {
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : outputLines(readFile(path))) {
        lines.push_back(splitAt(line, separator));
    }
    return lines;
}

namespace {

// The path that a summary line names: "Wrote ... fields to " + path + " with ..." for the
// merged file, "WSWin-File " + path + " with ..." for the WSWin file; empty in any other line.
std::string summaryPathIn(const std::string& line, bool wswin) {
    // The last " with " ends the path, so a path that contains these words itself is still read
    // whole.
    const size_t with = line.rfind(" with ");
    if (with == std::string::npos) return "";
    if (wswin) return line.rfind("WSWin-File ", 0) == 0 ? line.substr(11, with - 11) : "";
    // Both fixed texts are 11 characters long. In "Wrote 3 lines with 5 fields to out/m.csv with
    // ..." this one starts at 20 and the last " with " at 40, so the path is the 9 characters from
    // 31.
    const size_t to = line.find(" fields to ");
    // If the last " with " stands before " fields to ", nothing closes the path and the line names
    // none.
    if (line.rfind("Wrote ", 0) != 0 || to == std::string::npos || to > with) return "";
    return line.substr(to + 11, with - to - 11);
}

std::string summaryPathOf(const RunResult& run, bool wswin) {
    for (const std::string& line : outputLines(run.output)) {
        const std::string path = summaryPathIn(line, wswin);
        if (!path.empty()) return path;
    }
    return "";
}

}  // namespace

std::string mergedPathOf(const RunResult& run) {
    return summaryPathOf(run, false);
}

std::string wswinPathOf(const RunResult& run) {
    return summaryPathOf(run, true);
}

// Twelve digits in local time, so the result depends on the time zone of the test process: 1 March
// 2024 00:05:00 there gives "240301000500".
std::string stampOf(std::time_t t) {
    std::tm parts{};
    localtime_r(&t, &parts);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%y%m%d%H%M%S", &parts);
    return stamp;
}

// expectRunInvariants parses the same wording with sscanf, so a change of the text has to be made
// in both places.
std::string groupReportLine(long read, long written, long dropped, long files,
                            const std::string& path) {
    return "r/w " + std::to_string(read) + "/" + std::to_string(written) + " lines with " +
           std::to_string(dropped) + " errors in " + std::to_string(files) + " files to " + path;
}

// Counts "\n", "\r\n" and a lone "\r" as one line end each, and an unfinished last line as a line:
// "a\r\nb\rc" has 3 lines, an empty text 0.
long countLines(const std::string& bytes) {
    long lines = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            ++lines;
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        }
    }
    bool lastLineOpen = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
    return lines + (lastLineOpen ? 1 : 0);
}

namespace {

// Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole text is the name.
std::string fileNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The line count of a file that the run reports; fails the test when it is missing.
long linesOfReportedFile(const std::string& path) {
    if (!pathExists(path)) {
        // The failure does not abort the test, and -1 equals no real line count, so the remaining
        // files are still checked.
        ADD_FAILURE() << "missing " << path;
        return -1;
    }
    return countLines(readFile(path));
}

}  // namespace

// Holds the numbers the run printed against each other and against the files in outdir. A line of
// no known form is passed over, so a run without any report line passes.
void expectRunInvariants(const std::string& outdir, const RunResult& run) {
    const std::string folder = outdir.empty() || outdir.back() == '/' ? outdir : outdir + "/";
    long long summaryLines = -1;
    for (const std::string& line : outputLines(run.output)) {
        long long read = 0, written = 0, dropped = 0, files = 0;
        int pathStart = 0;
        // sscanf does not count %n in its result. The 4 only shows that the numbers were read;
        // pathStart above 0 shows that the text after them matched as well.
        if (std::sscanf(line.c_str(), "r/w %lld/%lld lines with %lld errors in %lld files to %n",
                        &read, &written, &dropped, &files, &pathStart) == 4 &&
            pathStart > 0) {
            // One line of each file is neither written nor dropped: 2 files of 4 lines with no
            // error give 8 = 2 + 6 + 0.
            EXPECT_EQ(read, files + written + dropped) << line;
            // A group without a line leaves its group file as it was.
            if (files > 0) {
                // The group file has one line more than the run reports as written. Only the name
                // is taken from the reported path and looked up in outdir, since that path may be
                // relative to the folder the program ran in.
                EXPECT_EQ(linesOfReportedFile(folder + fileNameOf(line.substr(pathStart))),
                          written + 1)
                    << line;
            }
            continue;
        }
        long long count = 0;
        int fieldsStart = 0;
        if (std::sscanf(line.c_str(), "Wrote %lld lines with %n", &count, &fieldsStart) == 1 &&
            fieldsStart > 0) {
            // Kept for the WSWin line, which has to report the same count. It starts at -1, so a
            // WSWin line that comes before any "Wrote" line fails.
            summaryLines = count;
            EXPECT_EQ(linesOfReportedFile(folder + "default.csv"), count) << line;
            const std::string mergedPath = summaryPathIn(line, false);
            // An ASSERT leaves this function at once, so the lines after a malformed summary are
            // not checked.
            ASSERT_NE(mergedPath, "") << line;
            const std::string merged = folder + fileNameOf(mergedPath);
            // Without a line in default.csv no merged file is created.
            if (count > 0) {
                EXPECT_EQ(linesOfReportedFile(merged), count) << line;
            }
            continue;
        }
        if (line.rfind("WSWin-File ", 0) == 0) {
            const size_t with = line.rfind(" with ");
            ASSERT_NE(with, std::string::npos) << line;
            // Reading starts at the last " with ", so numbers or the same word within the path
            // cannot be taken for the count.
            EXPECT_EQ(std::sscanf(line.c_str() + with, " with %lld lines (", &count), 1) << line;
            EXPECT_EQ(count, summaryLines) << line;
            const std::string wswin = folder + fileNameOf(summaryPathIn(line, true));
            if (count > 0) {
                EXPECT_EQ(linesOfReportedFile(wswin), count) << line;
            }
        }
    }
}

std::string noStationFilesLine(const std::string& indir, const std::string& folderBelow) {
    std::string line = "No station files in " + indir +
                       " (names looked for: 2??????.CSV, 2???CH1?.CSV to 2???CH8?.CSV, "
                       "2?????Sensor-?.CSV, 2?????Sensor1-?.CSV, 2?????Allsensors_?.CSV, also "
                       "ending in .csv)";
    // The hint is added only when a folder is given: "card" ends the line with "; card holds some:
    // give that folder".
    if (!folderBelow.empty()) line += "; " + folderBelow + " holds some: give that folder";
    return line;
}
