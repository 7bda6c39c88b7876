// The fatal endings of a run: one message line, then an orderly exit.
#pragma once

#include <string_view>

struct MergeFiles;

inline constexpr int kExitUsage = 1;
inline constexpr int kExitCannotRead = 2;
inline constexpr int kExitCannotWrite = 5;

// Prints "Cannot open file " + path + "!" and the bell as one console line, then ends
// the run with kExitCannotRead through fatalExit.
[[noreturn]] void exitCannotOpen(MergeFiles& openFiles, std::string_view path);
[[noreturn]] void exitCannotOpen(std::string_view path);

// Prints "Cannot open folder " + path + "!" and the bell as one console line, then ends
// the run with kExitCannotRead through fatalExit.
[[noreturn]] void exitCannotOpenFolder(std::string_view path);

// Prints "Cannot write file " + path + "!" and the bell as one console line, then ends
// the run with kExitCannotWrite through fatalExit.
[[noreturn]] void exitCannotWrite(MergeFiles& openFiles, std::string_view path);
[[noreturn]] void exitCannotWrite(std::string_view path);

// Closes, each only if open and ignoring any error, the default.csv reader, the
// merged file, the WSWin file, the special.csv and special1.csv readers; then ends
// the run with exitCode. The channel readers are left to the end of the process.
[[noreturn]] void fatalExit(MergeFiles& openFiles, int exitCode);

// The same before the merge phase has opened any file. A group file that the gathering
// is writing under its temporary name is removed first (see unfinished_file.h).
[[noreturn]] void fatalExit(int exitCode);
