// Tests of the line rules on writing: one LF per line, bytes unchanged, large lines.
#include "io/line_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/run_failure.h"

namespace {

// Writes real files in the temporary folder and compares their bytes, sizes and permissions with
// what the writer was given. Each test takes a fresh name from the process id and a counter, so
// that tests running side by side do not meet, and removes its file at the end. The last test uses
// a device that refuses every write to reach the failure path.
std::string temporaryPath() {
    static int counter = 0;
    return std::filesystem::temp_directory_path().string() + "/sl-writer-" +
           std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(LineWriter, EveryLineEndsInOneLineFeed) {
    std::string path = temporaryPath();
    LineWriter writer;
    ASSERT_TRUE(createLineWriter(writer, path));
    writeLine(writer, "a,b");
    writeLine(writer, "");
    writeBytes(writer, "pie");
    writeBytes(writer, "ces");
    // Ends the line begun by the two writeBytes calls, so the pieces and these three bytes form
    // one line.
    writeLine(writer, std::string("\0\x1a\r", 3));
    closeLineWriter(writer);
    // The length is given because the text holds a NUL: 4 bytes for the first line, 1 for the
    // empty one, 10 for the last.
    EXPECT_EQ(contentOf(path), std::string("a,b\n\npieces\0\x1a\r\n", 15));
    std::remove(path.c_str());
}

TEST(LineWriter, LinesLargerThanTheBufferArriveWhole) {
    std::string path = temporaryPath();
    // Three times the 1 MiB buffer and a little more, so this line goes straight to the file after
    // the buffered "first" is flushed.
    std::string big(3 * 1024 * 1024 + 5, 'q');
    LineWriter writer;
    ASSERT_TRUE(createLineWriter(writer, path));
    writeLine(writer, "first");
    writeLine(writer, big);
    // 2,200,000 bytes in all, enough to fill the buffer more than once with short lines.
    for (int i = 0; i < 200000; ++i) writeLine(writer, "0123456789");
    closeLineWriter(writer);
    std::string content = contentOf(path);
    ASSERT_EQ(content.size(), 6 + big.size() + 1 + 200000 * 11);
    EXPECT_EQ(content.substr(0, 6), "first\n");
    EXPECT_EQ(content.substr(6, big.size() + 1), big + "\n");
    EXPECT_EQ(content.substr(content.size() - 11), "0123456789\n");
    std::remove(path.c_str());
}

TEST(LineWriter, CreationEmptiesAnOldFileAndHonoursTheMask) {
    std::string path = temporaryPath();
    std::ofstream(path) << "old content that must go\n";
    LineWriter writer;
    ASSERT_TRUE(createLineWriter(writer, path));
    writeLine(writer, "new");
    closeLineWriter(writer);
    EXPECT_EQ(contentOf(path), "new\n");
    std::remove(path.c_str());
    // Read and write for everyone, less the file-creation mask.
    for (const auto& [mask, mode] :
         {std::pair<mode_t, mode_t>{022, 0644}, {002, 0664}, {0, 0666}}) {
        const std::string fresh = temporaryPath();
        // The mask belongs to the whole process, so it is put back before an assertion can leave
        // the test.
        const mode_t previousMask = ::umask(mask);
        const bool created = createLineWriter(writer, fresh);
        ::umask(previousMask);
        ASSERT_TRUE(created);
        closeLineWriter(writer);
        struct stat status;
        ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
        // The file type bits are cut off first; mask 022 takes the write bits of group and others
        // from 0666, leaving 0644.
        EXPECT_EQ(status.st_mode & 0777, mode) << "umask " << mask;
        std::remove(fresh.c_str());
    }
}

TEST(LineWriter, CannotCreateInAMissingFolder) {
    LineWriter writer;
    EXPECT_FALSE(createLineWriter(writer, temporaryPath() + "/missing/x.csv"));
    EXPECT_FALSE(isOpen(writer));
}

}  // namespace

namespace {

TEST(LineWriter, AFailedWriteEndsTheRunWithCode217) {
    LineWriter writer;
    ASSERT_TRUE(createLineWriter(writer, "/dev/full"));
    // These 22 bytes fit the buffer, so the failure shows only when closing flushes them.
    writeLine(writer, "data that cannot land");
    try {
        closeLineWriter(writer);
        ADD_FAILURE() << "a write to a full device went through";
    } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.exitCode, 217);
        EXPECT_EQ(failure.message,
                  "I/O error: cannot write file /dev/full: No space left on device");
    }
}

}  // namespace
