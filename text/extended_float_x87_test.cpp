// ExtendedFloat against the x87 80-bit long double, bit for bit: products, quotients, the
// rounding to a double, decimal reading and digit writing. Built only on x86-64, where
// long double is that type. Size: about 12 million operand sets and 20 million compared
// results in all, 14 to 25 seconds of CPU in a release build on this project's machines (the
// largest share in glibc's strtold and printf), spread over eight tests.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "text/extended_float.h"
#include "text/number_reader.h"
#include "text/number_writer.h"

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "this test compares against the x87 80-bit type");

namespace {

long double toLongDouble(const ExtendedFloat& x) {
    const long double magnitude = std::ldexp(static_cast<long double>(x.significand), x.exponent);
    return x.negative ? -magnitude : magnitude;
}

// The long double as an ExtendedFloat, for a finite normal x.
ExtendedFloat fromLongDouble(long double x) {
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(x), &exponent);  // in [0.5, 1)
    if (fraction == 0) return ExtendedFloat(0, 0, std::signbit(x));
    return ExtendedFloat(static_cast<uint64_t>(std::ldexp(fraction, 64)), exponent - 64,
                         std::signbit(x));
}

std::string describe(const ExtendedFloat& x) {
    char text[80];
    std::snprintf(text, sizeof text, "%s0x%016llx*2^%d", x.negative ? "-" : "",
                  static_cast<unsigned long long>(x.significand), x.exponent);
    return text;
}

// Operands that reach every rounding case: random significands, significands with many
// trailing zeros (whose products and quotients fall on ties and exact results more often),
// the extremes, and the doubles that readings become.
struct Operands {
    std::mt19937_64 random;

    explicit Operands(uint64_t seed) : random(seed) {}

    uint64_t significand() {
        switch (random() % 6) {
            case 0:
                return (random() | uint64_t{1} << 63) & ~((uint64_t{1} << (random() % 64)) - 1);
            case 1:
                return ~uint64_t{0} << (random() % 64);  // ones, then zeros
            case 2:
                return uint64_t{1} << 63 | (random() % 4);
            default:
                return random() | uint64_t{1} << 63;
        }
    }

    ExtendedFloat extended(int exponentSpread) {
        const int exponent =
            static_cast<int>(random() % (2 * exponentSpread + 1)) - exponentSpread - 63;
        return ExtendedFloat(significand(), exponent, random() % 2 == 0);
    }

    double reading() {
        switch (random() % 3) {
            case 0:  // a short decimal reading, as a station writes one
                return static_cast<double>(static_cast<int64_t>(random() % 4000001) - 2000000) /
                       std::pow(10.0, static_cast<double>(random() % 5));
            case 1: {  // any finite double
                double x;
                do x = std::bit_cast<double>(random());
                while (!std::isfinite(x));
                return x;
            }
            default:
                return static_cast<double>(toLongDouble(extended(64)));
        }
    }
};

TEST(ExtendedFloatAgainstX87, DoublesConvertExactly) {
    Operands operands(1);
    for (int round = 0; round < 1000000; ++round) {
        const double x = operands.reading();
        const ExtendedFloat e(x);
        ASSERT_EQ(toLongDouble(e), static_cast<long double>(x)) << std::hexfloat << x;
        ASSERT_EQ(e, fromLongDouble(static_cast<long double>(x))) << std::hexfloat << x;
    }
    for (double x : {0x1p-1074, 0x1p-1022, DBL_MAX, -0.0, 0.0, 1.0, 0x1.fffffffffffffp-1023}) {
        EXPECT_EQ(toLongDouble(ExtendedFloat(x)), static_cast<long double>(x)) << x;
        EXPECT_EQ(ExtendedFloat(x).negative, std::signbit(x)) << x;
    }
}

