// Fuzz target: the line reader and writer on arbitrary bytes, CR/LF mixes and lines
// longer than the reader's block.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "io/line_reader.h"
#include "io/line_writer.h"

namespace {

// Room for lines four times as long as the reader's 256 KiB block, so that its buffer
// grows twice within one line.
constexpr size_t kMaxFileSize = 1024 * 1024;

// The file bytes from the fuzz input: each byte stands for itself, except that FE k c
// stands for (k + 1) * 1024 copies of c, so that a short input can make a line longer
// than the reader's block; for a CR or LF only k + 1 copies, as a million lines would
// only slow the search down.
void expandInput(const uint8_t* data, size_t size, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFE && i + 2 < size) {
            const char byte = static_cast<char>(data[i + 2]);
            size_t copies = static_cast<size_t>(data[i + 1]) + 1;
            if (byte != '\r' && byte != '\n') copies *= 1024;
            if (bytes.size() + copies > kMaxFileSize) copies = kMaxFileSize - bytes.size();
            bytes.append(copies, byte);
            i += 2;
        } else if (bytes.size() < kMaxFileSize) {
            bytes.push_back(static_cast<char>(data[i]));
        }
    }
}

// Position after the line end that starts at position; the line rules: LF, CR, CR LF.
size_t skipLineEnd(const std::string& bytes, size_t position) {
    if (position == bytes.size()) return position;  // the last line needs no line end
    if (bytes[position] == '\n') return position + 1;
    if (bytes[position] != '\r') propertyFailed("a line stops at a line end", escapedBytes(bytes));
    ++position;
    if (position < bytes.size() && bytes[position] == '\n') ++position;
    return position;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept from input to input: growing megabyte strings afresh each time costs more
    // than the whole check.
    static std::string bytes, expectedOutput, output;
    expandInput(data, size, bytes);
    const std::string inputPath = fuzzFolder() + "/input";
    const std::string outputPath = fuzzFolder() + "/output";
    writeFile(inputPath, bytes);

    // Reading: the lines, each followed by the line end it had, give back the file. Every
    // other input, the reader also counts each line's commas and looks for where an older
    // empty marker ("--.-", "---.-") may stand: the count must be right for every line, and
    // no line with such a marker may be missed.
    static LineReader reader;  // reused, as the program reuses its readers
    reader.countCommas = size % 2 == 1;
    FUZZ_REQUIRE(openLineReader(reader, inputPath), inputPath);
    static LineWriter writer;
    FUZZ_REQUIRE(createLineWriter(writer, outputPath), outputPath);
    expectedOutput.clear();
    size_t position = 0;
    std::string_view line;
    while (readLine(reader, line)) {
        FUZZ_REQUIRE(position < bytes.size(), "a line after the end of the file");
        FUZZ_REQUIRE(line.find_first_of("\r\n") == std::string_view::npos, escapedBytes(line));
        FUZZ_REQUIRE(std::string_view(bytes).substr(position, line.size()) == line,
                     escapedBytes(bytes));
        if (reader.countCommas) {
            FUZZ_REQUIRE(commasOfLastLine(reader) ==
                             static_cast<size_t>(std::count(line.begin(), line.end(), ',')),
                         escapedBytes(line));
            const bool olderMarker = line.find("--.-") != std::string_view::npos;
            FUZZ_REQUIRE(!olderMarker || olderMarkersMayStand(reader), escapedBytes(line));
        }
        position = skipLineEnd(bytes, position + line.size());
        writeLine(writer, line);
        expectedOutput.append(line);
        expectedOutput.push_back('\n');
    }
    FUZZ_REQUIRE(position == bytes.size(), "the reader stopped before the end of the file");
    FUZZ_REQUIRE(!readLine(reader, line), "a line after the end was reported");
    closeLineReader(reader);

    // Writing: every line ends in one LF, whatever it ended in when read.
    closeLineWriter(writer);
    output = readFile(outputPath);
    FUZZ_REQUIRE(output == expectedOutput, escapedBytes(bytes));
    return 0;
}
