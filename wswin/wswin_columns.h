// Where each value of a WSWin row stands in the merged line, found once per run from its header.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/field_splitter.h"
#include "text/reading_name.h"

// The four parts of a merged line, in their order.
enum class MergedPart { defaultPart, channels, special, special1 };

// The widths of the parts of the merged line, as the header step built them. The channel
// part always has 32 fields, four per channel.
struct MergedLayout {
    int64_t defaultFields = 0;   // fields of default.csv's first line: 1 + its commas
    int64_t specialLabels = 0;   // labels of the special part: its commas
    int64_t special1Labels = 0;  // labels of the special1 part: its commas
};
inline constexpr int64_t kChannelPartFields = 32;

// One value column of a WSWin row: its WSWin code, the part of the merged line it is taken
// from, its place in that part when its name is not found there, and the reading's name.
struct WswinColumn {
    int code;
    MergedPart part;
    // The default column, the label of the channel part (4 per channel: label 1 is the
    // temperature, label 4 the humidity), or the label of the special or special1 part.
    int place;
    std::string_view name;  // empty for the channels, which are taken by place alone
};

// The 35 value columns of a WSWin row, in their order.
inline constexpr std::array<WswinColumn, 35> kWswinColumns = {{
    {1, MergedPart::defaultPart, 2, "Indoor Temperature"},
    {17, MergedPart::defaultPart, 3, "Indoor Humidity"},
    {133, MergedPart::defaultPart, 12, "REL Pressure"},
    {2, MergedPart::defaultPart, 4, "Outdoor Temperature"},
    {18, MergedPart::defaultPart, 5, "Outdoor Humidity"},
    {35, MergedPart::defaultPart, 8, "Wind"},
    {36, MergedPart::defaultPart, 10, "Wind Direction"},
    {45, MergedPart::defaultPart, 9, "Gust"},
    {134, MergedPart::defaultPart, 17, "Daily Rain"},
    {42, MergedPart::defaultPart, 13, "Solar Rad"},
    {41, MergedPart::defaultPart, 14, "UV-Index"},
    {3, MergedPart::channels, 1, ""},
    {19, MergedPart::channels, 4, ""},
    {4, MergedPart::channels, 5, ""},
    {20, MergedPart::channels, 8, ""},
    {5, MergedPart::channels, 9, ""},
    {21, MergedPart::channels, 12, ""},
    {6, MergedPart::channels, 13, ""},
    {22, MergedPart::channels, 16, ""},
    {7, MergedPart::channels, 17, ""},
    {23, MergedPart::channels, 20, ""},
    {8, MergedPart::channels, 21, ""},
    {24, MergedPart::channels, 24, ""},
    {29, MergedPart::special, 8, "SoilMoistureCH1"},
    {30, MergedPart::special, 9, "SoilMoistureCH2"},
    {31, MergedPart::special, 10, "SoilMoistureCH3"},
    {32, MergedPart::special, 11, "SoilMoistureCH4"},
    {25, MergedPart::special1, 1, "WN35CH1hum"},
    {26, MergedPart::special1, 2, "WN35CH2hum"},
    {27, MergedPart::special1, 3, "WN35CH3hum"},
    {28, MergedPart::special1, 4, "WN35CH4hum"},
    {13, MergedPart::special, 24, "WN34CH1"},
    {14, MergedPart::special, 25, "WN34CH2"},
    {15, MergedPart::special, 26, "WN34CH3"},
    {16, MergedPart::special, 27, "WN34CH4"},
}};

// The WSWin column codes above the date, the time and the 35 values.
inline constexpr std::string_view kWswinHeaderLine =
    ";;1;17;133;2;18;35;36;45;134;42;41;3;19;4;20;5;21;6;22;7;23;8;24;29;30;31;32;25;26;27;"
    "28;13;14;15;16";
static_assert(kWswinHeaderLine.size() == 100);

// The merged field number of each value column. A reading with a name is the first field
// of its part whose name equals it (the time column is never searched); without such a
// field it is the field at its place in the part. A channel reading is the field at its
// place. A number past the header's last field reads as an empty field, as in a short line.
std::array<int, 35> findWswinValueFields(const FieldTable& header, const MergedLayout& layout);
