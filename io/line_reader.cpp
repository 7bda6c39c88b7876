// Block-wise line reading with the line rules: LF, CR and CR LF end a line.
#include "io/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "io/byte_blocks.h"
#include "io/run_failure.h"

namespace {

constexpr size_t kReadBlockSize = 256 * 1024;

std::unique_ptr<char[]> newBuffer(size_t capacity) {
    return std::unique_ptr<char[]>(new char[capacity + kReadablePast]);
}

// Finds the line ends in base[from, to), 32 bytes at a time by block compares (a byte
// loop doubles the run time; PERFORMANCE.md), at most LineReader::kBatchLines of them, and
// returns their count: every CR or LF, except an LF right after a CR (the two end one
// line). A CR as the last byte is left for later, since only the next byte tells whether
// an LF belongs to it. base must be readable for a block beyond to.
size_t findLineEndsAhead(const char* base, size_t from, size_t to, size_t* ends) {
    size_t count = 0;
    size_t lineFeedOfCarriageReturn = SIZE_MAX;
    for (size_t block = from; block < to; block += 32) {
        uint32_t mask = bytesEqualEither32(base + block, '\n', '\r');
        if (to - block < 32) mask &= (uint32_t{1} << (to - block)) - 1;
        while (mask != 0) {
            const size_t at = block + firstSetBit(mask);
            mask &= mask - 1;
            if (at == lineFeedOfCarriageReturn) continue;
            if (base[at] == '\r') {
                if (at + 1 == to) return count;
                if (base[at + 1] == '\n') lineFeedOfCarriageReturn = at + 1;
            }
            ends[count++] = at;
            if (count == LineReader::kBatchLines) return count;
        }
    }
    return count;
}

// Reads more bytes behind dataEnd, first moving the unread rest to the front and
// growing the buffer when the rest fills it (a line is always read whole).
void fillBuffer(LineReader& reader) {
    if (reader.lineStart > 0) {
        size_t rest = reader.dataEnd - reader.lineStart;
        std::memmove(reader.buffer.get(), reader.buffer.get() + reader.lineStart, rest);
        reader.lineStart = 0;
        reader.dataEnd = rest;
    }
    if (reader.dataEnd == reader.capacity) {
        size_t grown = reader.capacity * 2;
        std::unique_ptr<char[]> larger = newBuffer(grown);
        std::memcpy(larger.get(), reader.buffer.get(), reader.dataEnd);
        reader.buffer = std::move(larger);
        reader.capacity = grown;
    }
    for (;;) {
        ssize_t n = ::read(reader.fd, reader.buffer.get() + reader.dataEnd,
                           reader.capacity - reader.dataEnd);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ioFailure("read", reader.path, errno);
        if (n == 0) reader.endOfInput = true;
        reader.dataEnd += static_cast<size_t>(n);
        return;
    }
}

}  // namespace

bool openLineReader(LineReader& reader, const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    reader.fd = fd;
    reader.path = path;
    if (!reader.buffer || reader.capacity != kReadBlockSize) {
        // A buffer grown for one very long line is not kept for the next file.
        reader.buffer = newBuffer(kReadBlockSize);
        reader.capacity = kReadBlockSize;
    }
    reader.lineStart = 0;
    reader.dataEnd = 0;
    reader.endOfInput = false;
    reader.nextLineEnd = reader.lineEndCount = 0;
    return true;
}

std::string_view readLineOrEmpty(LineReader& reader) {
    std::string_view line;
    return readLine(reader, line) ? line : std::string_view();
}

bool readLineAfterBatch(LineReader& reader, std::string_view& line) {
    size_t scanned = reader.lineStart;  // bytes before it hold no whole line end
    for (;;) {
        reader.lineEndCount =
            findLineEndsAhead(reader.buffer.get(), scanned, reader.dataEnd, reader.lineEnds.data());
        reader.nextLineEnd = 0;
        if (reader.lineEndCount > 0) return readLine(reader, line);
        const char* base = reader.buffer.get();
        if (reader.endOfInput) {
            if (reader.lineStart == reader.dataEnd) return false;
            // The last line needs no line end; a CR as the last byte still ends it.
            const size_t end = reader.dataEnd - (base[reader.dataEnd - 1] == '\r');
            line = std::string_view(base + reader.lineStart, end - reader.lineStart);
            reader.lineStart = reader.dataEnd;
            return true;
        }
        // A CR as the last byte read is scanned again once its next byte is known.
        size_t kept = reader.dataEnd - reader.lineStart;
        if (kept > 0 && base[reader.dataEnd - 1] == '\r') --kept;
        fillBuffer(reader);
        scanned = reader.lineStart + kept;
    }
}

void closeLineReader(LineReader& reader) {
    if (reader.fd < 0) return;
    int fd = reader.fd;
    reader.fd = -1;
    if (::close(fd) != 0) throw ioFailure("close", reader.path, errno);
}

LineReader::~LineReader() {
    if (fd >= 0) ::close(fd);
}
