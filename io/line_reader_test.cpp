// Tests of the line rules on reading: every line-end form, block boundaries, long lines.
#include "io/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_random.h"

namespace {

std::string temporaryPath() {
    static int counter = 0;
    return std::filesystem::temp_directory_path().string() + "/sl-reader-" +
           std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

void writeBytesTo(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

std::vector<std::string> readAllLines(const std::string& bytes) {
    std::string path = temporaryPath();
    writeBytesTo(path, bytes);
    LineReader reader;
    EXPECT_TRUE(openLineReader(reader, path));
    std::vector<std::string> lines;
    std::string_view line;
    while (readLine(reader, line)) lines.emplace_back(line);
    closeLineReader(reader);
    std::remove(path.c_str());
    return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, LineEndForms) {
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r", {"a"}},
        {"a\r\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        // LF CR ends two lines, the second one empty.
        {"a\n\rb", {"a", "", "b"}},
        // Two line ends in a row give an empty line; one at the end of the file does not.
        {"a\n\n", {"a", ""}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"\r\n", {""}},
        {"\r\r", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        // NUL and 0x1A are ordinary bytes.
        {std::string("a\0b\x1a\n\x1a", 6), {std::string("a\0b\x1a", 4), "\x1a"}},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(readAllLines(bytes), expected) << "input of " << bytes.size() << " bytes";
    }
}

// Each line of bytes read with leading zeros left out, with the count of zeros left out.
std::vector<std::pair<std::string, size_t>> readLinesLeavingOutZeros(const std::string& bytes,
                                                                     size_t* capacity = nullptr) {
    std::string path = temporaryPath();
    writeBytesTo(path, bytes);
    LineReader reader;
    reader.leavesOutLeadingZeros = true;
    reader.countCommas = true;
    EXPECT_TRUE(openLineReader(reader, path));
    std::vector<std::pair<std::string, size_t>> lines;
    std::string_view line;
    while (readLine(reader, line)) {
        lines.emplace_back(line, reader.leadingZerosOfLastLine);
        EXPECT_EQ(commasOfLastLine(reader),
                  static_cast<size_t>(std::count(line.begin(), line.end(), ',')));
    }
    if (capacity != nullptr) *capacity = reader.capacity;
    closeLineReader(reader);
    std::remove(path.c_str());
    return lines;
}

TEST(LineReader, ZerosThatBeginALineAreLeftOutAndCounted) {
    using Counted = std::vector<std::pair<std::string, size_t>>;
    const std::string zeros4k(4096, '\0');
    const std::pair<std::string, Counted> cases[] = {
        // A zero-filled tail after the last line, with or without a line end.
        {"a,1\n" + zeros4k, {{"a,1", 0}, {"", 4096}}},
        {"a,1\n" + zeros4k + "\n", {{"a,1", 0}, {"", 4096}}},
        // The console went on writing after the stretch.
        {"a,1\r\n" + zeros4k + "b,2\r\nc,3\r\n", {{"a,1", 0}, {"b,2", 4096}, {"c,3", 0}}},
        {std::string("\0\0a,1\r\0\r\n", 9), {{"a,1", 2}, {"", 1}}},
        // A zero inside a line stays.
        {std::string("a\0,1\n", 5), {{std::string("a\0,1", 4), 0}}},
        {"", {}},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(readLinesLeavingOutZeros(bytes), expected);
    }
    // Without the switch every byte is a byte of its line.
    EXPECT_EQ(readAllLines(std::string("\0\0a\n", 4)), Lines{std::string("\0\0a", 3)});
}

TEST(LineReader, AStretchOfZerosLongerThanTheBufferIsNeverHeld) {
    // 8 MiB of zeros, many times the reader's buffer, begun at every place of a block.
    for (size_t before : {0u, 1u, 31u, 32u, 33u}) {
        SCOPED_TRACE(before);
        const std::string bytes =
            std::string(before, 'x') + "\n" + std::string(8 << 20, '\0') + "b\n";
        size_t capacity = 0;
        const auto lines = readLinesLeavingOutZeros(bytes, &capacity);
        const std::vector<std::pair<std::string, size_t>> expected = {{std::string(before, 'x'), 0},
                                                                      {"b", size_t{8} << 20}};
        EXPECT_EQ(lines, expected);
        EXPECT_LT(capacity, size_t{1} << 20);
    }
}

TEST(LineReader, LineEndsAcrossBlockBoundaries) {
    // Put every line-end form at every offset around the 256 KiB read block.
    const size_t block = 256 * 1024;
    for (const std::string lineEnd : {"\n", "\r", "\r\n", "\n\r"}) {
        for (size_t offset = block - 3; offset <= block + 1; ++offset) {
            std::string bytes(offset, 'x');
            bytes += lineEnd + "tail" + lineEnd;
            Lines expected = {std::string(offset, 'x'), "tail"};
            if (lineEnd == "\n\r") expected = {std::string(offset, 'x'), "", "tail", ""};
            EXPECT_EQ(readAllLines(bytes), expected) << "offset " << offset;
        }
    }
}

TEST(LineReader, LinesOfSeveralMegabytesAreReadWhole) {
    std::string big(5 * 1024 * 1024 + 17, 'v');
    for (size_t i = 0; i < big.size(); i += 1000) big[i] = ',';
    Lines lines = readAllLines("head\r\n" + big + "\r\nshort\r\n" + big);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "head");
    EXPECT_EQ(lines[1], big);
    EXPECT_EQ(lines[2], "short");
    EXPECT_EQ(lines[3], big);
}

TEST(LineReader, ManyShortLines) {
    std::string bytes;
    Lines expected;
    for (int i = 0; i < 100000; ++i) {
        expected.push_back(std::to_string(i) + ",x");
        bytes += expected.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    EXPECT_EQ(readAllLines(bytes), expected);
}

TEST(LineReader, MissingFileAndDirectoryCannotBeOpened) {
    LineReader reader;
    EXPECT_FALSE(openLineReader(reader, temporaryPath() + "-missing"));
    EXPECT_FALSE(openLineReader(reader, std::filesystem::temp_directory_path().string()));
    EXPECT_FALSE(isOpen(reader));
}

TEST(LineReader, ReopeningStartsAfresh) {
    std::string first = temporaryPath();
    std::string second = temporaryPath();
    writeBytesTo(first, "one\rtwo\r");
    writeBytesTo(second, "\nthree\n");
    LineReader reader;
    std::string_view line;
    ASSERT_TRUE(openLineReader(reader, first));
    while (readLine(reader, line)) {
    }
    closeLineReader(reader);
    // The CR that ended the first file must not swallow the LF that starts the second.
    ASSERT_TRUE(openLineReader(reader, second));
    ASSERT_TRUE(readLine(reader, line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(readLine(reader, line));
    EXPECT_EQ(line, "three");
    EXPECT_FALSE(readLine(reader, line));
    closeLineReader(reader);
    std::remove(first.c_str());
    std::remove(second.c_str());
}

// The line rules one byte at a time, as the reference for random files.
Lines splitByTheRules(const std::string& bytes) {
    Lines lines;
    std::string current;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') {
            current += c;
            continue;
        }
        lines.push_back(current);
        current.clear();
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// Reads bytes with the commas counted, and checks each line's count and marker look against
// the line itself.
void expectCommasOfEveryLine(const std::string& bytes, int round) {
    std::string path = temporaryPath();
    writeBytesTo(path, bytes);
    LineReader reader;
    reader.countCommas = true;
    ASSERT_TRUE(openLineReader(reader, path));
    std::string_view line;
    size_t number = 0;
    while (readLine(reader, line)) {
        ++number;
        ASSERT_EQ(commasOfLastLine(reader),
                  static_cast<size_t>(std::count(line.begin(), line.end(), ',')))
            << "round " << round << " line " << number;
        // The look may say yes where no marker stands, never no where one does.
        if (line.find("--.-") != std::string_view::npos) {
            ASSERT_TRUE(olderMarkersMayStand(reader)) << "round " << round << " line " << number;
        }
    }
    closeLineReader(reader);
    std::remove(path.c_str());
}

TEST(LineReader, RandomFilesFollowTheLineRules) {
    TestRandom random{2024};
    for (int round = 0; round < 300; ++round) {
        // Mostly short lines, sometimes runs of line ends, sometimes long lines; every
        // tenth file larger than the read block. Commas, dashes and points stand between,
        // so that the counting scan meets them at every place of its blocks.
        const size_t size =
            round % 10 == 0 ? 300000 + random.next() % 300000 : random.next() % 3000;
        const unsigned lineEndEvery = 1 + random.next() % (round % 3 == 0 ? 4 : 120);
        std::string bytes(size, 'x');
        for (size_t i = 0; i < size; ++i) {
            if (random.next() % lineEndEvery == 0) {
                bytes[i] = "\r\n"[random.next() % 2];
            } else if (random.next() % 40 == 0 && i + 5 <= size) {
                const std::string_view marker = random.next() % 2 ? "--.-" : "---.-";
                bytes.replace(i, marker.size(), marker);
                i += marker.size() - 1;
            } else if (random.next() % 4 == 0) {
                bytes[i] = ",-."[random.next() % 3];
            }
        }
        ASSERT_EQ(readAllLines(bytes), splitByTheRules(bytes)) << "round " << round;
        expectCommasOfEveryLine(bytes, round);
    }
}

}  // namespace
