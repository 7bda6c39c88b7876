// Fuzz target: the field splitter on arbitrary lines and separators, one table reused.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "text/field_splitter.h"

namespace {

// The fields of a non-empty line, cut the plain way: a separator at the very end gives
// no empty last field.
std::vector<std::string_view> plainSplit(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t found = line.find(separator, start);
        if (found == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, found - start));
        start = found + 1;
        if (start == line.size()) return fields;
    }
}

void checkTable(const FieldTable& table, int count, const std::vector<std::string_view>& fields,
                std::string_view line) {
    const int expectedCount = static_cast<int>(fields.size());
    FUZZ_REQUIRE(count == expectedCount, escapedBytes(line));
    for (int number = 1; number <= count; ++number) {
        std::string_view expected =
            fields[static_cast<size_t>(number - 1)].substr(0, kMaxFieldLength);
        FUZZ_REQUIRE(fieldAt(table, number) == expected, escapedBytes(line));
    }
    // Field 0 and the fields above the count are empty.
    FUZZ_REQUIRE(fieldAt(table, 0).empty(), escapedBytes(line));
    for (int number = count + 1; number <= count + 2; ++number) {
        FUZZ_REQUIRE(fieldAt(table, number).empty(), escapedBytes(line));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    static FieldTable table;  // one table for every input, as the program keeps its tables
    // The separator is the comma in the program; any byte must work the same way.
    const char separator = input.ConsumeBool() ? ',' : input.ConsumeIntegral<char>();
    while (input.remaining_bytes() > 0) {
        const std::string line = input.ConsumeRandomLengthString(8192);
        const FieldTable before = table;
        const int count = splitFields(table, separator, line);
        if (line.empty()) {
            // An empty line leaves the table exactly as it was.
            FUZZ_REQUIRE(count == 0, "an empty line counts no field");
            FUZZ_REQUIRE(table.count == before.count, "an empty line keeps the count");
            for (int number = 0; number <= before.count + 1; ++number) {
                FUZZ_REQUIRE(fieldAt(table, number) == fieldAt(before, number),
                             "an empty line keeps every field");
            }
            continue;
        }
        checkTable(table, count, plainSplit(line, separator), line);
    }
    return 0;
}
