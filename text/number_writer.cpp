// The number writer: exact significant digits from the exact expansion, the cut with its
// rule for a 4, and the text.
#include "text/number_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kDoubleDigits = 17;
constexpr int kExtendedDigits = 21;

// The binary exponents the expansion can take: significand * 2^exponent with exponent in
// [-kExponentLimit, kExponentLimit], which holds every product and quotient of two doubles.
constexpr int kExponentLimit = 2300;

// A non-negative integer in base 10^9, lowest limb first: the exact expansion of a 64-bit
// significand times 2^exponent, or times 5^-exponent for a negative exponent (the decimal
// point then sits -exponent digits from the end). The largest is 2^64 * 5^2300, 1627 digits.
struct DecimalExpansion {
    static constexpr uint32_t kBase = 1000000000;
    static constexpr int kLimbs = 184;
    uint32_t limbs[kLimbs] = {};
    int size = 0;

    // factor is at most 2^32: a limb below 10^9 times it, plus the carry, fits 64 bits.
    void multiply(uint64_t factor) {
        uint64_t carry = 0;
        for (int i = 0; i < size; ++i) {
            const uint64_t product = limbs[i] * factor + carry;
            limbs[i] = static_cast<uint32_t>(product % kBase);
            carry = product / kBase;
        }
        while (carry != 0) {
            limbs[size++] = static_cast<uint32_t>(carry % kBase);
            carry /= kBase;
        }
    }
};

// Writes the decimal digits of n, the first not zero, and returns their end.
char* writeDigits(const DecimalExpansion& n, char* out) {
    char top[10];
    int topCount = 0;
    for (uint32_t v = n.limbs[n.size - 1]; v != 0; v /= 10) top[topCount++] = '0' + v % 10;
    while (topCount > 0) *out++ = top[--topCount];
    for (int i = n.size - 2; i >= 0; --i) {
        uint32_t v = n.limbs[i];
        for (int place = 8; place >= 0; --place) {
            out[place] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        out += 9;
    }
    return out;
}

// Adds one unit in the last of the d.count digits, carrying as needed; the digits after
// the one the carry stops in are zeros and are dropped.
void addOneInLastDigit(SignificantDigits& d) {
    int i = d.count - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    if (i < 0) {
        d.digits[0] = '1';
        d.count = 1;
        ++d.exponent;
    } else {
        ++d.digits[i];
        d.count = i + 1;
    }
}

// The digits of significand * 2^exponent (significand not zero): the whole exact
// expansion, then rounded to `limit` digits half to even. Readings reach it only on a miss
// of the value cache, so a faster path for common magnitudes did not pay (PERFORMANCE.md).
SignificantDigits digitsByExpansion(uint64_t significand, int exponent, int limit) {
    const int zeros = std::countr_zero(significand);
    significand >>= zeros;
    exponent += zeros;

    DecimalExpansion n;
    for (; significand != 0; significand /= DecimalExpansion::kBase) {
        n.limbs[n.size++] = static_cast<uint32_t>(significand % DecimalExpansion::kBase);
    }
    for (int left = exponent; left > 0; left -= 32) n.multiply(uint64_t{1} << std::min(left, 32));
    for (int left = -exponent; left > 0; left -= 13) {
        uint64_t power = 1;
        for (int i = std::min(left, 13); i > 0; --i) power *= 5;
        n.multiply(power);
    }
    char buffer[DecimalExpansion::kLimbs * 9];
    const char* const first = buffer;
    const char* last = writeDigits(n, buffer);
    const int pointShift = exponent < 0 ? exponent : 0;  // n * 10^pointShift is the value

    SignificantDigits d;
    d.exponent = static_cast<int>(last - first) - 1 + pointShift;
    while (last[-1] == '0') --last;  // the significant digits end at the last non-zero one
    const char* next = first;
    while (next < last && d.count < limit) d.digits[d.count++] = *next++;
    if (next == last) return d;  // an exact expansion of at most `limit` digits

    const char dropped = *next++;
    const bool beyondHalf = next < last;  // the last digit is not zero
    const bool up =
        dropped > '5' || (dropped == '5' && (beyondHalf || (d.digits[limit - 1] - '0') % 2 != 0));
    if (!up) return d;
    addOneInLastDigit(d);
    return d;
}

// Whether a first dropped digit 4 at index cut rounds up: at least three digits follow
// it, the second-to-last digit is 8 or 9, and every digit between them is 9. This looks
// like a rounding fault but is required: a computed half such as (34.43 - 32) * 5 / 9 is
// the double 1.3499999999999999, and WSWin files have always shown it as 1.4, the half it
// stands for; the converted figures must stay the ones stored files already hold.
bool fourRoundsUp(const SignificantDigits& d, int cut) {
    if (d.count - cut - 1 < 3) return false;
    const char secondToLast = d.digits[d.count - 2];
    if (secondToLast != '8' && secondToLast != '9') return false;
    for (int i = cut + 1; i < d.count - 2; ++i) {
        if (d.digits[i] != '9') return false;
    }
    return true;
}

// Keeps the digits down to the last decimal, rounding by the first dropped digit.
void cutAfterDecimals(SignificantDigits& d, int decimals) {
    const int keep = d.exponent + 1 + decimals;
    if (keep >= d.count) return;
    bool up = false;
    if (keep >= 0) {
        const char firstDropped = d.digits[keep];
        up = firstDropped >= '5' || (firstDropped == '4' && fourRoundsUp(d, keep));
    }
    if (keep <= 0) {
        // Every digit is dropped: the value is zero, or one unit in the last decimal.
        d.count = up ? 1 : 0;
        d.digits[0] = '1';
        d.exponent = -decimals;
        return;
    }
    d.count = keep;
    if (up) addOneInLastDigit(d);
}

void appendText(bool negative, const SignificantDigits& cut, int decimals, std::string& out) {
    auto digitAt = [&](int power) {
        const int index = cut.exponent - power;
        return index >= 0 && index < cut.count ? cut.digits[index] : '0';
    };
    // A value that rounds to zero has no digits left and is written without a sign.
    const bool sign = negative && cut.count > 0;
    const int integerDigits = cut.count > 0 && cut.exponent > 0 ? cut.exponent + 1 : 1;
    const size_t length = (sign ? 1 : 0) + static_cast<size_t>(integerDigits) +
                          (decimals > 0 ? 1 + static_cast<size_t>(decimals) : 0);
    const size_t start = out.size();
    out.resize(start + length);
    char* p = out.data() + start;
    if (sign) *p++ = '-';
    // No digit grouping: in a WSWin value the decimal mark is a comma, so a grouping
    // comma could not be told from it.
    for (int power = integerDigits - 1; power >= 0; --power) *p++ = digitAt(power);
    if (decimals > 0) *p++ = '.';
    for (int power = -1; power >= -decimals; --power) *p++ = digitAt(power);
}

// The digits of an extended value with `limit` digits; none for zero or for a value beyond
// the exponents the expansion holds.
SignificantDigits digitsOf(const ExtendedFloat& x, int limit) {
    if (x.significand == 0 || x.exponent < -kExponentLimit || x.exponent > kExponentLimit) {
        return SignificantDigits();
    }
    return digitsByExpansion(x.significand, x.exponent, limit);
}

}  // namespace

