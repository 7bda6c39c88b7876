// ExtendedFloat arithmetic: products and quotients of 64-bit significands, conversions from
// and to doubles, and the correctly rounded reading of a decimal value through big integers.
#include "text/extended_float.h"

#include <algorithm>
#include <bit>
#include <string>

namespace {

constexpr uint64_t kTopBit = uint64_t{1} << 63;

// The 128-bit product of a and b as two halves, from four 32-bit partial products, so that
// no machine needs a 128-bit integer type.
void multiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    low = (middle << 32) | (p00 & 0xFFFFFFFFu);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// The significand (top bit set) rounded by the bits that fall away: above half of its last
// place, or exactly half and odd, it goes up; a carry out of the top makes it 2^63 of the
// next exponent.
ExtendedFloat rounded(uint64_t significand, int32_t exponent, bool negative, bool roundBit,
                      bool sticky) {
    if (roundBit && (sticky || (significand & 1) != 0)) {
        if (++significand == 0) {
            significand = kTopBit;
            ++exponent;
        }
    }
    return ExtendedFloat(significand, exponent, negative);
}

// A non-negative integer of up to kLimbs 32-bit limbs, lowest limb first. The largest that
// extendedFromDecimal makes is below 2^3000 (901 digits, or 5^1231 shifted by 65 bits).
struct BigNumber {
    static constexpr int kLimbs = 100;
    uint32_t limbs[kLimbs] = {};
    int size = 0;  // limbs in use; the top one is not zero

    void multiplyAdd(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (int i = 0; i < size; ++i) {
            const uint64_t product = uint64_t{limbs[i]} * factor + carry;
            limbs[i] = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs[size++] = static_cast<uint32_t>(carry);
    }

    void shiftLeft(int bits) {
        if (size == 0 || bits == 0) return;
        const int whole = bits / 32, part = bits % 32;
        if (part != 0) {
            uint32_t carry = 0;
            for (int i = 0; i < size; ++i) {
                const uint32_t limb = limbs[i];
                limbs[i] = limb << part | carry;
                carry = limb >> (32 - part);
            }
            if (carry != 0) limbs[size++] = carry;
        }
        if (whole != 0) {
            for (int i = size - 1; i >= 0; --i) limbs[i + whole] = limbs[i];
            for (int i = 0; i < whole; ++i) limbs[i] = 0;
            size += whole;
        }
    }

    // Exact only on an even number, which is how the division uses it.
    void halve() {
        for (int i = 0; i < size; ++i) {
            limbs[i] = limbs[i] >> 1 | (i + 1 < size ? limbs[i + 1] << 31 : 0);
        }
        if (size > 0 && limbs[size - 1] == 0) --size;
    }

    // this -= other, for other <= this.
    void subtract(const BigNumber& other) {
        int64_t borrow = 0;
        for (int i = 0; i < size; ++i) {
            const int64_t difference =
                int64_t{limbs[i]} - (i < other.size ? int64_t{other.limbs[i]} : 0) - borrow;
            limbs[i] = static_cast<uint32_t>(difference);
            borrow = difference < 0 ? 1 : 0;
        }
        while (size > 0 && limbs[size - 1] == 0) --size;
    }

    int bitLength() const { return size == 0 ? 0 : 32 * size - std::countl_zero(limbs[size - 1]); }
};

bool lessThan(const BigNumber& a, const BigNumber& b) {
    if (a.size != b.size) return a.size < b.size;
    for (int i = a.size - 1; i >= 0; --i) {
        if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i];
    }
    return false;
}

constexpr uint32_t kPowersOfFive[14] = {1,       5,        25,        125,       625,
                                        3125,    15625,    78125,     390625,    1953125,
                                        9765625, 48828125, 244140625, 1220703125};
constexpr uint32_t kPowersOfTen[10] = {1,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, 1000000000};

void multiplyByPowerOfFive(BigNumber& n, int power) {
    for (; power >= 13; power -= 13) n.multiplyAdd(kPowersOfFive[13], 0);
    if (power > 0) n.multiplyAdd(kPowersOfFive[power], 0);
}

}  // namespace

ExtendedFloat::ExtendedFloat(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0 && fraction == 0) return;  // zero
    const uint64_t whole = biased == 0 ? fraction : fraction | uint64_t{1} << 52;
    const int shift = std::countl_zero(whole);
    significand = whole << shift;
    exponent = (biased == 0 ? -1074 : biased - 1075) - shift;
}

ExtendedFloat::operator double() const {
    const uint64_t sign = negative ? kTopBit : 0;
    if (significand == 0) return std::bit_cast<double>(sign);
    // The power of two of the top bit, and how many low bits fall away: 11 for a normal
    // double, more where the double is subnormal.
    int top = exponent + 63;
    const int shift = top >= -1022 ? 11 : 11 + (-1022 - top);
    if (shift > 64) return std::bit_cast<double>(sign);  // below half the smallest double
    uint64_t kept = shift == 64 ? 0 : significand >> shift;
    const uint64_t rest = shift == 64 ? significand : significand & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    if (shift > 11) return std::bit_cast<double>(sign | kept);  // 2^52 is the smallest normal
    if (kept == uint64_t{1} << 53) {
        kept >>= 1;
        ++top;
    }
    if (top > 1023) return std::bit_cast<double>(sign | uint64_t{0x7FF} << 52);  // infinity
    const uint64_t biased = static_cast<uint64_t>(top + 1023);
    return std::bit_cast<double>(sign | biased << 52 | (kept & ((uint64_t{1} << 52) - 1)));
}

