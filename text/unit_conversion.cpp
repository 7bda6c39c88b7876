// The units of a reading and their conversion into metric units.
#include "text/unit_conversion.h"

#include <string>

#include "text/ascii.h"

WswinUnit findWswinUnit(std::string_view headerName) {
    std::string folded(headerName);
    for (char& c : folded) c = toLowerAscii(c);
    for (const WswinUnitMarker& row : kWswinUnitMarkers) {
        if (folded.find(row.marker) != std::string::npos) return row.unit;
    }
    return WswinUnit::none;
}

ExtendedFloat metricReading(WswinUnit unit, double reading) {
    switch (unit) {
        case WswinUnit::fahrenheit: {
            // Less 32 in double arithmetic, as the WSWin file takes it: its rounding lies far
            // below any decimal a station writes.
            const ExtendedFloat above = reading - 32;
            return above * ExtendedFloat(5.0) / ExtendedFloat(9.0);
        }
        case WswinUnit::metresPerSecond:
            return reading * kMetresPerSecondToKmh;
        case WswinUnit::milesPerHour:
            return reading * kMilesPerHourToKmh;
        case WswinUnit::knots:
            return reading * kKnotsToKmh;
        case WswinUnit::feetPerSecond:
            return reading * kFeetPerSecondToKmh;
        case WswinUnit::inchesOfMercury:
            return reading * kInchesOfMercuryToHpa;
        case WswinUnit::millimetresOfMercury:
            return reading * kMillimetresOfMercuryToHpa;
        case WswinUnit::kilopascals:
            return reading * kHectopascalsPerKilopascal;
        case WswinUnit::inches:
            return reading * kInchesToMillimetres;
        default:
            return reading;
    }
}
