// Numbers with a 64-bit significand rounded to nearest, ties to even (the precision of the
// 80-bit extended type), computed with integer arithmetic alone: the same bits on every machine.
#pragma once

#include <cstdint>
#include <string_view>

// A finite number: -1 if negative, times significand, times 2 to the power exponent. A
// non-zero value has the top bit of its significand set; zero has a zero significand.
// Every value the program makes (doubles, the conversion factors, their products and
// quotients) lies far inside the range of the exponent, so nothing overflows or underflows
// and no value is infinite or not-a-number.
struct ExtendedFloat {
    uint64_t significand = 0;
    int32_t exponent = 0;
    bool negative = false;

    ExtendedFloat() = default;
    ExtendedFloat(uint64_t significand, int32_t exponent, bool negative)
        : significand(significand), exponent(exponent), negative(negative) {}
    // Exact, for a finite x. Not explicit, so that a reading times a factor reads as such.
    ExtendedFloat(double x);
    // Rounded to the nearest double, ties to even, subnormal doubles included; a value
    // beyond the largest double becomes an infinity.
    explicit operator double() const;
};

// Same value and sign, bit for bit (zero is zero only with the same sign).
inline bool operator==(const ExtendedFloat& a, const ExtendedFloat& b) {
    return a.significand == b.significand && a.exponent == b.exponent && a.negative == b.negative;
}

// The exact product and quotient, rounded to 64 significant bits, ties to even. The
// divisor must not be zero.
ExtendedFloat operator*(const ExtendedFloat& a, const ExtendedFloat& b);
ExtendedFloat operator/(const ExtendedFloat& a, const ExtendedFloat& b);

// Texts of more significant digits than this are read as their first kExactDecimalDigits
// digits followed by a 1 when any digit beyond them is not zero. That keeps the rounding
// exact: between two such cut values no midpoint of two ExtendedFloats of the range below
// can lie, since each such midpoint has at most 823 significant digits.
inline constexpr int kExactDecimalDigits = 900;

// The decimal value digits times 10 to the power exponent, rounded to the nearest
// ExtendedFloat, ties to even. digits holds 1 to kExactDecimalDigits + 1 decimal digits
// (leading and trailing zeros allowed, not all zero), and the value lies between 1e-330
// and 1e310.
ExtendedFloat extendedFromDecimal(std::string_view digits, int exponent);

// The ExtendedFloat nearest to a constant written as digits with one optional point,
// such as "1.60934".
ExtendedFloat extendedFromLiteral(std::string_view literal);
