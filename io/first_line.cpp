// Reading the first line of a file with small reads.
#include "io/first_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/line_reader.h"
#include "io/run_failure.h"

namespace {

// A header line is a few hundred bytes; longer ones take more reads.
constexpr size_t kSmallRead = 4096;

// Closes the file on every way out.
struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

FirstLineOutcome readFirstLine(const std::string& path, std::string& line, FileIdentity& identity) {
    line.clear();
    OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return FirstLineOutcome::cannotOpen;
    struct stat status;
    if (::fstat(file.fd, &status) != 0) return FirstLineOutcome::cannotOpen;
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;  // the caller's reason; closing the folder leaves errno alone
        return FirstLineOutcome::cannotOpen;
    }
    identity = FileIdentity{path, status.st_dev, status.st_ino};
    char buffer[kSmallRead];
    bool anyByte = false;
    bool zerosLeftOut = false;
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ioFailure("read", path, errno);
        if (n == 0) break;
        std::string_view bytes(buffer, static_cast<size_t>(n));
        // Zero bytes that begin the line are left out, as the line reader leaves them out
        // of the station file's lines; a line of nothing else is no header.
        if (!anyByte) {
            const size_t zeros = leadingZeroCount(bytes.data(), bytes.size());
            zerosLeftOut |= zeros != 0;
            bytes.remove_prefix(zeros);
            if (bytes.empty()) continue;
        }
        anyByte = true;
        const size_t end = bytes.find_first_of("\r\n");
        line.append(bytes.substr(0, end));
        if (end != std::string_view::npos) break;
    }
    if (!anyByte || (zerosLeftOut && line.empty())) return FirstLineOutcome::noLine;
    if (::close(file.fd) != 0) {
        file.fd = -1;
        throw ioFailure("close", path, errno);
    }
    file.fd = -1;
    return FirstLineOutcome::line;
}
