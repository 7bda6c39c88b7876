// Reads a file as lines: LF, CR and CR LF each end a line; no length limit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

// Reads in large blocks and hands out each line as a view into its own buffer,
// so that looking at a line copies nothing. Every line handed out stays readable for
// kReadablePast bytes past its end (io/byte_blocks.h); past the data read those bytes are
// zeros.
struct LineReader {
    int fd = -1;
    std::string path;  // as opened; names the file in an I/O failure
    // Allocated by std::malloc, so that a buffer grown for a long line can be moved to
    // its larger place without holding both (std::realloc).
    struct FreeBuffer {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<char, FreeBuffer> buffer;
    size_t capacity = 0;
    size_t lineStart = 0;     // first byte not yet handed out
    size_t dataEnd = 0;       // end of the bytes read into the buffer
    bool endOfInput = false;  // the file has no more bytes to read
    // The line ends found ahead in the buffer by one scan (each the position of the CR or
    // LF that ends a line), handed out one by one: most lines cost no call at all (+1 to
    // +5 % run time without it; PERFORMANCE.md).
    static constexpr size_t kBatchLines = 512;
    std::array<size_t, kBatchLines> lineEnds;
    size_t nextLineEnd = 0;
    size_t lineEndCount = 0;
    // Set before opening a file whose lines are held against the width of their part: the
    // scan for line ends then also counts each line's commas, and notes whether a "-"
    // stands beside a "." in the bytes it looked at (where the older empty markers "--.-"
    // and "---.-" may stand). Both come with the scan that is done anyway, at a fraction of
    // a second look at every line (PERFORMANCE.md).
    bool countCommas = false;
    std::array<size_t, kBatchLines> lineCommas;
    bool markersMayStand = false;  // for the lines found by the last scan
    // Set before opening a station file: zero bytes that begin a line are left out. A card
    // that loses power while a file grows can leave a zero-filled stretch at its end, after
    // which the console may go on writing lines. The stretch is dropped while it is read, so
    // that it costs no memory however long it is; a zero byte inside a line stays.
    bool leavesOutLeadingZeros = false;
    size_t zerosBeforeLine = 0;         // left out at the start of the next line so far
    size_t leadingZerosOfLastLine = 0;  // left out at the start of the line handed out last

    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    // A reader still open when it goes away (a run that ends early) closes its file.
    ~LineReader();
};

inline bool isOpen(const LineReader& reader) {
    return reader.fd >= 0;
}

// Opens path for reading. Returns false, with errno saying why, when it cannot be opened or
// names a directory (EISDIR).
bool openLineReader(LineReader& reader, const std::string& path);

// What opening a file that an earlier run may have left found.
enum class LeftFileOpening {
    opened,
    missing,     // nothing of that name
    notRegular,  // a link, a folder, a named pipe, a device: nothing a run leaves
    failed,      // there, but it cannot be opened; errno says why
};

// Opens path for reading only when it is a regular file itself, not through a link: a named
// pipe there would stall the run and a link to a device or to a file elsewhere would be read
// as if a run had left it.
LeftFileOpening openLeftFile(LineReader& reader, const std::string& path);

// readLine when the line ends found ahead are used up: reads on and scans again.
bool readLineAfterBatch(LineReader& reader, std::string_view& line);

// The number of zero bytes from the start of text, at most size.
size_t leadingZeroCount(const char* text, size_t size);

// With leavesOutLeadingZeros: the line just handed out without the zero bytes that began
// it, and their count (also those left out before its bytes reached the buffer).
inline void leaveOutLeadingZeros(LineReader& reader, std::string_view& line) {
    size_t zeros = reader.zerosBeforeLine;
    reader.zerosBeforeLine = 0;
    if (!line.empty() && line[0] == '\0') {
        const size_t more = leadingZeroCount(line.data(), line.size());
        line.remove_prefix(more);
        zeros += more;
    }
    reader.leadingZerosOfLastLine = zeros;
}

// Hands out the next line without its line end. The view stays valid until the
// next call on the same reader. Returns false when no byte is left: a line end
// as the last bytes of the file does not start a further, empty line. A failed read
// throws the I/O RunFailure.
inline bool readLine(LineReader& reader, std::string_view& line) {
    if (reader.nextLineEnd == reader.lineEndCount) return readLineAfterBatch(reader, line);
    const char* base = reader.buffer.get();
    const size_t end = reader.lineEnds[reader.nextLineEnd++];
    line = std::string_view(base + reader.lineStart, end - reader.lineStart);
    // A CR found ahead always has its next byte in the buffer.
    reader.lineStart = end + 1 + (base[end] == '\r' && base[end + 1] == '\n');
    if (reader.leavesOutLeadingZeros) leaveOutLeadingZeros(reader, line);
    return true;
}

// With countCommas: the commas of the line that readLine handed out last.
inline size_t commasOfLastLine(const LineReader& reader) {
    return reader.lineCommas[reader.nextLineEnd - 1];
}

// With countCommas: false when the line that readLine handed out last holds no older empty
// marker; true when it may hold one.
inline bool olderMarkersMayStand(const LineReader& reader) {
    return reader.markersMayStand;
}

// The next line, or an empty line when no byte is left. Out of line, so that callers that
// read several files per line stay small.
std::string_view readLineOrEmpty(LineReader& reader);

// Closes the file if open; throws the I/O RunFailure when closing fails.
void closeLineReader(LineReader& reader);
