// The units a reading may be written in, found in its column's name, and their conversion
// into metric units (°C, km/h, hPa, mm): the WSWin file and the weewx import file both
// convert with these.
#pragma once

#include <array>
#include <string_view>

#include "text/extended_float.h"

// The units that a column name can carry, in the order their markers are searched.
enum class WswinUnit {
    none,  // no known marker: the value text is passed through
    fahrenheit,
    metresPerSecond,
    milesPerHour,
    knots,
    beaufort,
    feetPerSecond,
    inchesOfMercury,
    millimetresOfMercury,
    inches,
    lux,
    footCandles,
    kilopascals,
    kilolux,
    kiloFootCandles,
};

struct WswinUnitMarker {
    std::string_view marker;  // searched anywhere in the column name, ASCII letters folded
    WswinUnit unit;
};

// The first marker found, in this order, decides the unit. The markers are written in lower
// case and compared with the name's ASCII letters folded: stations write "(mph)", "(MPH)"
// and "(Mph)" alike. Fahrenheit comes first in each of the forms a station writes it: the
// single sign U+2109 in UTF-8, and the degree sign followed by "F" in UTF-8, Latin-1 and code
// page 437.
inline constexpr std::array<WswinUnitMarker, 18> kWswinUnitMarkers = {{
    {"(\xE2\x84\x89)", WswinUnit::fahrenheit},
    {"(\xC2\xB0"
     "f)",
     WswinUnit::fahrenheit},
    {"(\xB0"
     "f)",
     WswinUnit::fahrenheit},
    {"(\xF8"
     "f)",
     WswinUnit::fahrenheit},
    {"(m/s)", WswinUnit::metresPerSecond},
    {"(mph)", WswinUnit::milesPerHour},
    {"(knot)", WswinUnit::knots},
    {"(knots)", WswinUnit::knots},
    {"(bft)", WswinUnit::beaufort},
    {"(ft/s)", WswinUnit::feetPerSecond},
    {"(inhg)", WswinUnit::inchesOfMercury},
    {"(mmhg)", WswinUnit::millimetresOfMercury},
    {"(kpa)", WswinUnit::kilopascals},
    {"(in)", WswinUnit::inches},
    {"(lux)", WswinUnit::lux},
    {"(klux)", WswinUnit::kilolux},
    {"(fc)", WswinUnit::footCandles},
    {"(kfc)", WswinUnit::kiloFootCandles},
}};

// The unit of a column, from its name in the merged header as the station wrote it, its
// ASCII letters folded. Search once per column when the header is known, not once per value.
WswinUnit findWswinUnit(std::string_view headerName);

// The factors, the extended values nearest to their decimal texts. Speeds go to km/h,
// pressures to hPa, rain to mm, light to WSWin's unit of 126.7 lux.
inline const ExtendedFloat kMetresPerSecondToKmh = extendedFromLiteral("3.6");
inline const ExtendedFloat kMilesPerHourToKmh = extendedFromLiteral("1.60934");
inline const ExtendedFloat kKnotsToKmh = extendedFromLiteral("1.852");
inline const ExtendedFloat kFeetPerSecondToKmh = extendedFromLiteral("1.09728");
inline const ExtendedFloat kInchesOfMercuryToHpa = extendedFromLiteral("33.8639");
inline const ExtendedFloat kMillimetresOfMercuryToHpa = extendedFromLiteral("1.33322");
inline const ExtendedFloat kInchesToMillimetres = extendedFromLiteral("25.4");
inline const ExtendedFloat kLuxPerWswinUnit = extendedFromLiteral("126.7");
inline const ExtendedFloat kLuxPerFootCandle = extendedFromLiteral("10.7639");
inline const ExtendedFloat kHectopascalsPerKilopascal = extendedFromLiteral("10");
inline const ExtendedFloat kThousand = extendedFromLiteral("1000");

// A reading of a temperature, speed, pressure or rain unit in its metric unit (°C, km/h,
// hPa, mm), as the exact result rounded once to extended precision: the Fahrenheit reading
// less 32, times 5, divided by 9; the others times their factor. A reading of any other unit
// (none, Beaufort, light) is returned as it is.
ExtendedFloat metricReading(WswinUnit unit, double reading);
