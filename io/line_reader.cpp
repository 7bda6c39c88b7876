// Block-wise line reading with the line rules: LF, CR and CR LF end a line.
#include "io/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "io/byte_blocks.h"
#include "io/run_failure.h"

namespace {

constexpr size_t kReadBlockSize = 256 * 1024;

// A buffer of capacity bytes and the bytes readable past them; the old one, when given,
// moves into it. Throws the RunFailure of exit code 217 when memory runs out.
void allocateBuffer(LineReader& reader, size_t capacity) {
    char* bytes = static_cast<char*>(std::realloc(reader.buffer.get(), capacity + kReadablePast));
    if (bytes == nullptr) throw outOfMemory("reading", reader.path);
    reader.buffer.release();
    reader.buffer.reset(bytes);
    reader.capacity = capacity;
}

// Finds the line ends in base[from, to), 32 bytes at a time by block compares (a byte
// loop doubles the run time; PERFORMANCE.md), at most LineReader::kBatchLines of them, and
// returns their count: every CR or LF, except an LF right after a CR (the two end one
// line). A CR as the last byte is left for later, since only the next byte tells whether
// an LF belongs to it. base must be readable for a block beyond to.
STRATALOOM_SCAN_FOR_EACH_MACHINE size_t findLineEndsAhead(const char* base, size_t from, size_t to,
                                                          size_t* ends) {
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

// findLineEndsAhead that also counts the commas of each line found into commas (the first
// line has firstLineCommas before from) and tells whether a "-" stands beside a "." in the
// bytes it looked at. The commas are tallied per block and read off at each line end.
STRATALOOM_SCAN_FOR_EACH_MACHINE size_t findLineEndsCountingCommas(const char* base, size_t from,
                                                                   size_t to, size_t* ends,
                                                                   size_t* commas,
                                                                   size_t firstLineCommas,
                                                                   bool& markersMayStand) {
    size_t count = 0;
    size_t lineFeedOfCarriageReturn = SIZE_MAX;
    MatchTally tally = noTally();  // the commas from `from` to the block
    size_t commasAtLastEnd = 0 - firstLineCommas;
    ByteBlock pairs = noMatches();
    for (size_t block = from; block < to; block += 32) {
        const ByteBlock low = loadBlock(base + block);
        const ByteBlock high = loadBlock(base + block + kBlockBytes);
        uint32_t mask = bytesEqualEither(low, '\n', '\r') | bytesEqualEither(high, '\n', '\r')
                                                                << 16;
        if (to - block < 32) mask &= (uint32_t{1} << (to - block)) - 1;
        const MatchPair commasHere{matchesOf(low, ','), matchesOf(high, ',')};
        pairs = eitherOf(pairs, eitherOf(evenPairsOf(low, '-', '.'), evenPairsOf(high, '-', '.')));
        while (mask != 0) {
            const size_t bit = firstSetBit(mask);
            const size_t at = block + bit;
            mask &= mask - 1;
            if (at == lineFeedOfCarriageReturn) continue;
            if (base[at] == '\r') {
                if (at + 1 == to) goto done;
                if (base[at + 1] == '\n') lineFeedOfCarriageReturn = at + 1;
            }
            {
                const size_t commasAtEnd =
                    totalOf(addToTally(tally, matchesBefore(commasHere, bit)));
                commas[count] = commasAtEnd - commasAtLastEnd;
                commasAtLastEnd = commasAtEnd;
            }
            ends[count++] = at;
            if (count == LineReader::kBatchLines) goto done;
        }
        tally = addToTally(tally, commasHere);
    }
done:
    markersMayStand = anyByteSet(pairs);
    return count;
}

// Moves the start of the next line over the zero bytes there, as far as bytes were read,
// and counts them: a stretch of zeros longer than the buffer is never held whole.
void dropZerosAtLineStart(LineReader& reader) {
    const size_t zeros =
        leadingZeroCount(reader.buffer.get() + reader.lineStart, reader.dataEnd - reader.lineStart);
    reader.lineStart += zeros;
    reader.zerosBeforeLine += zeros;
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
    if (reader.dataEnd == reader.capacity) allocateBuffer(reader, reader.capacity * 2);
    for (;;) {
        ssize_t n = ::read(reader.fd, reader.buffer.get() + reader.dataEnd,
                           reader.capacity - reader.dataEnd);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ioFailure("read", reader.path, errno);
        if (n == 0) reader.endOfInput = true;
        reader.dataEnd += static_cast<size_t>(n);
        // The block scans read up to kReadablePast bytes past the data; what they find there
        // never changes a result, but bytes that were never written would make every run
        // look faulty under a memory checker, which would then hide real faults.
        std::memset(reader.buffer.get() + reader.dataEnd, 0, kReadablePast);
        return;
    }
}

// Makes the reader read the open file fd from its start.
void startReading(LineReader& reader, int fd, const std::string& path) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    reader.fd = fd;
    reader.path = path;
    if (!reader.buffer || reader.capacity != kReadBlockSize) {
        // A buffer grown for one very long line is not kept for the next file.
        reader.buffer.reset();
        allocateBuffer(reader, kReadBlockSize);
    }
    reader.lineStart = 0;
    reader.dataEnd = 0;
    reader.endOfInput = false;
    reader.nextLineEnd = reader.lineEndCount = 0;
    reader.zerosBeforeLine = reader.leadingZerosOfLastLine = 0;
}

}  // namespace

