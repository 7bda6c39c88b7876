// The number writer: exact significant digits (integer fast path, exact expansion otherwise),
// the cut with its rule for a 4, and the text.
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

using uint128 = unsigned __int128;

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

constexpr std::array<uint128, 39> kPowersOfTen = [] {
    std::array<uint128, 39> powers{};
    uint128 power = 1;
    for (uint128& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// A 192-bit product, least significant limb first, with two zero limbs behind it so that
// any 128-bit window starting below bit 128 can be read.
struct Product {
    uint64_t limbs[5] = {};
};

Product multiply(uint64_t a, uint128 b) {
    const uint128 low = static_cast<uint128>(a) * static_cast<uint64_t>(b);
    const uint128 high = static_cast<uint128>(a) * static_cast<uint64_t>(b >> 64);
    Product product;
    product.limbs[0] = static_cast<uint64_t>(low);
    const uint128 middle = (low >> 64) + static_cast<uint64_t>(high);
    product.limbs[1] = static_cast<uint64_t>(middle);
    product.limbs[2] = static_cast<uint64_t>((middle >> 64) + (high >> 64));
    return product;
}

// Bits [from, from + 128) of the product; from is below 128.
uint128 window(const Product& p, int from) {
    const int limb = from / 64, bit = from % 64;
    uint64_t low = p.limbs[limb], high = p.limbs[limb + 1];
    if (bit != 0) {
        low = (low >> bit) | (high << (64 - bit));
        high = (high >> bit) | (p.limbs[limb + 2] << (64 - bit));
    }
    return (static_cast<uint128>(high) << 64) | low;
}

bool bitAt(const Product& p, int index) {
    return (p.limbs[index / 64] >> (index % 64)) & 1;
}

// Whether any bit below index is set.
bool anyBitBelow(const Product& p, int index) {
    for (int limb = 0; limb < index / 64; ++limb) {
        if (p.limbs[limb] != 0) return true;
    }
    const int bit = index % 64;
    return bit != 0 && (p.limbs[index / 64] & ((uint64_t{1} << bit) - 1)) != 0;
}

// floor(n * log10(2)) for |n| below 1650.
int floorLog10OfPowerOfTwo(int n) {
    return (n * 78913) >> 18;
}

constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the 8 digits of v below 10^8, leading zeros included, two at a time.
void writeEightDigits(uint32_t v, char* to) {
    for (int i = 6; i >= 0; i -= 2, v /= 100) std::memcpy(to + i, &kDigitPairs[2 * (v % 100)], 2);
}

// Writes the count (17 to 24) lowest decimal digits of n below 10^24, with leading zeros,
// ending before end. Independent 8-digit chunks keep the chains of divisions short.
void writeDigits(uint128 n, int count, char* end) {
    constexpr uint64_t kTenToEight = 100'000'000;
    constexpr uint64_t kTenToSixteen = kTenToEight * kTenToEight;
    uint64_t high, low;
    if (n > std::numeric_limits<uint64_t>::max()) {
        high = static_cast<uint64_t>(n / kTenToSixteen);
        low = static_cast<uint64_t>(n % kTenToSixteen);
    } else {
        high = static_cast<uint64_t>(n) / kTenToSixteen;
        low = static_cast<uint64_t>(n) % kTenToSixteen;
    }
    writeEightDigits(static_cast<uint32_t>(low % kTenToEight), end - 8);
    writeEightDigits(static_cast<uint32_t>(low / kTenToEight), end - 16);
    for (char* p = end - 17; p >= end - count; --p, high /= 10) {
        *p = static_cast<char>('0' + high % 10);
    }
}

void dropTrailingZeros(SignificantDigits& d) {
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

// Fast path for magnitudes from about 10^-18 up to 2^53 (double) or 2^64 (80-bit): the
// first `limit` digits and the rest's relation to a half come from one exact integer
// product m * 10^scale, read `shift` bits down. Returns false outside that range.
bool digitsByProduct(BinaryValue value, int limit, SignificantDigits& d) {
    constexpr int kLargestShift = 127;
    if (value.shift < 0 || value.shift > kLargestShift) return false;
    const int log2 = 63 - std::countl_zero(value.significand) - value.shift;
    int exponent = floorLog10OfPowerOfTwo(log2);  // floor(log10 |x|), or one less
    int scale = limit - 1 - exponent;
    if (scale < 0 || scale >= static_cast<int>(kPowersOfTen.size())) return false;
    Product product = multiply(value.significand, kPowersOfTen[scale]);
    uint128 n = window(product, value.shift);
    if (n >= kPowersOfTen[limit]) {
        ++exponent;
        if (--scale < 0) return false;
        product = multiply(value.significand, kPowersOfTen[scale]);
        n = window(product, value.shift);
    }
    const bool half = value.shift > 0 && bitAt(product, value.shift - 1);
    const bool beyondHalf = value.shift > 1 && anyBitBelow(product, value.shift - 1);
    const bool exact = !half && !beyondHalf;
    const bool up = half && (beyondHalf || (n & 1) != 0);
    if (up && ++n == kPowersOfTen[limit]) {
        n = kPowersOfTen[limit - 1];
        ++exponent;
    }
    d.count = limit;
    d.exponent = exponent;
    writeDigits(n, limit, d.digits + limit);
    if (up || exact) dropTrailingZeros(d);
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

// General path: the whole exact expansion, then rounded to `limit` digits half to even.
// std::to_chars with a fixed precision of at least the count of fraction bits writes the
// exact expansion: libstdc++ does this exactly for double (Ryu) and long double (glibc's
// arbitrary-precision printf in the C locale). Big or tiny values only, so the large
// buffer stays off the fast path's stack.
template <typename Float, size_t kBufferSize>
[[gnu::noinline]] SignificantDigits digitsByExpansion(Float magnitude, BinaryValue value,
                                                      int limit) {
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
    if (digitsByProduct(value, kDoubleDigits, d)) return d;
    return digitsByExpansion<double, 1536>(std::fabs(x), value, kDoubleDigits);
}

SignificantDigits significantDigits(long double x) {
    SignificantDigits d;
    BinaryValue value;
    if (!decompose(x, value) || value.significand == 0) return d;
    if (digitsByProduct(value, kExtendedDigits, d)) return d;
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
