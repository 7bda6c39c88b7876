// The number writer: exact significant digits from the exact expansion, the cut with its
// rule for a 4, and the text.
#include "text/number_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "the writer reads the x87 80-bit layout");

namespace {

constexpr int kDoubleDigits = 17;
constexpr int kExtendedDigits = 21;

// |x| = significand * 2^-shift, with a non-zero significand.
struct BinaryValue {
    uint64_t significand = 0;
    int shift = 0;
};

// Returns false for an infinity or not-a-number; zero gives a zero significand.
bool decompose(double x, BinaryValue& value) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) return false;
    value.significand = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
    value.shift = biased == 0 ? 1074 : 1075 - biased;
    return true;
}

bool decompose(long double x, BinaryValue& value) {
    // Bytes 0-7: the significand with its explicit integer bit; bytes 8-9: sign and exponent.
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof bytes);
    uint16_t signAndExponent;
    std::memcpy(&value.significand, bytes, 8);
    std::memcpy(&signAndExponent, bytes + 8, 2);
    const int biased = signAndExponent & 0x7FFF;
    if (biased == 0x7FFF) return false;
    value.shift = biased == 0 ? 16445 : 16446 - biased;
    return true;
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

// The whole exact expansion, then rounded to `limit` digits half to even. std::to_chars
// with a fixed precision of at least the count of fraction bits writes the exact
// expansion: libstdc++ does this exactly for double (Ryu) and long double (glibc's
// arbitrary-precision printf in the C locale). Readings reach it only on a miss of the
// value cache, so a faster path for common magnitudes did not pay (PERFORMANCE.md).
template <typename Float, size_t kBufferSize>
SignificantDigits digitsByExpansion(Float magnitude, BinaryValue value, int limit) {
    const int fractionBits = value.shift - std::countr_zero(value.significand);
    char buffer[kBufferSize];
    const char* end = std::to_chars(buffer, buffer + kBufferSize, magnitude,
                                    std::chars_format::fixed, fractionBits > 0 ? fractionBits : 0)
                          .ptr;
    const char* point = std::find(static_cast<const char*>(buffer), end, '.');
    // The expansion's significant digits, from its first to its last non-zero digit.
    const char* first = buffer;
    while (first < end && (*first == '0' || *first == '.')) ++first;
    const char* last = end;
    while (last > first && (last[-1] == '0' || last[-1] == '.')) --last;

    SignificantDigits d;
    d.exponent =
        first < point ? static_cast<int>(point - first) - 1 : -static_cast<int>(first - point);
    const char* next = first;
    auto nextDigit = [&] {
        if (*next == '.') ++next;
        return *next++;
    };
    while (next < last && d.count < limit) d.digits[d.count++] = nextDigit();
    if (next == last) return d;  // an exact expansion of at most `limit` digits

    const char dropped = nextDigit();
    const bool beyondHalf = next < last;  // the last digit is not zero
    const bool up =
        dropped > '5' || (dropped == '5' && (beyondHalf || (d.digits[limit - 1] - '0') % 2 != 0));
    if (!up) return d;
    addOneInLastDigit(d);
    return d;
}

// Whether a first dropped digit 4 at index cut rounds up: at least three digits follow
// it, the second-to-last digit is 8 or 9, and every digit between them is 9.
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

template <typename Float>
void appendFloat(Float x, int decimals, std::string& out) {
    if (!std::isfinite(x)) {
        out += "--";
        return;
    }
    appendSignificantDigits(std::signbit(x), significantDigits(x), decimals, out);
}

}  // namespace

SignificantDigits significantDigits(double x) {
    SignificantDigits d;
    BinaryValue value;
    if (!decompose(x, value) || value.significand == 0) return d;
    return digitsByExpansion<double, 1536>(std::fabs(x), value, kDoubleDigits);
}

SignificantDigits significantDigits(long double x) {
    SignificantDigits d;
    BinaryValue value;
    if (!decompose(x, value) || value.significand == 0) return d;
    return digitsByExpansion<long double, 21504>(std::fabs(x), value, kExtendedDigits);
}

void appendSignificantDigits(bool negative, SignificantDigits digits, int decimals,
                             std::string& out) {
    cutAfterDecimals(digits, decimals);
    appendText(negative, digits, decimals, out);
}

void appendNumber(double x, int decimals, std::string& out) {
    appendFloat(x, decimals, out);
}

void appendNumber(long double x, int decimals, std::string& out) {
    appendFloat(x, decimals, out);
}
