// Unit conversion of WSWin values: the precision of each unit's arithmetic and its text.
#include "wswin/value_conversion.h"

#include <cmath>
#include <cstring>

#include "text/ascii.h"
#include "text/extended_float.h"
#include "text/number_reader.h"
#include "text/number_writer.h"
#include "text/text_forms.h"

namespace {

void appendEmptyMarker(bool empty, std::string& out) {
    if (!empty) out += "--";
}

void appendPassedThrough(std::string_view text, bool empty, std::string& out) {
    const size_t start = out.size();
    out.resize(start + text.size());
    out.resize(
        static_cast<size_t>(writePassedThroughValue(text, empty, out.data() + start) - out.data()));
}

// The converted reading as a double, or not finite when it has no WSWin figure.
double convertToDouble(WswinUnit unit, double v) {
    switch (unit) {
        case WswinUnit::fahrenheit:
            // Plain double arithmetic, each step rounded: v - 32, times 5, divided by 9.
            return (v - 32) * 5 / 9;
        case WswinUnit::metresPerSecond:
            return static_cast<double>(v * kMetresPerSecondToKmh);
        case WswinUnit::milesPerHour:
            return static_cast<double>(v * kMilesPerHourToKmh);
        case WswinUnit::knots:
            return static_cast<double>(v * kKnotsToKmh);
        case WswinUnit::beaufort:
            return beaufortToWswin(v);
        case WswinUnit::feetPerSecond:
            return static_cast<double>(v * kFeetPerSecondToKmh);
        case WswinUnit::inchesOfMercury:
            return static_cast<double>(v * kInchesOfMercuryToHpa);
        case WswinUnit::millimetresOfMercury:
            return static_cast<double>(v * kMillimetresOfMercuryToHpa);
        case WswinUnit::lux:
            return static_cast<double>(v / kLuxPerWswinUnit);
        case WswinUnit::footCandles: {
            const ExtendedFloat lux = v * kLuxPerFootCandle;  // kept in extended precision
            return static_cast<double>(lux / kLuxPerWswinUnit);
        }
        case WswinUnit::kilopascals:
            return static_cast<double>(v * kHectopascalsPerKilopascal);
        case WswinUnit::kilolux: {
            const ExtendedFloat lux =
                v * kThousand;  // kept in extended precision, as for foot-candles
            return static_cast<double>(lux / kLuxPerWswinUnit);
        }
        case WswinUnit::kiloFootCandles: {
            const ExtendedFloat lux = v * kThousand * kLuxPerFootCandle;
            return static_cast<double>(lux / kLuxPerWswinUnit);
        }
        case WswinUnit::none:
        case WswinUnit::inches:
            break;
    }
    return v;
}

}  // namespace

double beaufortToWswin(double reading) {
    if (reading == 0) return 0;
    for (const BeaufortBand& band : kBeaufortBands) {
        if (reading <= band.upTo) return band.result;
    }
    return kBeaufortAboveBands;
}

char* writePassedThroughValue(std::string_view text, bool empty, char* out) {
    // The markers go first, so that an older marker such as "--.-" is seen as it is.
    size_t size = text.size();
    if (size > 0) std::memcpy(out, text.data(), size);
    if (empty && text.find('-') != std::string_view::npos) {
        size = removeEmptyMarkersInPlace(out, size);
    }
    for (size_t i = 0; i < size; ++i) {
        if (out[i] == '.') out[i] = ',';
    }
    return out + size;
}

// Readings Inf and Nan, and results beyond the range of a double (inches, written from the
// extended product, have a figure for every finite reading), have no WSWin figure. They are written
// as the empty marker, exactly like an unreadable reading, so the row keeps its fields and `empty`
// removes them.
void appendWswinValue(WswinUnit unit, std::string_view valueText, bool empty, std::string& out) {
    if (unit == WswinUnit::none) {
        appendPassedThrough(valueText, empty, out);
        return;
    }
    double reading;
    if (!readNumber(valueText, reading) || !std::isfinite(reading)) {
        appendEmptyMarker(empty, out);
        return;
    }
    const size_t start = out.size();
    if (unit == WswinUnit::inches) {
        // Written from the extended product itself, with 21 significant digits.
        const ExtendedFloat millimetres = reading * kInchesToMillimetres;
        appendNumber(millimetres, wswinDecimals(unit), out);
    } else {
        const double converted = convertToDouble(unit, reading);
        if (!std::isfinite(converted)) {
            appendEmptyMarker(empty, out);
            return;
        }
        appendNumber(converted, wswinDecimals(unit), out);
    }
    // A written number holds no "--"; only its point changes.
    for (size_t i = start; i < out.size(); ++i) {
        if (out[i] == '.') out[i] = ',';
    }
}
