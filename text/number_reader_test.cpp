// Tests of the number reader: its syntax and its rounding through extended precision.
#include "text/number_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(NumberReader, Syntax) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"21.5", 21.5},
        {"68", 68},
        {"  68", 68},
        {"+5", 5},
        {"-40", -40},
        {"5.", 5},
        {".5", 0.5},
        {"0.1", 0x1.999999999999ap-4},
        {"1e2", 100},
        {"1E+2", 100},
        {"1e-2", 0x1.47ae147ae147bp-7},
        {"-1.25e-3", -0x1.47ae147ae147bp-10},
        {"007.50", 7.5},
        // A mantissa without digits reads as 0, with or without an exponent.
        {".", 0},
        {"+.", 0},
        {".e5", 0},
        {"e5", 0},
        // The exponent marker may not be last, but its digits may be missing.
        {"1e+", 1},
        {"1e-", 1},
        {"inf", kInfinity},
        {"+INF", kInfinity},
        {"-Inf", -kInfinity},
        {"  -iNF", -kInfinity},
    };
    for (const Case& c : cases) {
        double value = 12345;
        EXPECT_TRUE(readNumber(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(NumberReader, NotANumberWordsAndSignedZero) {
    for (const char* text : {"nan", "NaN", "-nAN", "+NAN", " nan"}) {
        double value = 0;
        EXPECT_TRUE(readNumber(text, value)) << text;
        EXPECT_TRUE(std::isnan(value)) << text;
    }
    for (const char* text : {"-0", "-.", "-0.000e7"}) {
        double value = 1;
        EXPECT_TRUE(readNumber(text, value)) << text;
        EXPECT_EQ(value, 0.0) << text;
        EXPECT_TRUE(std::signbit(value)) << text;
    }
}

TEST(NumberReader, Failures) {
    const char* const texts[] = {
        "",         " ",  "+",     "-",     "- 5",  "+ 5",  "21,5",  "68 ",          "\t68", "1e",
        "-e",       ".e", "1.2.3", "1e5.0", "1e2e", "0x10", "--",    "++1",          "+-1",  "inf ",
        "infinity", "na", "nanx",  "1 000", "5e 3", "1d5",  "1e+5e", "\xEF\xBC\x95", "1_0",
    };
    for (const char* text : texts) {
        double value = 12345;
        EXPECT_FALSE(readNumber(text, value)) << text;
        EXPECT_EQ(value, 12345) << text;
    }
    double value = 12345;
    EXPECT_FALSE(readNumber(std::string_view("5\0", 2), value));
}

TEST(NumberReader, RoundsToExtendedBeforeDouble) {
    // 1 + 2^-53 is the midpoint between 1 and the next double, and an 80-bit value. The
    // text lies just above it, far closer than half an 80-bit unit: the 80-bit reading is
    // the midpoint itself, which then rounds to the even double 1. strtod rounds the text
    // straight to a double and gives 1 + 2^-52.
    const char* justAboveMidpoint = "1.000000000000000111022302462515654042363166809082031251";
    double value = 0;
    ASSERT_TRUE(readNumber(justAboveMidpoint, value));
    EXPECT_EQ(value, 0x1p+0);
    EXPECT_EQ(std::strtod(justAboveMidpoint, nullptr), 0x1.0000000000001p+0);
}

TEST(NumberReader, RangeLimitsOfTheText) {
    struct Case {
        std::string text;
        double value;
    };
    const Case cases[] = {
        {"1e99999", kInfinity},
        {"-1e99999", -kInfinity},
        {"1e-99999", 0},
        {"1e999999999999999999999999999999", kInfinity},
        {"0e999999999999999999999999999999", 0},
        {"1e-999999999999999999999999999999", 0},
        // Finite as an 80-bit value, but beyond a double.
        {"1e4000", kInfinity},
        {"1e-400", 0},
        {"4.9e-324", 0x1p-1074},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        // Here the extended reading rounds to the same double as a direct one.
        {"1" + std::string(254, '0'), std::strtod("1e254", nullptr)},
        {"0." + std::string(250, '0') + "1e251", 1},
        {"0." + std::string(252, '0') + "1", std::strtod("1e-253", nullptr)},
        {std::string(100, '9') + "e-100", 1},
        {std::string(30, '1') + "." + std::string(30, '2'), 0x1.6704f4fab27ecp+96},
        // 1 + 2^-53 + 2^-64 is the midpoint of two extended values; its even neighbour
        // 1 + 2^-53 then rounds to the even double 1. Far past the 900 digits read exactly, a
        // non-zero digit still lifts it to the upper neighbour, which rounds up to 1 + 2^-52.
        {"1.0000000000000001110765125711399292640635394491255283355712890625", 1},
        {"1.0000000000000001110765125711399292640635394491255283355712890625" +
             std::string(900, '0') + "1",
         0x1.0000000000001p+0},
    };
    for (const Case& c : cases) {
        double value = 12345;
        EXPECT_TRUE(readNumber(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