ExtendedFloat operator*(const ExtendedFloat& a, const ExtendedFloat& b) {
    const bool negative = a.negative != b.negative;
    if (a.significand == 0 || b.significand == 0) return ExtendedFloat(0, 0, negative);
    uint64_t high, low;
    multiplyWide(a.significand, b.significand, high, low);
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    int32_t exponent = a.exponent + b.exponent + 64;
    if ((high & kTopBit) == 0) {
        high = high << 1 | low >> 63;
        low <<= 1;
        --exponent;
    }
    return rounded(high, exponent, negative, (low & kTopBit) != 0, (low << 1) != 0);
}

ExtendedFloat operator/(const ExtendedFloat& a, const ExtendedFloat& b) {
    const bool negative = a.negative != b.negative;
    if (a.significand == 0) return ExtendedFloat(0, 0, negative);
    // Long division one bit at a time: the quotient of the significands lies in (1/2, 2).
    // The remainder stays below the divisor, which may need 65 bits once doubled.
    const uint64_t divisor = b.significand;
    uint64_t remainder = a.significand;
    uint64_t quotient = 0;
    int bits = 0;  // quotient bits taken, from the first 1
    int32_t exponent = a.exponent - b.exponent - 63;
    if (remainder >= divisor) {
        remainder -= divisor;
        quotient = 1;
        bits = 1;
    } else {
        --exponent;  // the first 1 is the half's place
    }
    bool roundBit = false;
    while (bits <= 64) {
        const bool carry = (remainder & kTopBit) != 0;
        remainder <<= 1;
        const bool one = carry || remainder >= divisor;
        if (one) remainder -= divisor;
        if (bits == 64) {
            roundBit = one;
        } else {
            quotient = quotient << 1 | (one ? 1 : 0);
        }
        ++bits;
    }
    return rounded(quotient, exponent, negative, roundBit, remainder != 0);
}

namespace {

// A whole number below 2^64 as an ExtendedFloat, exactly.
ExtendedFloat extendedFromWhole(uint64_t whole) {
    if (whole == 0) return ExtendedFloat();
    const int shift = std::countl_zero(whole);
    return ExtendedFloat(whole << shift, -shift, false);
}

}  // namespace

ExtendedFloat extendedFromDecimal(std::string_view digits, int exponent) {
    // Most readings have few digits and a small exponent: the digits and 5^|exponent| are
    // then exact values below 2^64, and one correctly rounded product or quotient of the
    // two, moved by 2^exponent, is the reading. 5^27 is the last power below 2^64.
    if (digits.size() <= 19 && exponent >= -27 && exponent <= 27) {
        uint64_t whole = 0;
        for (char c : digits) whole = whole * 10 + static_cast<uint64_t>(c - '0');
        uint64_t power = 1;
        for (int i = exponent < 0 ? -exponent : exponent; i > 0; --i) power *= 5;
        ExtendedFloat value = exponent < 0 ? extendedFromWhole(whole) / extendedFromWhole(power)
                                           : extendedFromWhole(whole) * extendedFromWhole(power);
        value.exponent += exponent;
        return value;
    }
    // value = numerator / denominator * 2^exponent, where 10^exponent gives its power of
    // five to one side and its power of two to the exponent.
    BigNumber numerator;
    for (size_t at = 0; at < digits.size(); at += 9) {
        const size_t count = std::min<size_t>(9, digits.size() - at);
        uint32_t chunk = 0;
        for (size_t i = 0; i < count; ++i) chunk = chunk * 10 + (digits[at + i] - '0');
        numerator.multiplyAdd(kPowersOfTen[count], chunk);
    }
    BigNumber denominator;
    denominator.limbs[0] = 1;
    denominator.size = 1;
    if (exponent >= 0) {
        multiplyByPowerOfFive(numerator, exponent);
    } else {
        multiplyByPowerOfFive(denominator, -exponent);
    }

    // Scale so that the quotient x / y lies in [2^64, 2^65): it then holds the 64 bits of
    // the significand and the rounding bit, and the remainder tells whether more follows.
    int scale = 64 - (numerator.bitLength() - denominator.bitLength());
    BigNumber& x = numerator;
    BigNumber& y = denominator;
    if (scale >= 0) {
        x.shiftLeft(scale);
    } else {
        y.shiftLeft(-scale);
    }
    BigNumber z = y;
    z.shiftLeft(64);
    if (lessThan(x, z)) {
        x.shiftLeft(1);
        ++scale;
    }
    x.subtract(z);  // the quotient's top bit, 2^64
    uint64_t low = 0;
    for (int bit = 63; bit >= 0; --bit) {
        z.halve();
        if (!lessThan(x, z)) {
            x.subtract(z);
            low |= uint64_t{1} << bit;
        }
    }
    return rounded(kTopBit | low >> 1, exponent - scale + 1, false, (low & 1) != 0, x.size != 0);
}

ExtendedFloat extendedFromLiteral(std::string_view literal) {
    std::string digits;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (char c : literal) {
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        digits += c;
        if (afterPoint) ++fractionDigits;
    }
    return extendedFromDecimal(digits, -fractionDigits);
}
