// Tests of the number writer: significant digits, the cut with its rule for a 4, the text.
#include "text/number_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

const ExtendedFloat kInch = extendedFromLiteral("25.4");

SignificantDigits makeDigits(std::string_view digits, int exponent) {
    SignificantDigits d;
    digits.copy(d.digits, digits.size());
    d.count = static_cast<int>(digits.size());
    d.exponent = exponent;
    return d;
}

std::string digitText(const SignificantDigits& d) {
    return std::string(d.digits, d.count);
}

std::string written(double x, int decimals) {
    std::string out;
    appendNumber(x, decimals, out);
    return out;
}

std::string written(ExtendedFloat x, int decimals) {
    std::string out;
    appendNumber(x, decimals, out);
    return out;
}

// An independent reference: glibc's printf writes the whole exact expansion when asked
// for as many fraction digits as the value has fraction bits; the digits are then rounded
// half to even on the text.
SignificantDigits referenceDigits(double x, int limit) {
    int binaryExponent = 0;
    std::frexp(std::fabs(x), &binaryExponent);
    const int fractionDigits = binaryExponent < 53 ? 53 - binaryExponent : 0;
    std::string text(
        static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", fractionDigits, std::fabs(x))) + 1,
        '\0');
    std::snprintf(text.data(), text.size(), "%.*f", fractionDigits, std::fabs(x));
    text.pop_back();

    const size_t point = std::min(text.find('.'), text.size());
    const size_t first = text.find_first_of("123456789");
    SignificantDigits d;
    if (first == std::string::npos) return d;
    std::string digits;
    for (size_t i = first; i < text.size(); ++i) {
        if (text[i] != '.') digits += text[i];
    }
    while (digits.back() == '0') digits.pop_back();
    int exponent =
        first < point ? static_cast<int>(point - first) - 1 : -static_cast<int>(first - point);
    if (static_cast<int>(digits.size()) > limit) {
        const char next = digits[limit];
        const bool rest = static_cast<int>(digits.size()) > limit + 1;
        digits.resize(limit);
        const bool up = next > '5' || (next == '5' && (rest || (digits.back() - '0') % 2 == 1));
        if (up) {
            int i = limit - 1;
            for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[i];
            }
            while (digits.back() == '0') digits.pop_back();
        }
    }
    return makeDigits(std::string_view(digits).substr(0, 21), exponent);
}

void expectReferenceDigits(double x) {
    const SignificantDigits actual = significantDigits(x);
    const SignificantDigits expected = referenceDigits(x, 17);
    ASSERT_EQ(digitText(actual), digitText(expected)) << std::hexfloat << x;
    ASSERT_EQ(actual.exponent, expected.exponent) << std::hexfloat << x;
}

TEST(NumberWriter, SignificantDigits) {
    struct Case {
        double x;
        const char* digits;
        int exponent;
    };
    const Case cases[] = {
        {21.5, "215", 1},  // a short exact expansion is used whole
        {0.1, "10000000000000001", -1},
        {1e22, "1", 22},
        {-0.5, "5", -1},
        {0x1p-1074, "49406564584124654", -324},
        {DBL_MAX, "17976931348623157", 308},
        // 1.34999999999999986677323704498 rounds up to 17 digits without carrying far.
        {1.3499999999999999, "13499999999999999", 0},
        // 161.549959999999998...: the rounding carries into the 6, the zeros after it go.
        {0x1.4319945b6c376p+7, "16154996", 2},
        // 0.0100000000000000002081668...: rounded down, the zeros of the 17 digits stay.
        {0.01, "10000000000000000", -2},
        // Exact expansions of 18 digits ending in 5: ties go to the even 17th digit.
        {2251799813685247.75, "22517998136852478", 15},
        {2251799813685246.25, "22517998136852462", 15},
    };
    for (const Case& c : cases) {
        const SignificantDigits d = significantDigits(c.x);
        EXPECT_EQ(digitText(d), c.digits) << c.x;
        EXPECT_EQ(d.exponent, c.exponent) << c.x;
    }
    EXPECT_EQ(significantDigits(0.0).count, 0);
    EXPECT_EQ(significantDigits(ExtendedFloat(-0.0)).count, 0);
    // The extended product 0.125 * 25.4 keeps 21 digits.
    EXPECT_EQ(digitText(significantDigits(0.125 * kInch)), "317499999999999999996");
    EXPECT_EQ(digitText(significantDigits(ExtendedFloat(0.25))), "25");
    // The extremes of the expansion: 2^63 * 2^-2300 and (2^64 - 1) * 2^2300.
    const ExtendedFloat smallest(uint64_t{1} << 63, -2300, false);
    EXPECT_EQ(digitText(significantDigits(smallest)), "394366212666388908231");
    EXPECT_EQ(significantDigits(smallest).exponent, -674);
    const ExtendedFloat largest(~uint64_t{0}, 2300, false);
    EXPECT_EQ(digitText(significantDigits(largest)), "431429412550610336045");
    EXPECT_EQ(significantDigits(largest).exponent, 711);
}

