// Writes a number with a fixed count of decimals and "." as point, without digit grouping.
#pragma once

#include <string>

#include "text/extended_float.h"

// Appends x with exactly `decimals` decimals (1 or 2): "-" for a negative x that does not
// round to zero, the integer digits (ungrouped), ".", the decimals. The
// digits come from the significant digits below, cut after the last decimal: a first
// dropped digit of 5 to 9 rounds up, a 4 rounds up only when at least three digits follow
// it, the second-to-last digit is 8 or 9 and every digit between them is 9.
// A non-finite x has no digits and is written as the empty marker "--".
void appendNumber(double x, int decimals, std::string& out);

// The same for an extended value, cut from 21 significant digits instead of 17. Every
// product and quotient of two doubles can be written; a value beyond 2^2300 or below
// 2^-2300 has no digits here and is written as the empty marker "--".
void appendNumber(ExtendedFloat x, int decimals, std::string& out);

// Appends x with exactly `decimals` decimals, rounded to the nearest (a tie away from zero)
// from its 21 significant digits: "-" for a negative x that does not round to zero, the
// integer digits, ".", the decimals. A value beyond the digits' range is written as "0".
void appendNearestNumber(ExtendedFloat x, int decimals, std::string& out);

// The significant decimal digits of |x| that the writer cuts: the exact expansion rounded
// half to even to at most 17 (double) or 21 (extended) digits. An exact expansion that
// is shorter is used whole; when the rounding carries, the digits after the carried-into
// digit are dropped; zeros of a rounding down are kept. Zero has no digits.
struct SignificantDigits {
    char digits[21] = {};
    int count = 0;
    int exponent = 0;  // power of ten of the first digit
};

SignificantDigits significantDigits(double x);
SignificantDigits significantDigits(ExtendedFloat x);

// The second half of appendNumber: cuts the given digits after `decimals` decimals and
// appends the text, with "-" when negative and not rounded to zero.
void appendSignificantDigits(bool negative, SignificantDigits digits, int decimals,
                             std::string& out);