SignificantDigits significantDigits(double x) {
    if (!std::isfinite(x)) return SignificantDigits();
    return digitsOf(ExtendedFloat(x), kDoubleDigits);
}

SignificantDigits significantDigits(ExtendedFloat x) {
    return digitsOf(x, kExtendedDigits);
}

void appendSignificantDigits(bool negative, SignificantDigits digits, int decimals,
                             std::string& out) {
    cutAfterDecimals(digits, decimals);
    appendText(negative, digits, decimals, out);
}

void appendNumber(double x, int decimals, std::string& out) {
    if (!std::isfinite(x)) {
        out += "--";
        return;
    }
    appendSignificantDigits(std::signbit(x), significantDigits(x), decimals, out);
}

void appendNumber(ExtendedFloat x, int decimals, std::string& out) {
    if (x.significand != 0 && (x.exponent < -kExponentLimit || x.exponent > kExponentLimit)) {
        out += "--";
        return;
    }
    appendSignificantDigits(x.negative, significantDigits(x), decimals, out);
}

void appendNearestNumber(ExtendedFloat x, int decimals, std::string& out) {
    SignificantDigits d = significantDigits(x);
    const int keep = d.exponent + 1 + decimals;
    if (keep < d.count) {
        const bool up = keep >= 0 && d.digits[keep] >= '5';
        if (keep <= 0) {
            d.count = up ? 1 : 0;
            d.digits[0] = '1';
            d.exponent = -decimals;
        } else {
            d.count = keep;
            if (up) addOneInLastDigit(d);
        }
    }
    appendText(x.negative, d, decimals, out);
}
