// Tests of the time key and the key comparison.
#include "text/time_key.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TimeKey, UpToAndIncludingTheFirstComma) {
    EXPECT_EQ(timeKeyOf("2021/05/01 00:05,21.5,3"), "2021/05/01 00:05,");
    EXPECT_EQ(timeKeyOf(",x"), ",");
    EXPECT_EQ(timeKeyOf("no comma"), "");
    EXPECT_EQ(timeKeyOf(""), "");
    std::string longKey(40000, 'k');
    EXPECT_EQ(timeKeyOf(longKey + ",v").size(), 40001u);
}

TEST(TimeKey, ComparisonFindsADifferenceAtEveryPosition) {
    // Every length that the word compares cover, and beyond, with one byte changed at
    // each position in turn.
    for (size_t length = 0; length <= 40; ++length) {
        std::string a(length, 'a');
        for (size_t i = 0; i < length; ++i) a[i] = static_cast<char>('0' + i % 10);
        EXPECT_TRUE(sameTimeKey(a, std::string(a))) << length;
        EXPECT_FALSE(sameTimeKey(a, a + "x")) << length;
        for (size_t at = 0; at < length; ++at) {
            std::string b = a;
            b[at] = static_cast<char>(b[at] ^ 0x80);
            EXPECT_FALSE(sameTimeKey(a, b)) << length << " at " << at;
        }
    }
}

TEST(TimeKey, EmptyViewsWithoutAnAddress) {
    // An empty line, as the reader hands it out at the end of a side file, may be a view
    // without an address; so is the key of a line without a comma. The key kept from an
    // earlier line is an empty string. All of them stand for "no key".
    EXPECT_EQ(timeKeyOf(std::string_view()), "");
    const std::string kept;
    EXPECT_TRUE(sameTimeKey(timeKeyOf("no comma"), kept));
    EXPECT_TRUE(sameTimeKey(std::string_view(), std::string_view()));
    EXPECT_FALSE(sameTimeKey(std::string_view(), ","));
}

}  // namespace