bool openLineReader(LineReader& reader, const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    const bool unknown = ::fstat(fd, &status) != 0;
    if (unknown || S_ISDIR(status.st_mode)) {
        const int error = unknown ? errno : EISDIR;
        ::close(fd);
        errno = error;
        return false;
    }
    startReading(reader, fd, path);
    return true;
}

LeftFileOpening openLeftFile(LineReader& reader, const std::string& path) {
    // O_NONBLOCK: a named pipe opens at once instead of waiting for a writer, and is then
    // seen for what it is.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return LeftFileOpening::missing;
        // O_NOFOLLOW refuses a link as the last part of the path with ELOOP.
        return errno == ELOOP ? LeftFileOpening::notRegular : LeftFileOpening::failed;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return LeftFileOpening::failed;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return LeftFileOpening::notRegular;
    }
    // Reads of a regular file never wait, but the reader expects blocking reads all the same.
    if (::fcntl(fd, F_SETFL, O_RDONLY) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return LeftFileOpening::failed;
    }
    startReading(reader, fd, path);
    return LeftFileOpening::opened;
}

std::string_view readLineOrEmpty(LineReader& reader) {
    std::string_view line;
    return readLine(reader, line) ? line : std::string_view();
}

size_t leadingZeroCount(const char* text, size_t size) {
    size_t count = 0;
    // Whole blocks only where the text goes on past them: the bytes after it may be zeros too.
    while (size - count >= 32 && bytesEqual32(text + count, '\0') == UINT32_MAX) count += 32;
    while (count < size && text[count] == '\0') ++count;
    return count;
}

bool readLineAfterBatch(LineReader& reader, std::string_view& line) {
    size_t scanned = reader.lineStart;  // bytes before it hold no whole line end
    for (;;) {
        if (reader.leavesOutLeadingZeros && reader.lineStart < reader.dataEnd &&
            reader.buffer.get()[reader.lineStart] == '\0') {
            dropZerosAtLineStart(reader);
            scanned = std::max(scanned, reader.lineStart);
        }
        if (reader.countCommas) {
            // The start of the line that a scan before the last refill looked at already.
            const std::string_view start(reader.buffer.get() + reader.lineStart,
                                         scanned - reader.lineStart);
            const size_t before = static_cast<size_t>(std::count(start.begin(), start.end(), ','));
            reader.lineEndCount = findLineEndsCountingCommas(
                reader.buffer.get(), scanned, reader.dataEnd, reader.lineEnds.data(),
                reader.lineCommas.data(), before, reader.markersMayStand);
            // A "-." or ".-" across the place where the scan went on is seen here too.
            const size_t across = std::min<size_t>(scanned - reader.lineStart, 1);
            reader.markersMayStand |=
                dashBesidePoint(std::string_view(start.data(), start.size() + across));
        } else {
            reader.lineEndCount = findLineEndsAhead(reader.buffer.get(), scanned, reader.dataEnd,
                                                    reader.lineEnds.data());
        }
        reader.nextLineEnd = 0;
        if (reader.lineEndCount > 0) return readLine(reader, line);
        const char* base = reader.buffer.get();
        if (reader.endOfInput) {
            // Zeros up to the end of the file are a last line of nothing else.
            if (reader.lineStart == reader.dataEnd && reader.zerosBeforeLine == 0) return false;
            // The last line needs no line end; a CR as the last byte still ends it.
            const size_t end = reader.dataEnd - (reader.lineStart < reader.dataEnd &&
                                                 base[reader.dataEnd - 1] == '\r');
            line = std::string_view(base + reader.lineStart, end - reader.lineStart);
            reader.lineStart = reader.dataEnd;
            if (reader.leavesOutLeadingZeros) leaveOutLeadingZeros(reader, line);
            if (reader.countCommas) {
                reader.lineCommas[0] =
                    static_cast<size_t>(std::count(line.begin(), line.end(), ','));
                reader.markersMayStand = dashBesidePoint(line);
                reader.nextLineEnd = reader.lineEndCount = 1;
            }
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
