// Replace all and the text forms of written lines: empty markers, Excel form, header code pages.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "io/run_settings.h"

// One row of a header code-page table: every From becomes To.
struct ByteReplacement {
    std::string_view from;
    std::string_view to;
};

// UTF-8 header signs and letters to Latin-1, applied row by row in this order.
inline constexpr std::array<ByteReplacement, 10> kLatin1HeaderTable = {{
    {"\xE2\x84\x89", "\xB0\x46"},  // degree Fahrenheit sign to degree sign and "F"
    {"\xE2\x84\x83", "\xB0\x43"},  // degree Celsius sign to degree sign and "C"
    {"\xC3\xA4", "\xE4"},
    {"\xC3\xB6", "\xF6"},
    {"\xC3\xBC", "\xFC"},
    {"\xC3\x9F", "\xDF"},
    {"\xC3\x84", "\xC4"},
    {"\xC3\x96", "\xD6"},
    {"\xC3\x9C", "\xDC"},
    {"\xC2\xB0", "\xB0"},
}};

// The same UTF-8 signs and letters to code page 437, in the same order.
inline constexpr std::array<ByteReplacement, 10> kCodePage437HeaderTable = {{
    {"\xE2\x84\x89", "\xF8\x46"},
    {"\xE2\x84\x83", "\xF8\x43"},
    {"\xC3\xA4", "\x84"},
    {"\xC3\xB6", "\x94"},
    {"\xC3\xBC", "\x81"},
    {"\xC3\x9F", "\xE1"},
    {"\xC3\x84", "\x8E"},
    {"\xC3\x96", "\x99"},
    {"\xC3\x9C", "\x9A"},
    {"\xC2\xB0", "\xF8"},
}};

// Byte-exact, left-to-right, non-overlapping replacement; out receives the result
// (cleared first). The pattern must not be empty.
void replaceAll(std::string_view text, std::string_view pattern, std::string_view substitute,
                std::string& out);
std::string replaceAll(std::string_view text, std::string_view pattern,
                       std::string_view substitute);

// The empty-marker rule: every "--" is removed, and so is a field (the bytes between two
// commas) that is exactly one of the older markers "--.-" and "---.-".

// Copies size bytes from in to out under the empty-marker rule and returns the bytes written.
// It moves whole blocks: in must stay readable, and out writable, for kReadablePast bytes
// past the size bytes (io/byte_blocks.h), and the two must not overlap.
size_t copyWithoutEmptyMarkers(const char* in, size_t size, char* out);

// True when "--" stands anywhere in text, which must stay readable for kReadablePast bytes
// past its size bytes.
bool containsEmptyMarker(const char* text, size_t size);

// The same within text itself, one byte at a time; returns the new size.
size_t removeEmptyMarkersInPlace(char* text, size_t size);

// Turns every field of text that is exactly an older marker ("--.-", "---.-") into the empty
// marker "--", in place, and returns the new size.
size_t replaceOlderMarkers(char* text, size_t size);

// Copies size bytes from in to out in the Excel form (every "," becomes ";" and then every
// "." becomes ","); out may be in itself.
void copyExcelForm(const char* in, size_t size, char* out);

// The empty-marker rule on line, in place, in one pass.
void removeEmptyMarkers(std::string& line);

// Header text form: ";" separators with csv, then the Latin-1 table with ansi,
// otherwise the code page 437 table with ascii. Never touches ".".
void applyHeaderTextForm(std::string& header, const RunSettings& settings);
