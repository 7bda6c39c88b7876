// The number reader: the syntax check, then the exact rounding of the significant digits.
#include "text/number_reader.h"

#include <cstdint>
#include <limits>

#include "text/ascii.h"
#include "text/extended_float.h"

namespace {

// A decimal exponent beyond this in the text no longer changes whether the value overflows
// or underflows (at most a few hundred digits stand beside it), so it is held saturated.
constexpr int64_t kExponentCap = 1000000;

// From 10^309 on the reading is beyond the largest double, and below 10^-325 it is below
// half the smallest double (2^-1075) whatever the digits, so the extended value is not
// needed: both roundings meet the same infinity or zero.
constexpr int64_t kOverflowExponent = 309;
constexpr int64_t kUnderflowExponent = -325;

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

// The significant digits (the first significantCount digits of the mantissa from its first
// non-zero one) times 10^exponent, rounded to the nearest extended value and then to a
// double. Digits past the exact count are cut as extendedFromDecimal allows. Rounding
// twice is required, not a loss of care: it gives the readings, and so the WSWin figures,
// that stored files already hold, which a direct rounding differs from in rare last bits.
double readExactly(const MantissaDigits& mantissa, int64_t significantCount, int64_t exponent) {
    if (exponent + significantCount - 1 >= kOverflowExponent) {
        return std::numeric_limits<double>::infinity();
    }
    if (exponent + significantCount <= kUnderflowExponent) return 0.0;
    char digits[kExactDecimalDigits + 1];
    int count = 0;
    bool nonZeroCut = false;
    int64_t left = significantCount;
    for (std::string_view run : {mantissa.integer, mantissa.fraction}) {
        for (char c : run) {
            if (left == 0) break;
            if (count == 0 && c == '0') continue;  // a leading zero
            --left;
            if (count < kExactDecimalDigits) {
                digits[count++] = c;
            } else {
                nonZeroCut |= c != '0';
            }
        }
    }
    int64_t digitsExponent = exponent + (significantCount - count);
    if (nonZeroCut) {
        digits[count++] = '1';
        --digitsExponent;
    }
    return static_cast<double>(
        extendedFromDecimal(std::string_view(digits, count), static_cast<int>(digitsExponent)));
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
    for (std::string_view run : {mantissa.integer, mantissa.fraction}) {
        for (char c : run) {
            if (c == '0') {
                if (significantCount > 0) ++trailingZeros;
                continue;
            }
            significantCount += trailingZeros + 1;
            trailingZeros = 0;
        }
    }

    // Every text is rounded exactly; readings reach the reader only on a miss of the value
    // cache, and short texts take the quick way inside extendedFromDecimal.
    double reading = 0.0;
    if (significantCount > 0) {
        const int64_t decimalExponent =
            exponent - static_cast<int64_t>(mantissa.fraction.size()) + trailingZeros;
        reading = readExactly(mantissa, significantCount, decimalExponent);
    }
    if (negative) reading = -reading;
    value = reading;
    return true;
}
