// Converts one reading of a WSWin row from the unit in its column name to WSWin's unit.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "io/byte_blocks.h"
#include "text/unit_conversion.h"

// Decimals of a converted value: two for rain and light, one for the rest.
constexpr int wswinDecimals(WswinUnit unit) {
    return unit == WswinUnit::inches || unit == WswinUnit::lux || unit == WswinUnit::kilolux ||
                   unit == WswinUnit::footCandles || unit == WswinUnit::kiloFootCandles
               ? 2
               : 1;
}

// A Beaufort reading not above upTo (and above the band before) gives result.
struct BeaufortBand {
    double upTo;
    double result;
};

// Tested from the top; exactly 0 gives 0 before the bands, above 12 gives 150 after them.
inline constexpr std::array<BeaufortBand, 12> kBeaufortBands = {{
    {1, 1},
    {2, 6},
    {3, 12},
    {4, 20},
    {5, 29},
    {6, 39},
    {7, 50},
    {8, 62},
    {9, 75},
    {10, 89},
    {11, 103},
    {12, 117},
}};
inline constexpr double kBeaufortAboveBands = 150;

// The WSWin figure for a Beaufort reading.
double beaufortToWswin(double reading);

// The longest WSWin text of one value: a passed-through field holds at most 255 bytes,
// and a converted reading of the largest double has 309 integer digits, a sign, the point
// and two decimals.
inline constexpr size_t kMaxWswinValueText = 512;

// Writes the WSWin text of a value without a unit to out and returns its end: the text
// with every "." turned into "," (and every "--" removed with `empty`).
char* writePassedThroughValue(std::string_view text, bool empty, char* out);

// The same as writePassedThroughValue, for a text that stays readable, and an out with
// room, for kReadablePast bytes past the text (io/byte_blocks.h). A text of up to 16 bytes,
// which is nearly every value, is changed as one block (most values of a metric row pass
// through; PERFORMANCE.md).
inline char* writePaddedPassedThroughValue(std::string_view text, bool empty, char* out) {
    const size_t n = text.size();
    if (n == 0) return out;  // a field beyond the end of a short line has no address
    if (n <= kBlockBytes) {
        const ByteBlock block = replaceBytes(loadBlock(text.data()), '.', ',');
        const uint32_t dashes = empty ? bytesEqual(block, '-') & ((1u << n) - 1) : 0;
        if ((dashes & (dashes >> 1)) == 0) {  // no "--" to remove
            storeBlock(out, block);
            return out + n;
        }
    }
    return writePassedThroughValue(text, empty, out);
}

// Appends the WSWin text of one value: without a unit the value text itself; otherwise
// the reading converted and written with the unit's decimals, or the empty marker "--"
// when the text is no number or the result is no finite number. With `empty` every "--"
// of the result is removed. Every "." of the result becomes ",". A very large result is
// written whole, with all its integer digits.
void appendWswinValue(WswinUnit unit, std::string_view valueText, bool empty, std::string& out);
