// Console report: every message goes to standard output as one line ending in LF.
#pragma once

#include <string_view>

// Writes one line and makes it visible at once (progress and result lines).
void printLine(std::string_view line);

// Writes one line through the buffer only; debug mode can print millions of them.
void printDebugLine(std::string_view line);

// Writes out whatever the console buffer holds. Write failures of the console are
// ignored: the run's product is its files, and a closed terminal must not stop it.
void flushConsole();
