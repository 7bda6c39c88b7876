// Writes lines, each ending in one LF, through a large buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

struct LineWriter {
    int fd = -1;
    std::string path;  // as created; names the file in an I/O failure
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
    size_t used = 0;

    LineWriter() = default;
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    // A writer still open when it goes away (a run that ends early) closes its file
    // without writing out its buffer: only closeLineWriter completes a file.
    ~LineWriter();
};

inline bool isOpen(const LineWriter& writer) {
    return writer.fd >= 0;
}

// Creates path, or empties it when it exists, with read and write permission for
// everyone less the file-creation mask. Returns false when that fails.
bool createLineWriter(LineWriter& writer, const std::string& path);

// Creates path as a new file, with the same permissions; returns false when that fails,
// also when anything of that name exists, so that nothing is written through a link.
bool createNewLineWriter(LineWriter& writer, const std::string& path);

// Appends bytes without a line end; for a line assembled from pieces.
void writeBytes(LineWriter& writer, std::string_view bytes);

// Appends one line and its LF; a line that does not fit the room left goes the long way.
void writeLineTheLongWay(LineWriter& writer, std::string_view line);
inline void writeLine(LineWriter& writer, std::string_view line) {
    if (line.size() >= writer.capacity - writer.used) {
        writeLineTheLongWay(writer, line);
        return;
    }
    char* out = writer.buffer.get() + writer.used;
    if (!line.empty()) std::memcpy(out, line.data(), line.size());
    out[line.size()] = '\n';
    writer.used += line.size() + 1;
}

// Room at the end of the buffer for a line of at most maxBytes bytes and its LF, so
// that a line can be written in place by a transforming copy. The buffer is written
// out first when the room is short; it grows only for a line longer than itself.
char* lineSpaceTheLongWay(LineWriter& writer, size_t maxBytes);
inline char* lineSpace(LineWriter& writer, size_t maxBytes) {
    if (maxBytes + 1 > writer.capacity - writer.used) return lineSpaceTheLongWay(writer, maxBytes);
    return writer.buffer.get() + writer.used;
}

// Ends the line begun in the room of lineSpace after its first `bytes` bytes.
inline void commitLine(LineWriter& writer, size_t bytes) {
    writer.buffer[writer.used + bytes] = '\n';
    writer.used += bytes + 1;
}

// Writes out the buffer and closes the file if open; throws the I/O RunFailure when
// that fails. Writing out a full buffer on the way throws it as well.
void closeLineWriter(LineWriter& writer);
