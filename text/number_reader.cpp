// The number reader: syntax check, an exact one-operation fast path and a strtold slow path.
#include "text/number_reader.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "text/ascii.h"

// The reading is defined through the x87 80-bit extended type with its 64-bit significand.
static_assert(std::numeric_limits<long double>::digits == 64);

namespace {

// 10^0 to 10^27: each fits in a 64-bit significand (5^27 < 2^64), so each is exact.
constexpr long double kExactPowersOfTen[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};
constexpr int kLargestExactPower = 27;

// Up to 19 digits always fit in 64 bits, and so in the 64-bit significand.
constexpr int kFastPathDigits = 19;

// A decimal exponent beyond this in the text no longer changes whether the value overflows
// or underflows (at most a few hundred digits stand beside it), so it is held saturated.
constexpr int64_t kExponentCap = 1000000;

// Beyond these the 80-bit reading is infinite or zero whatever the digits: the largest
// 80-bit value is below 10^4933, and half the smallest one is above 10^-4952.
constexpr int64_t kOverflowExponent = 4933;
constexpr int64_t kUnderflowExponent = -4952;

bool isWord(std::string_view rest, std::string_view lowerWord) {
    if (rest.size() != lowerWord.size()) return false;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (toLowerAscii(rest[i]) != lowerWord[i]) return false;
    }
    return true;
}

// The digits of a number as written: the integer run and the fraction run around the point.
struct MantissaDigits {
    std::string_view integer;
    std::string_view fraction;
};

// Rounds the significant digits (the first significantCount digits of the mantissa from its
// first non-zero one) times 10^exponent to the nearest 80-bit value. glibc's strtold is
// correctly rounded; the program never calls setlocale, so strtold reads in the C locale
// (the text handed to it holds no point anyway).
long double readExactly(const MantissaDigits& mantissa, int64_t significantCount,
                        int64_t exponent) {
    if (exponent + significantCount - 1 >= kOverflowExponent) {
        return std::numeric_limits<long double>::infinity();
    }
    if (exponent + significantCount <= kUnderflowExponent) return 0.0L;
    // The digits, "e", an exponent of at most 7 digits and a sign, and the NUL. Value texts
    // are at most 255 bytes; only a longer one needs the heap.
    char small[320];
    std::string large;
    char* text = small;
    const size_t needed = static_cast<size_t>(significantCount) + 12;
    if (needed > sizeof small) {
        large.resize(needed);
        text = large.data();
    }
    char* end = text;
    int64_t left = significantCount;
    for (std::string_view run : {mantissa.integer, mantissa.fraction}) {
        for (char c : run) {
            if (left == 0) break;
            if (end == text && c == '0') continue;  // a leading zero
            *end++ = c;
            --left;
        }
    }
    *end++ = 'e';
    end = std::to_chars(end, text + needed - 1, exponent).ptr;
    *end = '\0';
    return std::strtold(text, nullptr);
}

}  // namespace

bool readNumber(std::string_view text, double& value) {
    size_t i = 0;
    const size_t size = text.size();
    while (i < size && text[i] == ' ') ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == size) return false;

    std::string_view rest = text.substr(i);
    if (isWord(rest, "inf")) {
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
        return true;
    }
    if (isWord(rest, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }

    // The mantissa digits are the integer digits followed by the fraction digits; the
    // value is their integer times 10^(exponent - fraction digit count).
    const size_t integerBegin = i;
    while (i < size && isDigit(text[i])) ++i;
    const size_t integerEnd = i;
    size_t fractionBegin = i, fractionEnd = i;
    if (i < size && text[i] == '.') {
        fractionBegin = ++i;
        while (i < size && isDigit(text[i])) ++i;
        fractionEnd = i;
    }
    int64_t exponent = 0;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i == size) return false;
        bool negativeExponent = false;
        if (text[i] == '+' || text[i] == '-') {
            negativeExponent = text[i] == '-';
            ++i;
        }
        for (; i < size && isDigit(text[i]); ++i) {
            if (exponent < kExponentCap) exponent = exponent * 10 + (text[i] - '0');
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i != size) return false;

    // The significant digits run from the first to the last non-zero mantissa digit; the
    // point sits between the two runs, so they are walked as one sequence.
    const MantissaDigits mantissa{text.substr(integerBegin, integerEnd - integerBegin),
                                  text.substr(fractionBegin, fractionEnd - fractionBegin)};
    int64_t significantCount = 0;  // from the first non-zero digit to the last one
    int64_t trailingZeros = 0;     // zeros after the last non-zero digit
    uint64_t significand = 0;      // the significant digits while there are at most 19
    for (std::string_view run : {mantissa.integer, mantissa.fraction}) {
        for (char c : run) {
            if (c == '0') {
                if (significantCount > 0) ++trailingZeros;
                continue;
            }
            significantCount += trailingZeros + 1;
            if (significantCount <= kFastPathDigits) {
                for (; trailingZeros > 0; --trailingZeros) significand *= 10;
                significand = significand * 10 + static_cast<uint64_t>(c - '0');
            }
            trailingZeros = 0;
        }
    }

    long double reading = 0.0L;
    if (significantCount > 0) {
        const int64_t decimalExponent =
            exponent - static_cast<int64_t>(mantissa.fraction.size()) + trailingZeros;
        if (significantCount <= kFastPathDigits && decimalExponent >= -kLargestExactPower &&
            decimalExponent <= kLargestExactPower) {
            // Both operands are exact, so one correctly rounded operation is the reading.
            const long double exact = static_cast<long double>(significand);
            reading = decimalExponent >= 0 ? exact * kExactPowersOfTen[decimalExponent]
                                           : exact / kExactPowersOfTen[-decimalExponent];
        } else {
            reading = readExactly(mantissa, significantCount, decimalExponent);
        }
    }
    if (negative) reading = -reading;
    value = static_cast<double>(reading);
    return true;
}
