// Tests of ExtendedFloat: the bits of its readings, products, quotients and doubles, the
// same on every machine (the x87 comparison of text/extended_float_x87_test.cpp gave them).
#include "text/extended_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <limits>
#include <string>

namespace {

struct Bits {
    uint64_t significand;
    int32_t exponent;
};

void expectBits(const ExtendedFloat& x, Bits bits, const std::string& what) {
    EXPECT_EQ(x.significand, bits.significand) << what;
    EXPECT_EQ(x.exponent, bits.exponent) << what;
}

TEST(ExtendedFloat, ConversionFactorsAreTheNearestValues) {
    const std::pair<const char*, Bits> cases[] = {
        {"3.6", {0xe666666666666666u, -62}},     {"1.60934", {0xcdfeda6612839043u, -63}},
        {"1.852", {0xed0e5604189374bcu, -63}},   {"1.09728", {0x8c73abc947064ecfu, -63}},
        {"33.8639", {0x8774a2339c0ebee0u, -58}}, {"1.33322", {0xaaa6f3f52fc2656bu, -63}},
        {"25.4", {0xcb33333333333333u, -59}},    {"126.7", {0xfd66666666666666u, -57}},
        {"10.7639", {0xac38ef34d6a161e5u, -60}}, {"0.001", {0x83126e978d4fdf3bu, -73}},
    };
    for (const auto& [literal, bits] : cases)
        expectBits(extendedFromLiteral(literal), bits, literal);
}

TEST(ExtendedFloat, DecimalReadingAtTheEdgesOfItsRange) {
    // 901 digits, the most that are read exactly, at both ends of the range: the largest
    // big integers of the reading.
    const std::string nines(901, '9');
    expectBits(extendedFromDecimal(nines, -1229), {0xa9c98d8ccb009506u, -1153}, "9...9e-1229");
    expectBits(extendedFromDecimal(nines, -592), {0xb201833b35d63f73u, 963}, "9...9e-592");
    expectBits(extendedFromDecimal("1", -330), {0xd953e8624b85dd79u, -1160}, "1e-330");
    expectBits(extendedFromDecimal("17976931348623158", 292), {0xfffffffffffffbafu, 960},
               "17976931348623158e292");
    // Leading and trailing zeros change nothing.
    EXPECT_EQ(extendedFromDecimal("000360", -2), extendedFromLiteral("3.6"));
}

TEST(ExtendedFloat, ProductsAndQuotientsRoundToNearestEven) {
    const ExtendedFloat inch = extendedFromLiteral("25.4");
    const ExtendedFloat lux = extendedFromLiteral("126.7");
    struct Case {
        const char* what;
        ExtendedFloat value;
        Bits bits;
    };
    const Case cases[] = {
        {"0.125 * 25.4", ExtendedFloat(0.125) * inch, {0xcb33333333333333u, -62}},
        {"87.23 * 1.852", 87.23 * extendedFromLiteral("1.852"), {0xa18cca2db61bb272u, -56}},
        {"905 * 10.7639 / 126.7",
         905.0 * extendedFromLiteral("10.7639") / lux,
         {0x99c51eb851eb851fu, -57}},
        {"1 / 3", ExtendedFloat(1.0) / 3.0, {0xaaaaaaaaaaaaaaabu, -65}},
        {"2 / 3 * 3", ExtendedFloat(2.0) / 3.0 * 3.0, {0x8000000000000000u, -62}},
        {"largest double * 25.4", DBL_MAX * inch, {0xcb33333333332cd9u, 965}},
        {"smallest double / 126.7", 0x1p-1074 / lux, {0x815036f54a8ea616u, -1144}},
        // All ones squared: 2^128 - 2^65 + 1 rounds down to 2^64 - 2.
        {"(2^64 - 1)^2",
         ExtendedFloat(~uint64_t{0}, 0, false) * ExtendedFloat(~uint64_t{0}, 0, false),
         {0xfffffffffffffffeu, 64}},
        // (2^63 + 2^31)^2 = 2^126 + 2^95 + 2^62: exactly half a unit above a value whose
        // last bit is even, so it stays.
        {"(2^63 + 2^31)^2",
         ExtendedFloat(0x8000000080000000u, 0, false) *
             ExtendedFloat(0x8000000080000000u, 0, false),
         {0x8000000100000000u, 63}},
        // 3 * 2^62 * (2^63 + 1) = 3 * 2^125 + 3 * 2^62 lies exactly half a unit above a
        // value whose last bit is odd: up.
        {"3 * 2^62 * (2^63 + 1)",
         ExtendedFloat(0xc000000000000000u, 0, false) *
             ExtendedFloat(0x8000000000000001u, 0, false),
         {0xc000000000000002u, 63}},
    };
    for (const Case& c : cases) expectBits(c.value, c.bits, c.what);
    EXPECT_TRUE((ExtendedFloat(-2.0) * 3.0).negative);
    EXPECT_FALSE((ExtendedFloat(-2.0) / -3.0).negative);
    EXPECT_EQ((ExtendedFloat(-0.0) * 3.0).significand, 0u);
    EXPECT_TRUE((ExtendedFloat(-0.0) * 3.0).negative);
    EXPECT_TRUE((ExtendedFloat(0.0) / -3.0).negative);
}

TEST(ExtendedFloat, DoublesBothWays) {
    for (double x : {1.0, -21.5, 0.1, DBL_MAX, 0x1p-1022, 0x1p-1074, 0x1.8p-1073, -0.0}) {
        const double back = static_cast<double>(ExtendedFloat(x));
        EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(x)) << x;
    }
    struct Case {
        ExtendedFloat x;
        double expected;
    };
    const uint64_t one = uint64_t{1} << 63;
    const Case cases[] = {
        // Half a double's last place: to the even neighbour, down from 1 and up from
        // 1 + 2^-52; a little more than half goes up.
        {ExtendedFloat(one | 0x400, -63, false), 1.0},
        {ExtendedFloat(one | 0xc00, -63, false), 0x1.0000000000002p+0},
        {ExtendedFloat(one | 0x401, -63, false), 0x1.0000000000001p+0},
        // Half the smallest subnormal goes to zero; a little more to the smallest.
        {ExtendedFloat(one, -1075 - 63, false), 0.0},
        {ExtendedFloat(one | 1, -1075 - 63, false), 0x1p-1074},
        {ExtendedFloat(one | one >> 1, -1074 - 63, false), 0x1p-1073},  // 1.5 units: even
        {ExtendedFloat(one | one >> 1, -1073 - 63, false), 0x1.8p-1073},
        {ExtendedFloat(one, -2000, true), -0.0},
        // The largest extended value below 2^1024 rounds past the largest double.
        {ExtendedFloat(~uint64_t{0}, 1023 - 63, false), std::numeric_limits<double>::infinity()},
        {ExtendedFloat(0xfffffffffffff800u, 1023 - 63, false), DBL_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::bit_cast<uint64_t>(static_cast<double>(c.x)),
                  std::bit_cast<uint64_t>(c.expected))
            << std::hexfloat << c.expected;
    }
}

}  // namespace
