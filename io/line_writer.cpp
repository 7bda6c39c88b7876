// Buffered line writing: every line ends in one LF.
#include "io/line_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "io/run_failure.h"
#include "io/write_all.h"

namespace {

// Collects output in one block of memory and hands it to the descriptor when the next piece no
// longer fits, so short lines cost no system call each. The inline functions of the header fill
// the same buffer and come here only when room is short. A writer must be opened before anything
// is written, and what is still buffered reaches the file only through closeLineWriter.
constexpr size_t kWriteBlockSize = 1024 * 1024;

void flushBuffer(LineWriter& writer) {
    if (writer.used == 0) return;
    if (!writeAll(writer.fd, writer.buffer.get(), writer.used)) {
        throw ioFailure("write", writer.path, errno);
    }
    // Reached only after a complete write; a failed one throws first and leaves the count as it
    // was.
    writer.used = 0;
}

bool openLineWriter(LineWriter& writer, const std::string& path, int flags) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    if (fd < 0) return false;
    writer.fd = fd;
    writer.path = path;
    // A writer opened again keeps its buffer, including one that grew for a long line.
    if (!writer.buffer) {
        writer.buffer.reset(new char[kWriteBlockSize]);
        writer.capacity = kWriteBlockSize;
    }
    writer.used = 0;
    return true;
}

}  // namespace

bool createLineWriter(LineWriter& writer, const std::string& path) {
    return openLineWriter(writer, path, O_TRUNC);
}

bool createNewLineWriter(LineWriter& writer, const std::string& path) {
    return openLineWriter(writer, path, O_EXCL);
}

void writeBytes(LineWriter& writer, std::string_view bytes) {
    if (bytes.size() > writer.capacity - writer.used) {
        flushBuffer(writer);
        // The flush above has already sent the earlier bytes, so writing past the buffer keeps the
        // order.
        if (bytes.size() >= writer.capacity) {
            // Too large to gain from the buffer: straight to the file.
            if (!writeAll(writer.fd, bytes.data(), bytes.size())) {
                throw ioFailure("write", writer.path, errno);
            }
            return;
        }
    }
    std::memcpy(writer.buffer.get() + writer.used, bytes.data(), bytes.size());
    writer.used += bytes.size();
}

void writeLineTheLongWay(LineWriter& writer, std::string_view line) {
    writeBytes(writer, line);
    writeBytes(writer, "\n");
}

char* lineSpaceTheLongWay(LineWriter& writer, size_t maxBytes) {
    flushBuffer(writer);
    // The extra byte is for the LF that commitLine puts after the line.
    if (maxBytes + 1 > writer.capacity) {
        try {
            writer.buffer.reset(new char[maxBytes + 1]);
        } catch (const std::bad_alloc&) {
            throw outOfMemory("writing", writer.path);
        }
        writer.capacity = maxBytes + 1;
    }
    return writer.buffer.get() + writer.used;
}

void closeLineWriter(LineWriter& writer) {
    if (writer.fd < 0) return;
    flushBuffer(writer);
    int fd = writer.fd;
    // Cleared before the close, so that the destructor does not close the same number again when a
    // failure throws.
    writer.fd = -1;
    if (::close(fd) != 0) throw ioFailure("close", writer.path, errno);
}

LineWriter::~LineWriter() {
    if (fd >= 0) ::close(fd);
}
