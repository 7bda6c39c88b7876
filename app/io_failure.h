// The single ending for a failed read, write or close of a file that is open.
#pragma once

#include <string_view>

inline constexpr int kIoFailureExitCode = 217;

// Prints one diagnostic line naming the action, the file and the system's error
// text, removes a group file left unfinished, then ends the run at once with exit
// code 217. Nothing else is closed.
[[noreturn]] void ioFailure(std::string_view action, std::string_view path, int errorNumber);