TEST(ExtendedFloatAgainstX87, ProductsAndQuotients) {
    Operands operands(2);
    const ExtendedFloat factors[] = {
        extendedFromLiteral("3.6"),     extendedFromLiteral("1.60934"),
        extendedFromLiteral("1.852"),   extendedFromLiteral("1.09728"),
        extendedFromLiteral("33.8639"), extendedFromLiteral("1.33322"),
        extendedFromLiteral("25.4"),    extendedFromLiteral("126.7"),
        extendedFromLiteral("10.7639"), extendedFromLiteral("10"),
        extendedFromLiteral("1000"),
    };
    for (int round = 0; round < 4000000; ++round) {
        ExtendedFloat a, b;
        switch (round % 3) {
            case 0:  // a reading and a factor, as the conversions use them
                a = operands.reading();
                b = factors[operands.random() % std::size(factors)];
                break;
            case 1:
                a = operands.reading();
                b = operands.reading();
                break;
            default:
                a = operands.extended(2000);
                b = operands.extended(2000);
                break;
        }
        const long double x = toLongDouble(a), y = toLongDouble(b);
        ASSERT_EQ(toLongDouble(a * b), x * y) << describe(a) << " * " << describe(b);
        ASSERT_EQ((a * b).negative, std::signbit(x * y)) << describe(a) << " * " << describe(b);
        if (b.significand == 0) continue;
        ASSERT_EQ(toLongDouble(a / b), x / y) << describe(a) << " / " << describe(b);
        ASSERT_EQ((a / b).negative, std::signbit(x / y)) << describe(a) << " / " << describe(b);
        // The quotient as the foot-candle conversion takes it: a product divided again.
        const ExtendedFloat c = factors[operands.random() % std::size(factors)];
        ASSERT_EQ(toLongDouble(a * b / c), x * y / toLongDouble(c))
            << describe(a) << " * " << describe(b) << " / " << describe(c);
    }
}

TEST(ExtendedFloatAgainstX87, RoundingToDouble) {
    Operands operands(3);
    for (int round = 0; round < 4000000; ++round) {
        ExtendedFloat x = operands.extended(1100);
        if (round % 4 == 0) {
            // The bits that fall away are exactly half, or half and one, of the double's last
            // place: 11 bits for a normal double, more for a subnormal one.
            const int shift = 11 + static_cast<int>(operands.random() % 53);
            const int top = shift == 11 ? static_cast<int>(operands.random() % 2046) - 1022
                                        : -1022 - (shift - 11);
            x.significand = (x.significand & ~((uint64_t{1} << shift) - 1)) |
                            uint64_t{1} << (shift - 1) | (operands.random() % 2);
            x.exponent = top - 63;
        }
        const double expected = static_cast<double>(toLongDouble(x));
        ASSERT_EQ(std::bit_cast<uint64_t>(static_cast<double>(x)),
                  std::bit_cast<uint64_t>(expected))
            << describe(x);
    }
    // Around half the smallest subnormal, 2^-1075, and the largest double.
    for (uint64_t significand : {uint64_t{1} << 63, uint64_t{1} << 63 | 1, ~uint64_t{0}}) {
        for (int exponent : {-1075 - 63, -1076 - 63, -1074 - 63, 1023 - 63, 1024 - 63}) {
            for (bool negative : {false, true}) {
                const ExtendedFloat x(significand, exponent, negative);
                EXPECT_EQ(std::bit_cast<uint64_t>(static_cast<double>(x)),
                          std::bit_cast<uint64_t>(static_cast<double>(toLongDouble(x))))
                    << describe(x);
            }
        }
    }
}

// Digit strings with at most a few dozen digits, a few with hundreds, and exponents from
// the smallest to the largest double; both the extended reading and the double are
// compared with glibc's correctly rounded strtold.
TEST(ExtendedFloatAgainstX87, DecimalReading) {
    std::mt19937_64 random(4);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 1500000; ++round) {
        std::string digits(1, static_cast<char>('1' + pick(0, 8)));
        const int more = pick(0, 99) == 0 ? pick(20, 1000) : pick(0, 24);
        for (int i = 0; i < more; ++i) {
            // Runs of zeros and nines lie next to exact values and carries.
            const int kind = pick(0, 3);
            digits += kind == 0 ? '0' : kind == 1 ? '9' : static_cast<char>('0' + pick(0, 9));
        }
        const int size = static_cast<int>(digits.size());
        const int exponent =
            pick(0, 3) == 0 ? pick(-329 - size + 1, 309 - size) : pick(-20 - size, 20 - size);
        const std::string text = digits + "e" + std::to_string(exponent);
        const long double expected = std::strtold(text.c_str(), nullptr);
        if (size <= kExactDecimalDigits + 1) {
            const ExtendedFloat read = extendedFromDecimal(digits, exponent);
            ASSERT_EQ(toLongDouble(read), expected) << text;
        }
        double value = 0;
        ASSERT_TRUE(readNumber(text, value)) << text;
        ASSERT_EQ(std::bit_cast<uint64_t>(value),
                  std::bit_cast<uint64_t>(static_cast<double>(expected)))
            << text;
    }
}

