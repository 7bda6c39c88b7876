// Fuzz target: the number reader, the number writer and the WSWin value conversion under
// every unit marker, each checked against a plain reading of its result.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/ascii.h"
#include "text/extended_float.h"
#include "text/number_reader.h"
#include "text/number_writer.h"
#include "wswin/value_cache.h"
#include "wswin/value_conversion.h"

namespace {

// Reads a number text of the writer ("-", integer digits without grouping, the decimal
// point, exactly `decimals` digits) back into value; false when the text has another shape.
bool readWrittenNumber(std::string_view text, int decimals, char point, long double& value) {
    std::string plain;
    size_t at = 0;
    if (!text.empty() && text[0] == '-') plain.push_back(text[at++]);
    const size_t pointAt = text.find(point, at);
    if (pointAt == std::string_view::npos || pointAt == at ||
        text.size() - pointAt - 1 != static_cast<size_t>(decimals)) {
        return false;
    }
    for (; at < text.size(); ++at) {
        if (at == pointAt) {
            plain.push_back('.');
            continue;
        }
        if (!isDigit(text[at])) return false;
        plain.push_back(text[at]);
    }
    // A number that rounds to zero carries no sign.
    if (plain[0] == '-' && plain.find_first_not_of("-0.") == std::string::npos) return false;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return error == std::errc() && end == plain.data() + plain.size();
}

// The written text of x, read back, lies within about half a unit of the last decimal
// of x (and a rounding of the 17 or 21 significant digits): a first dropped digit 4
// followed by an 8 or 9 may round up, so up to 0.52 units.
void checkWrittenNear(std::string_view text, long double x, int decimals, char point) {
    long double written = 0;
    FUZZ_REQUIRE(readWrittenNumber(text, decimals, point, written), text);
    const long double unit = decimals == 1 ? 0.1L : 0.01L;
    const long double tolerance = unit * 0.52L + std::fabs(x) * 1e-15L;
    FUZZ_REQUIRE(std::fabs(written - x) <= tolerance,
                 std::string(text) + " for " + std::to_string(static_cast<double>(x)));
}

// A reading text made of the plain form: digits with at least one before or after a
// point, an exponent with at least one digit.
bool isPlainNumberText(std::string_view text) {
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t mantissaDigits = 0;
    while (at < text.size() && isDigit(text[at])) ++at, ++mantissaDigits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) ++at, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        size_t exponentDigits = 0;
        while (at < text.size() && isDigit(text[at])) ++at, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return at == text.size();
}

void checkReader(std::string_view text) {
    double value = 0;
    const bool read = readNumber(text, value);
    std::string_view rest = text;
    while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    if (!isPlainNumberText(rest)) return;
    FUZZ_REQUIRE(read, escapedBytes(text));
    // The plain reading of the same decimal value, without the sign from_chars lacks.
    const bool negative = rest[0] == '-';
    if (rest[0] == '+' || rest[0] == '-') rest.remove_prefix(1);
    double reference = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), reference);
    if (error != std::errc() || end != rest.data() + rest.size()) return;  // out of range
    if (negative) reference = -reference;
    // Through 80 bits the result may differ from the direct rounding by one step.
    FUZZ_REQUIRE(value == reference || std::nextafter(reference, value) == value,
                 escapedBytes(text));
}

// The converted reading as the unit table defines it; not finite when beyond a double
// (inches, written from 80 bits, only beyond an 80-bit value).
long double expectedConversion(WswinUnit unit, double v) {
    switch (unit) {
        case WswinUnit::fahrenheit:
            return (v - 32) * 5 / 9;
        case WswinUnit::metresPerSecond:
            return static_cast<double>(v * 3.6L);
        case WswinUnit::milesPerHour:
            return static_cast<double>(v * 1.60934L);
        case WswinUnit::knots:
            return static_cast<double>(v * 1.852L);
        case WswinUnit::beaufort:
            return beaufortToWswin(v);
        case WswinUnit::feetPerSecond:
            return static_cast<double>(v * 1.09728L);
        case WswinUnit::inchesOfMercury:
            return static_cast<double>(v * 33.8639L);
        case WswinUnit::millimetresOfMercury:
            return static_cast<double>(v * 1.33322L);
        case WswinUnit::inches:
            return v * 25.4L;
        case WswinUnit::lux:
            return static_cast<double>(v / 126.7L);
        case WswinUnit::footCandles:
            return static_cast<double>(v * 10.7639L / 126.7L);
        case WswinUnit::kilopascals:
            return static_cast<double>(v * 10.0L);
        case WswinUnit::kilolux:
            return static_cast<double>(v * 1000.0L / 126.7L);
        case WswinUnit::kiloFootCandles:
            return static_cast<double>(v * 1000.0L * 10.7639L / 126.7L);
        case WswinUnit::none:
            break;
    }
    return v;
}

