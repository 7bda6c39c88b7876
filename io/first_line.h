// Reads only the first line of a file, with small reads: the header of a station file
// whose data lines are read later.
#pragma once

#include <string>

#include "io/file_identity.h"

// What a look at a file's first line found.
enum class FirstLineOutcome {
    cannotOpen,  // missing, unreadable or a folder
    noLine,      // a file of zero bytes, or whose first line holds only zero bytes
    line,        // the first line, without its line end
};

// Opens path, reads up to the end of its first line (an LF, a CR or a CR LF ends it, as
// for every line) into line, without the zero bytes that begin it, and closes it again; identity is
// the file that was opened. A failed read throws the I/O RunFailure.
FirstLineOutcome readFirstLine(const std::string& path, std::string& line, FileIdentity& identity);
