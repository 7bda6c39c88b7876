// Block-wise line reading with the line rules: LF, CR and CR LF end a line.
#include "gather/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/io_failure.h"

namespace {

// Hands out a file's lines as views into one read buffer, without copying them. A reader is
// opened, read until readLine returns false, then closed, and can be opened again for another
// file. The unread bytes lie between lineStart and dataEnd: readLine searches them for a line end
// and calls fillBuffer when they run out. A returned view holds only until the next readLine or
// open on that reader, since either may move, overwrite or free the bytes.
constexpr size_t kReadBlockSize = 256 * 1024;

#if defined(__x86_64__)
// Most machines have AVX2: 32 bytes per step. Chosen once, when the program starts.
__attribute__((target("avx2"))) const char* findLineEndAvx2(const char* from, const char* to) {
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    // Loads only whole blocks, so nothing at or past to is read: of 70 bytes, two steps take 64
    // and the byte loop the last 6.
    while (to - from >= 32) {
        __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        __m256i hits = _mm256_or_si256(_mm256_cmpeq_epi8(block, lineFeed),
                                       _mm256_cmpeq_epi8(block, carriageReturn));
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
        // Bit i of the mask stands for byte i, so the lowest set bit is the first line end: hits
        // at bytes 5 and 8 give 5.
        if (mask != 0) return from + __builtin_ctz(mask);
        from += 32;
    }
    for (; from < to; ++from) {
        if (*from == '\n' || *from == '\r') return from;
    }
    return to;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

// Returns the first CR or LF in [from, to), or to when there is none.
const char* findLineEnd(const char* from, const char* to) {
#if defined(__x86_64__)
    if (kHasAvx2) return findLineEndAvx2(from, to);
#endif
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (to - from >= 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi8(block, lineFeed), _mm_cmpeq_epi8(block, carriageReturn));
        int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
        from += 16;
    }
#endif
    for (; from < to; ++from) {
        if (*from == '\n' || *from == '\r') return from;
    }
    return to;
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
    // Without free room read would be asked for 0 bytes and return 0, which would pass for the end
    // of the file.
    if (reader.dataEnd == reader.capacity) {
        size_t grown = reader.capacity * 2;
        std::unique_ptr<char[]> larger(new char[grown]);
        std::memcpy(larger.get(), reader.buffer.get(), reader.dataEnd);
        reader.buffer = std::move(larger);
        reader.capacity = grown;
    }
    for (;;) {
        ssize_t n = ::read(reader.fd, reader.buffer.get() + reader.dataEnd,
                           reader.capacity - reader.dataEnd);
        if (n < 0 && errno == EINTR) continue;
        // The lines below rely on ioFailure not returning, as n is added to dataEnd.
        if (n < 0) ioFailure("read", reader.path, errno);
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
    // open succeeds on a directory and only read would fail, so it is refused here, where the
    // caller just gets false.
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    reader.fd = fd;
    reader.path = path;
    if (!reader.buffer || reader.capacity != kReadBlockSize) {
        // A buffer grown for one very long line is not kept for the next file.
        reader.buffer.reset(new char[kReadBlockSize]);
        reader.capacity = kReadBlockSize;
    }
    // State left from a file that was not read to its end must go: a set skipLineFeed would
    // swallow a line feed that opens the new file.
    reader.lineStart = 0;
    reader.dataEnd = 0;
    reader.skipLineFeed = false;
    reader.endOfInput = false;
    return true;
}

bool readLine(LineReader& reader, std::string_view& line) {
    if (reader.lineStart == reader.dataEnd && !reader.endOfInput) fillBuffer(reader);
    if (reader.skipLineFeed) {
        reader.skipLineFeed = false;
        if (reader.lineStart < reader.dataEnd && reader.buffer[reader.lineStart] == '\n') {
            ++reader.lineStart;
            // The skipped LF may have been the last byte in the buffer; without this refill the
            // next test would take that for the end of the file.
            if (reader.lineStart == reader.dataEnd && !reader.endOfInput) fillBuffer(reader);
        }
    }
    // A file that ends with a line end gives no extra empty line, and an empty file gives none at
    // all.
    if (reader.lineStart == reader.dataEnd) return false;

    size_t scanned = reader.lineStart;
    for (;;) {
        const char* base = reader.buffer.get();
        const char* end = findLineEnd(base + scanned, base + reader.dataEnd);
        if (end < base + reader.dataEnd) {
            size_t endPos = static_cast<size_t>(end - base);
            line = std::string_view(base + reader.lineStart, endPos - reader.lineStart);
            size_t next = endPos + 1;
            if (*end == '\r') {
                if (next < reader.dataEnd) {
                    if (base[next] == '\n') ++next;
                } else {
                    reader.skipLineFeed = true;  // the LF, if any, is still unread
                }
            }
            reader.lineStart = next;
            return true;
        }
        if (reader.endOfInput) {
            // The last line of a file needs no line end.
            line = std::string_view(base + reader.lineStart, reader.dataEnd - reader.lineStart);
            reader.lineStart = reader.dataEnd;
            return true;
        }
        // Kept as a length because fillBuffer moves the line to the front: with lineStart 200000
        // and dataEnd 262144, the search resumes at 62144 instead of 0, and no byte is searched
        // twice.
        size_t scannedLength = reader.dataEnd - reader.lineStart;
        fillBuffer(reader);
        scanned = reader.lineStart + scannedLength;
    }
}

void closeLineReader(LineReader& reader) {
    if (reader.fd < 0) return;
    int fd = reader.fd;
    // Cleared before close is tried, so that a later close of either kind does nothing even when
    // this one fails.
    reader.fd = -1;
    if (::close(fd) != 0) ioFailure("close", reader.path, errno);
}

void closeLineReaderQuietly(LineReader& reader) {
    if (reader.fd < 0) return;
    ::close(reader.fd);
    reader.fd = -1;
}
