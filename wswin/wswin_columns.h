// Where each value of a WSWin row stands in the merged line, found once per run from its header.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/field_splitter.h"
#include "text/reading_name.h"

// The parts of a merged line, in their order.
enum class MergedPart { defaultPart, channels, special, special1, allSensors };
inline constexpr size_t kMergedPartCount = 5;

// Where one part stands in a merged line: the field before its first one and its width.
struct PartPlace {
    bool present = false;
    int64_t before = 0;
    int64_t width = 0;
};

// The parts of the merged line as the header step built them. A gateway card's merged line
// has no channel, special and special1 parts; only a card with AllSensors files has that part.
struct MergedLayout {
    std::array<PartPlace, kMergedPartCount> parts;
};

inline const PartPlace& partPlace(const MergedLayout& layout, MergedPart part) {
    return layout.parts[static_cast<size_t>(part)];
}

// Lays out parts of the given widths one after the other; a width below 0 leaves the part
// out.
MergedLayout layoutOfParts(const std::array<int64_t, kMergedPartCount>& widths);

inline constexpr int64_t kChannelPartFields = 32;

// One value column of a WSWin row: its WSWin code, the part of the merged line it is taken
// from, its place in that part when no name is found, and the names of its reading.
struct WswinColumn {
    int code;
    MergedPart part;
    // The default column, the label of the channel part (4 per channel: label 1 is the
    // temperature, label 4 the humidity), or the label of the special or special1 part.
    int place;
    // The reading's names, matched in its own part and then in the AllSensors part; empty
    // for the readings of the main files, which only the main files have.
    std::array<std::string_view, 2> names;
    bool alsoInAllSensors;
};

// The 35 value columns of a WSWin row, in their order.
inline constexpr std::array<WswinColumn, 35> kWswinColumns = {{
    {1, MergedPart::defaultPart, 2, {"Indoor Temperature"}, false},
    {17, MergedPart::defaultPart, 3, {"Indoor Humidity"}, false},
    {133, MergedPart::defaultPart, 12, {"REL Pressure"}, false},
    {2, MergedPart::defaultPart, 4, {"Outdoor Temperature"}, false},
    {18, MergedPart::defaultPart, 5, {"Outdoor Humidity"}, false},
    {35, MergedPart::defaultPart, 8, {"Wind"}, false},
    {36, MergedPart::defaultPart, 10, {"Wind Direction"}, false},
    {45, MergedPart::defaultPart, 9, {"Gust"}, false},
    {134, MergedPart::defaultPart, 17, {"Daily Rain"}, false},
    {42, MergedPart::defaultPart, 13, {"Solar Rad"}, false},
    {41, MergedPart::defaultPart, 14, {"UV-Index"}, false},
    {3, MergedPart::channels, 1, {"CH1Temperature"}, true},
    {19, MergedPart::channels, 4, {"CH1Humidity"}, true},
    {4, MergedPart::channels, 5, {"CH2Temperature"}, true},
    {20, MergedPart::channels, 8, {"CH2Humidity"}, true},
    {5, MergedPart::channels, 9, {"CH3Temperature"}, true},
    {21, MergedPart::channels, 12, {"CH3Humidity"}, true},
    {6, MergedPart::channels, 13, {"CH4Temperature"}, true},
    {22, MergedPart::channels, 16, {"CH4Humidity"}, true},
    {7, MergedPart::channels, 17, {"CH5Temperature"}, true},
    {23, MergedPart::channels, 20, {"CH5Humidity"}, true},
    {8, MergedPart::channels, 21, {"CH6Temperature"}, true},
    {24, MergedPart::channels, 24, {"CH6Humidity"}, true},
    {29, MergedPart::special, 8, {"SoilMoistureCH1"}, true},
    {30, MergedPart::special, 9, {"SoilMoistureCH2"}, true},
    {31, MergedPart::special, 10, {"SoilMoistureCH3"}, true},
    {32, MergedPart::special, 11, {"SoilMoistureCH4"}, true},
    // Gateways call the WN35 leaf wetness sensor WH35.
    {25, MergedPart::special1, 1, {"WN35CH1hum", "WH35CH1hum"}, true},
    {26, MergedPart::special1, 2, {"WN35CH2hum", "WH35CH2hum"}, true},
    {27, MergedPart::special1, 3, {"WN35CH3hum", "WH35CH3hum"}, true},
    {28, MergedPart::special1, 4, {"WN35CH4hum", "WH35CH4hum"}, true},
    {13, MergedPart::special, 24, {"WN34CH1"}, true},
    {14, MergedPart::special, 25, {"WN34CH2"}, true},
    {15, MergedPart::special, 26, {"WN34CH3"}, true},
    {16, MergedPart::special, 27, {"WN34CH4"}, true},
}};

// The WSWin column codes above the date, the time and the 35 values.
inline constexpr std::string_view kWswinHeaderLine =
    ";;1;17;133;2;18;35;36;45;134;42;41;3;19;4;20;5;21;6;22;7;23;8;24;29;30;31;32;25;26;27;"
    "28;13;14;15;16";
static_assert(kWswinHeaderLine.size() == 100);

// The merged fields that may carry one WSWin value, in the order they are tried: a row
// takes the first of them that holds a value, or the first when none does. The same
// reading stands in two fields when its unit changed within a group (Wind(m/s), Wind(mph)).
struct WswinValueFields {
    static constexpr int kMaxFields = 4;
    std::array<int, kMaxFields> fields{};
    int count = 0;
};

// A field number past every line's fields: it reads as empty, like a field past the end of a
// short line.
inline constexpr int kNoField = INT_MAX;

// The merged fields of each value column. A reading is the fields of its own part whose
// names equal one of its names (the time column is never one); when its part is missing or
// has no such field, the fields of that name in the AllSensors part; when that has none
// either, the field at its place in its own part. Only the header's fields are searched,
// and a field past the header's last one reads as empty, as in a short line.
std::array<WswinValueFields, 35> findWswinValueFields(const FieldTable& header,
                                                      const MergedLayout& layout);