// The exact decimal expansion of x with `fraction` digits after the point (glibc's printf
// writes it exactly), without the point.
std::string expansionDigits(long double x, int fraction) {
    std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*Lf", fraction, x)) + 1,
                     '\0');
    std::snprintf(text.data(), text.size(), "%.*Lf", fraction, x);
    text.pop_back();
    text.erase(text.find('.'), 1);
    return text;
}

// Decimal texts exactly at, just above and just below the midpoint of two neighbouring
// extended values: the cases that a reading rounded only nearly right gets wrong.
TEST(ExtendedFloatAgainstX87, DecimalReadingAtMidpoints) {
    Operands operands(5);
    for (int round = 0; round < 300000; ++round) {
        const ExtendedFloat lower(operands.significand(),
                                  static_cast<int>(operands.random() % 110) - 60 - 63, false);
        const long double a = toLongDouble(lower);
        const long double b = std::nextafter(a, std::numeric_limits<long double>::infinity());
        const int fraction = std::max(0, -lower.exponent) + 1;
        const std::string da = expansionDigits(a, fraction);
        const std::string db = expansionDigits(b, fraction);
        // (a + b) / 2 on the digit strings: the sum, then halved digit by digit.
        std::string sum(da.size() + 1, '0');
        int carry = 0;
        for (size_t i = da.size(); i > 0; --i) {
            const int s = (da[i - 1] - '0') + (db[i - 1] - '0') + carry;
            sum[i] = static_cast<char>('0' + s % 10);
            carry = s / 10;
        }
        sum[0] = static_cast<char>('0' + carry);
        std::string half;
        int rest = 0;
        for (char c : sum) {
            const int v = rest * 10 + (c - '0');
            half += static_cast<char>('0' + v / 2);
            rest = v % 2;
        }
        ASSERT_EQ(rest, 0);  // one more fraction digit than either value needs
        const int exponent = -fraction;
        const std::string above = half + "0001";
        std::string below = half;
        while (below.back() == '0') below.pop_back();
        const int belowExponent = exponent + static_cast<int>(half.size() - below.size());
        --below.back();
        below += "999";
        const long double even = (lower.significand & 1) == 0 ? a : b;
        struct Case {
            std::string digits;
            int exponent;
            long double expected;
        };
        for (const Case& c : {Case{half, exponent, even}, Case{above, exponent - 4, b},
                              Case{below, belowExponent - 3, a}}) {
            const std::string text = c.digits + "e" + std::to_string(c.exponent);
            ASSERT_EQ(std::strtold(text.c_str(), nullptr), c.expected) << text;
            ASSERT_EQ(toLongDouble(extendedFromDecimal(c.digits, c.exponent)), c.expected) << text;
        }
    }
}

// The reference digits: the exact expansion from printf, rounded half to even to `limit`
// digits on the text.
std::string referenceDigits(long double x, int limit, int& decimalExponent) {
    int binaryExponent = 0;
    std::frexp(std::fabs(x), &binaryExponent);
    const int fraction = binaryExponent < 64 ? 64 - binaryExponent : 0;
    std::string text(
        static_cast<size_t>(std::snprintf(nullptr, 0, "%.*Lf", fraction, std::fabs(x))) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*Lf", fraction, std::fabs(x));
    text.pop_back();
    const size_t point = std::min(text.find('.'), text.size());
    const size_t first = text.find_first_of("123456789");
    std::string digits;
    for (size_t i = first; i < text.size(); ++i) {
        if (text[i] != '.') digits += text[i];
    }
    while (digits.back() == '0') digits.pop_back();
    decimalExponent =
        first < point ? static_cast<int>(point - first) - 1 : -static_cast<int>(first - point);
    if (static_cast<int>(digits.size()) > limit) {
        const char next = digits[limit];
        const bool rest = static_cast<int>(digits.size()) > limit + 1;
        digits.resize(limit);
        if (next > '5' || (next == '5' && (rest || (digits.back() - '0') % 2 == 1))) {
            int i = limit - 1;
            for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++decimalExponent;
            } else {
                ++digits[i];
            }
            while (digits.back() == '0') digits.pop_back();
        }
    }
    return digits.substr(0, limit);
}

