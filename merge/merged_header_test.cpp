// Tests of the built-in special parts of the merged header.
#include "merge/merged_header.h"

#include <gtest/gtest.h>

namespace {

// Asks for the special header parts from a folder that does not exist and checks the built-in text
// by its size, its opening bytes and how often certain patterns occur.
size_t occurrences(const std::string& text, std::string_view pattern) {
    size_t count = 0;
    // The search resumes one byte after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) {
        ++count;
    }
    return count;
}

TEST(MergedHeader, BuiltInPartsWhenNoSensorFileIsFound) {
    const std::string special = buildSpecialPart("/nonexistent-strataloom-folder/");
    EXPECT_EQ(special.size(), 475u);
    EXPECT_EQ(occurrences(special, "\xE2\x84\x83"), 9u);
    EXPECT_EQ(occurrences(special, "\xF8"), 0u);
    EXPECT_EQ(occurrences(special, ","), 31u);
    EXPECT_EQ(special.substr(0, 30), ",Thunder count,Thunder distanc");
    EXPECT_EQ(buildSpecial1Part("/nonexistent-strataloom-folder/"), kBuiltInSpecial1Header);
}

}  // namespace
