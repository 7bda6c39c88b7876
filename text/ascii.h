// ASCII on byte strings: digits, letter case, two-digit numbers. Nothing above 0x7F is a
// letter or a digit here, whatever the locale.
#pragma once

inline constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

inline constexpr char toLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline constexpr char toUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Writes number (0 to 99) as two decimal digits, with a leading zero, and returns the end.
inline char* writeTwoDigits(int number, char* out) {
    out[0] = static_cast<char>('0' + number / 10);
    out[1] = static_cast<char>('0' + number % 10);
    return out + 2;
}