TEST(ExtendedFloatAgainstX87, DigitWriting) {
    Operands operands(6);
    for (int round = 0; round < 300000; ++round) {
        // Extended values of every size a product of readings can have, and the inch
        // products themselves.
        const ExtendedFloat x = round % 2 == 0 ? operands.extended(1100)
                                               : operands.reading() * extendedFromLiteral("25.4");
        if (x.significand == 0) continue;
        int exponent = 0;
        const std::string expected = referenceDigits(toLongDouble(x), 21, exponent);
        const SignificantDigits actual = significantDigits(x);
        ASSERT_EQ(std::string(actual.digits, actual.count), expected) << describe(x);
        ASSERT_EQ(actual.exponent, exponent) << describe(x);

        const double d = operands.reading();
        if (d == 0) continue;
        const std::string expectedDouble = referenceDigits(d, 17, exponent);
        const SignificantDigits actualDouble = significantDigits(d);
        ASSERT_EQ(std::string(actualDouble.digits, actualDouble.count), expectedDouble)
            << std::hexfloat << d;
        ASSERT_EQ(actualDouble.exponent, exponent) << std::hexfloat << d;
    }
}

// Random decimal texts, mostly short (at most 19 significant digits and a
// decimal exponent within 27), some longer: every reading of the number reader
// equals glibc's strtold, then rounded to a double.
TEST(ExtendedFloatAgainstX87, ReadingsOfEveryShape) {
    std::mt19937_64 random(20240315);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 300000; ++round) {
        std::string text;
        if (pick(0, 3) == 0) text += pick(0, 1) ? "-" : "+";
        const int digitCount = pick(0, 9) == 0 ? pick(20, 40) : pick(1, 19);
        const int point = pick(0, digitCount + 1);  // digitCount + 1: no point
        for (int i = 0; i < digitCount; ++i) {
            if (i == point) text += '.';
            text += static_cast<char>('0' + pick(0, 9));
        }
        if (point == digitCount) text += '.';
        if (pick(0, 1)) {
            text += pick(0, 1) ? 'e' : 'E';
            const int exponent = pick(0, 9) == 0 ? pick(-400, 400) : pick(-30, 30);
            text += std::to_string(exponent);
        }
        double value = 0;
        ASSERT_TRUE(readNumber(text, value)) << text;
        const double expected = static_cast<double>(std::strtold(text.c_str(), nullptr));
        ASSERT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected)) << text;
    }
}

void expectExtendedDigits(long double x) {
    int exponent = 0;
    const std::string expected = referenceDigits(x, 21, exponent);
    const SignificantDigits actual = significantDigits(fromLongDouble(x));
    ASSERT_EQ(std::string(actual.digits, actual.count), expected) << std::hexfloat << x;
    ASSERT_EQ(actual.exponent, exponent) << std::hexfloat << x;
}

TEST(ExtendedFloatAgainstX87, DigitsOfInchProductsAndPowersOfTen) {
    const ExtendedFloat inch = extendedFromLiteral("25.4");
    std::mt19937_64 random(11);
    for (int round = 0; round < 100000; ++round) {
        const uint64_t significand = random() | (uint64_t{1} << 63);
        const int exponent = static_cast<int>(random() % 300) - 150;
        expectExtendedDigits(std::ldexp(static_cast<long double>(significand), exponent - 63));
        // The products of readings and 25.4 that the inch conversion writes.
        const double reading = static_cast<double>(random() % 2000000) / 1000;
        const long double product = reading * 25.4L;
        expectExtendedDigits(product);
        ASSERT_EQ(toLongDouble(reading * inch), product) << reading;
    }
    for (int power = -25; power <= 25; ++power) {
        const long double x = std::pow(10.0L, power);
        for (long double y : {x, std::nextafter(x, 0.0L), std::nextafter(x, 1e300L)}) {
            expectExtendedDigits(y);
        }
    }
    // The extremes of the writer's expansion, and around 2^64.
    for (long double x : {0x1p-2237L, 0x1.fffffffffffffffep+2363L, 0x1p64L, 0x1p64L - 1, 0x1p63L}) {
        expectExtendedDigits(x);
    }
}

}  // namespace
