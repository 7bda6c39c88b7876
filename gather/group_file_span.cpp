// Reads the first and the last time of a group file without reading it whole.
#include "gather/group_file_span.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "io/line_reader.h"
#include "io/run_failure.h"

namespace {

// The last line's time key stands in the file's final block.
constexpr size_t kTailBlock = 4096;

// The bytes up to the first comma; empty when there is none.
std::string timeOf(std::string_view line) {
    const size_t comma = line.find(',');
    return comma == std::string_view::npos ? std::string() : std::string(line.substr(0, comma));
}

// The time of the file's last line that is not empty.
std::string lastTime(const LineReader& reader) {
    struct stat status;
    if (::fstat(reader.fd, &status) != 0) throw ioFailure("read", reader.path, errno);
    const off_t start = status.st_size > off_t(kTailBlock) ? status.st_size - off_t(kTailBlock) : 0;
    std::string bytes(kTailBlock, '\0');
    ssize_t n;
    do {
        n = ::pread(reader.fd, bytes.data(), bytes.size(), start);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw ioFailure("read", reader.path, errno);
    std::string_view tail(bytes.data(), static_cast<size_t>(n));
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.remove_suffix(1);
    const size_t lastStart = tail.find_last_of("\r\n");
    return timeOf(lastStart == std::string_view::npos ? tail : tail.substr(lastStart + 1));
}

}  // namespace

std::optional<TimeSpan> groupFileTimeSpan(const std::string& path) {
    LineReader reader;
    // Opened as the merge opens it: what it would not read is not named here either, and
    // an error that would end the merge ends the run here.
    switch (openLeftFile(reader, path)) {
        case LeftFileOpening::opened:
            break;
        case LeftFileOpening::missing:
        case LeftFileOpening::notRegular:
            return std::nullopt;
        case LeftFileOpening::failed:
            throw cannotOpenFile(path, errno);
    }
    TimeSpan span;
    std::string_view line;
    if (readLine(reader, line) && readLine(reader, line)) {
        span.first = timeOf(line);
        span.last = lastTime(reader);
        if (span.last.empty()) span.last = span.first;
    }
    closeLineReader(reader);
    return span;
}