void checkConversion(WswinUnit unit, std::string_view valueText, bool empty) {
    std::string out = "kept:";  // the conversion appends
    appendWswinValue(unit, valueText, empty, out);
    FUZZ_REQUIRE(out.compare(0, 5, "kept:") == 0, out);
    const std::string_view result = std::string_view(out).substr(5);
    FUZZ_REQUIRE(result.size() <= kMaxWswinValueText, escapedBytes(valueText));

    // The remembered conversion, first met and then looked up, writes the same bytes.
    // The table may read past the text, as in a split line; what stands there must not
    // matter.
    static WswinValueCache caches[2];  // one for each setting of empty
    std::string padded(valueText);
    padded.append(kReadablePast, '.');
    const std::string_view paddedText(padded.data(), valueText.size());
    for (int time = 0; time < 2; ++time) {
        char cached[kMaxWswinValueText];
        const char* end = writeCachedWswinValue(caches[empty], unit, paddedText, empty, cached);
        FUZZ_REQUIRE(std::string_view(cached, static_cast<size_t>(end - cached)) == result,
                     escapedBytes(valueText));
    }
    if (unit == WswinUnit::none) {
        // Passed through: with empty, a comma-separated piece that is an older empty
        // marker ("--.-", "---.-") goes whole and every other "--" goes; every "." a ",".
        std::string expected;
        for (size_t start = 0;;) {
            const size_t comma = valueText.find(',', start);
            const std::string_view piece = valueText.substr(start, comma - start);
            const bool older = piece == "--.-" || piece == "---.-";
            for (size_t i = 0; i < piece.size() && !(empty && older); ++i) {
                if (empty && piece[i] == '-' && i + 1 < piece.size() && piece[i + 1] == '-') {
                    ++i;
                    continue;
                }
                expected.push_back(piece[i] == '.' ? ',' : piece[i]);
            }
            if (comma == std::string_view::npos) break;
            expected.push_back(',');
            start = comma + 1;
        }
        FUZZ_REQUIRE(result == expected, escapedBytes(valueText));
        return;
    }
    // Under a unit: the empty marker (nothing with empty) or a number text.
    double reading = 0;
    long double converted = 0;
    const bool convertible = readNumber(valueText, reading) && std::isfinite(reading) &&
                             std::isfinite(converted = expectedConversion(unit, reading));
    if (!convertible) {
        FUZZ_REQUIRE(result == (empty ? "" : "--"), escapedBytes(valueText) + " gave " + out);
        return;
    }
    checkWrittenNear(result, converted, wswinDecimals(unit), ',');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int decimals = input.ConsumeBool() ? 1 : 2;
    const bool empty = input.ConsumeBool();

    // The writer on any double and on 80-bit products of two doubles.
    const double x = input.ConsumeFloatingPoint<double>();
    const double factor = input.ConsumeFloatingPoint<double>();
    std::string written;
    appendNumber(x, decimals, written);
    if (std::isfinite(x)) {
        checkWrittenNear(written, x, decimals, '.');
    } else {
        FUZZ_REQUIRE(written == "--", written);
    }
    // Every product of two finite doubles is written, from its extended value.
    if (std::isfinite(x) && std::isfinite(factor)) {
        const ExtendedFloat product = ExtendedFloat(x) * factor;
        written.clear();
        appendNumber(product, decimals, written);
        const long double magnitude =
            std::ldexp(static_cast<long double>(product.significand), product.exponent);
        checkWrittenNear(written, product.negative ? -magnitude : magnitude, decimals, '.');
    }

    // The reader gives back a double from 17 significant digits exactly.
    if (std::isfinite(x)) {
        char digits[64];
        auto end =
            std::to_chars(digits, digits + sizeof digits, x, std::chars_format::scientific, 16).ptr;
        double back = 0;
        FUZZ_REQUIRE(
            readNumber(std::string_view(digits, static_cast<size_t>(end - digits)), back) &&
                back == x,
            std::string(digits, end));
    }

    // Any text: the reader, and the conversion of the text under every unit, and under
    // the unit that the header name picks.
    const std::string headerName = input.ConsumeRandomLengthString(64);
    const std::string valueText = input.ConsumeRandomLengthString(255);
    checkReader(valueText);
    checkConversion(findWswinUnit(headerName), valueText, empty);
    checkConversion(WswinUnit::none, valueText, empty);
    for (const WswinUnitMarker& row : kWswinUnitMarkers)
        checkConversion(row.unit, valueText, empty);
    return 0;
}