TEST(NumberWriter, TiesAreWrittenFromTheEvenDigitString) {
    // Rounded half up the second would end in ...246.3; half to even it stays 246.2 (its
    // 17th digit 2 is even), while the first rounds its odd 7 up to ...247.8.
    EXPECT_EQ(written(2251799813685247.75, 1), "2251799813685247.8");
    EXPECT_EQ(written(2251799813685246.25, 1), "2251799813685246.2");
    EXPECT_EQ(written(2251799813685247.75, 2), "2251799813685247.80");
    EXPECT_EQ(written(2251799813685246.25, 2), "2251799813685246.20");
}

TEST(NumberWriter, CutAndText) {
    struct Case {
        const char* digits;
        int exponent;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {"215", 1, 1, "21.5"},
        {"215", 1, 2, "21.50"},
        {"1", 2, 1, "100.0"},
        {"12345678", 6, 1, "1234567.8"},
        {"1", 22, 1, "10000000000000000000000.0"},
        {"5", -1, 1, "0.5"},
        {"", 0, 2, "0.00"},
        // A first dropped digit of 5 to 9 rounds up, carrying as needed.
        {"1345", 0, 1, "1.3"},
        {"135", 0, 1, "1.4"},
        {"996", 0, 1, "10.0"},
        {"99999995", 5, 1, "1000000.0"},
        {"125", -2, 2, "0.01"},
        {"5", -2, 1, "0.1"},  // all digits dropped: one unit in the last decimal
        {"5", -3, 1, "0.0"},  // the first dropped digit is a leading zero
        {"13", 0, 1, "1.3"},
        // A 4 rounds up with at least three digits after it, the second-to-last digit 8
        // or 9, and nothing but 9s between them.
        {"13499999999999999", 0, 1, "1.4"},
        {"134999", 0, 1, "1.4"},
        {"134980", 0, 1, "1.4"},  // a zero kept from rounding down still counts
        {"13498", 0, 1, "1.3"},   // only two digits follow the 4
        {"1349", 0, 1, "1.3"},
        {"134970", 0, 1, "1.3"},  // the second-to-last digit is a 7
        {"134899", 0, 1, "1.3"},  // an 8 between the 4 and the second-to-last digit
        {"134499", 0, 1, "1.3"},
        {"1340099", 0, 1, "1.3"},
        {"16154996", 2, 1, "161.6"},
        {"4999", -2, 1, "0.1"},  // the 4 is the first digit of the string
        {"4998", -2, 1, "0.1"},
        {"494", -2, 1, "0.0"},
        {"9499999", 1, 1, "95.0"},
        {"9949", 0, 1, "9.9"},
        {"99499999", 0, 1, "10.0"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendSignificantDigits(false, makeDigits(c.digits, c.exponent), c.decimals, out);
        EXPECT_EQ(out, c.text) << c.digits << " e" << c.exponent << " d" << c.decimals;
        // A negative number is cut exactly as its magnitude.
        out.clear();
        appendSignificantDigits(true, makeDigits(c.digits, c.exponent), c.decimals, out);
        const std::string magnitude = c.text;
        const bool zero = magnitude.find_first_of("123456789") == std::string::npos;
        EXPECT_EQ(out, zero ? magnitude : "-" + magnitude) << c.digits;
    }
}

TEST(NumberWriter, WholeNumbers) {
    struct Case {
        double x;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.0, 1, "0.0"},
        {-0.0, 1, "0.0"},
        {-0.04, 1, "0.0"},   // rounds to zero: no sign
        {-0.05, 1, "-0.1"},  // halves go away from zero
        {-1.25, 1, "-1.3"},
        {9.96, 1, "10.0"},
        {999.95, 1, "1000.0"},
        {-1234567.8, 1, "-1234567.8"},
        {123456, 2, "123456.00"},
        {0.006, 2, "0.01"},
        {1e-7, 2, "0.00"},
        {0.04999999999999999, 1, "0.1"},
        // Plain printf("%.1f") writes 1.3: the double lies below 1.35, but its 17 digits
        // 13499999999999999 let the 4 round up.
        {1.3499999999999999, 1, "1.4"},
        // printf writes 0.12: 0.125 is an exact tie, which printf gives to the even 2.
        {0.125, 2, "0.13"},
        {1e20, 1, "100000000000000000000.0"},
        {std::numeric_limits<double>::infinity(), 1, "--"},
        {std::numeric_limits<double>::quiet_NaN(), 1, "--"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.x, c.decimals), c.text) << c.x;
    // The largest double is written whole: 17 digits and 292 zeros.
    std::string largest = "179769313486231570" + std::string(291, '0');
    EXPECT_EQ(written(DBL_MAX, 1), largest + ".0");
    EXPECT_EQ(written(0.125 * kInch, 2), "3.18");
    ExtendedFloat minusOneThousandth = extendedFromLiteral("0.001");
    minusOneThousandth.negative = true;
    EXPECT_EQ(written(minusOneThousandth, 2), "0.00");
    EXPECT_EQ(written(ExtendedFloat(47.625), 2), "47.63");
    // Beyond the exponents the expansion holds there are no digits to write.
    EXPECT_EQ(written(ExtendedFloat(uint64_t{1} << 63, 2301, false), 2), "--");
    EXPECT_EQ(written(ExtendedFloat(uint64_t{1} << 63, -2301, true), 2), "--");
}

