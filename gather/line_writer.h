// Writes lines, each ending in one LF, through a large buffer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct LineWriter {
    int fd = -1;
    std::string path;  // as created; names the file in an I/O failure
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
    size_t used = 0;
};

inline bool isOpen(const LineWriter& writer) { return writer.fd >= 0; }

// Creates path, or empties it when it exists, with read and write permission for
// everyone less the file-creation mask. Returns false when that fails.
bool createLineWriter(LineWriter& writer, const std::string& path);

// Appends bytes without a line end; for a line assembled from pieces.
void writeBytes(LineWriter& writer, std::string_view bytes);

// Appends one line and its LF.
void writeLine(LineWriter& writer, std::string_view line);

// Writes out the buffer and closes the file; a failure ends the run through the
// I/O failure path.
void closeLineWriter(LineWriter& writer);

// Writes out the buffer and closes the file if open, ignoring any error; used on
// the way out of a fatal exit.
void closeLineWriterQuietly(LineWriter& writer);
