// Reads a station reading such as "21.5" or "-1.2e3" as a double, through 80-bit precision.
#pragma once

#include <string_view>

// Reads text as: leading blanks (byte 20 only), one optional sign, then either the word
// Inf or Nan in any letter case, or decimal digits with an optional "." and fraction
// digits and an optional exponent ("e" or "E", optional sign, digits; the "e" may not be
// the last byte). A text without any mantissa digit, such as ".", reads as 0. Every other
// byte fails. The reading is the decimal value rounded to the nearest 80-bit extended
// value, then rounded to a double. Returns false, leaving value unchanged, on failure.
bool readNumber(std::string_view text, double& value);