TEST(NumberWriter, AppendsToWhatIsThere) {
    std::string out = "a;";
    appendNumber(21.5, 1, out);
    out += ';';
    appendNumber(ExtendedFloat(1000.0), 2, out);
    EXPECT_EQ(out, "a;21.5;1000.00");
}

// The digits against an independent reading of the exact expansion, over values of every
// size.
TEST(NumberWriter, DigitsAgreeWithExactExpansionForDoubles) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 200000; ++round) {
        uint64_t bits = random() & ~(uint64_t{1} << 63);
        if (round % 2 == 0) {
            // A reading-like value: an exponent near that of 1.
            bits = (bits & ((uint64_t{1} << 52) - 1)) |
                   (static_cast<uint64_t>(1023 - 70 + round % 140) << 52);
        }
        const double x = std::bit_cast<double>(bits);
        if (!std::isfinite(x)) continue;
        expectReferenceDigits(x);
    }
    // Around the powers of ten, where the first guess of the decimal exponent is off.
    for (int power = -30; power <= 30; ++power) {
        const double x = std::pow(10.0, power);
        for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)}) {
            expectReferenceDigits(y);
        }
    }
    for (double x : {0x1p-1074, 0x1p-1022, DBL_MAX, 0x1p53, 0x1p53 - 1, 9007199254740993.0}) {
        expectReferenceDigits(x);
    }
}

}  // namespace
