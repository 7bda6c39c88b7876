// A failure that ends the run: its exit code and the one console line that reports it.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kExitUsage = 1;
inline constexpr int kExitCannotRead = 2;
inline constexpr int kExitCannotWrite = 5;
inline constexpr int kExitIoFailure = 217;

// Thrown where the failure is met and caught by the run sequence alone, which prints the
// message and hands the exit code to main. Open files close themselves on the way up,
// without writing out what their buffers still hold.
struct RunFailure {
    int exitCode = 0;
    std::string message;  // the console line, without its line end
    // The system's reason ("Permission denied"), printed on a line of its own before the
    // message; empty when the run itself refused.
    std::string reason;
};

// A file that must be read cannot be opened: "Cannot open file " + path + "!" and the bell.
// errorNumber is the errno of the failed call, 0 when the system gave none.
RunFailure cannotOpenFile(std::string_view path, int errorNumber = 0);

// The input folder cannot be read: "Cannot open folder " + path + "!" and the bell.
RunFailure cannotOpenFolder(std::string_view path, int errorNumber = 0);

// A file that must be written cannot be created: "Cannot write file " + path + "!" and the
// bell.
RunFailure cannotWriteFile(std::string_view path, int errorNumber = 0);

// A read, write or close of an open file failed: "I/O error: cannot " + action + " file " +
// path + ": " and the system's text for errorNumber. Exit code 217.
RunFailure ioFailure(std::string_view action, std::string_view path, int errorNumber);

// Memory ran out while the run was reading or writing path: "Out of memory while " + action +
// " " + path. Exit code 217.
RunFailure outOfMemory(std::string_view action, std::string_view path);
