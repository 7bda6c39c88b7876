// The layout of a group file whose station files carry different header lines: the union of
// their header fields, and where each file's fields go in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// How a station file's lines reach the group file.
enum class LineCopy {
    whole,   // its header is the group header: lines are copied as they are
    filled,  // its header is the start of the group header: fills are appended
    byName,  // its columns are placed by their names
};

// One station file's header as the group layout sees it.
struct FileLayout {
    // Gateways end every header and data line with a comma, which opens no field: such a
    // comma is dropped from each line of the file.
    bool endsWithComma = false;
    std::vector<std::string> fields;  // of its header, the time column first
    std::vector<size_t> places;       // places[i]: the group field of its field i
    LineCopy copy = LineCopy::whole;
};

// The group header being built: the fields of the first header in their order, then each
// field of a later header that is not there yet. Two fields are one when their names are
// equal without blanks and letter case and their units are one unit, however spelled
// (text/reading_name.h: "Outdoor Temperature(℃)" and "Outdoor Temperature(°C)", "Solar
// Rad(w/m2)" and "Solar Rad(W/m2)"); the group header keeps the first spelling, and another
// unit is another field. A key that stands twice in one header stands for two fields. The
// time column is always field 0, whatever its name.
struct GroupLayout {
    std::vector<std::string> fields;
    std::map<std::string, std::vector<size_t>, std::less<>> placesOfKey;  // time column aside
};

// The fields of a line, split at every comma, whole, up to the first most of them; a comma
// that ends the line opens an empty last field here (the caller drops a gateway's closing
// comma first).
void splitAtCommas(std::string_view line, std::vector<std::string_view>& fields,
                   size_t most = SIZE_MAX);

// The most fields a station file's header line may have. The widest real header has 152
// (a gateway's Allsensors file of newer firmware), a console's main file about 40: a header
// of more fields is no station file's, and taking it as one would make every line of the
// group file and of the merged file that wide (10,000 columns added in one 59 KB header
// gave a 3.2 GB merged file of a one-year card).
inline constexpr size_t kMostStationHeaderFields = 1000;

// True when header has more fields than kMostStationHeaderFields.
bool isTooWideForAStationFile(std::string_view header);

// The header of one station file, with a closing comma dropped: its fields and whether it
// ended with that comma.
FileLayout fileLayoutOf(std::string_view header);

// Adds a file's header fields to the group header and sets where each of them goes.
void addToGroup(GroupLayout& group, FileLayout& file);

// Once every header is added: how the file's lines are copied.
LineCopy lineCopyOf(const FileLayout& file, const GroupLayout& group);

// The group header line: its fields joined by commas.
std::string groupHeaderLine(const GroupLayout& group);

// The reusable room of placeFields.
struct PlacedLine {
    std::vector<std::string_view> fields;  // of the line as read
    std::vector<std::string_view> placed;  // by group field
};

// Writes the fields of a data line (its closing comma already dropped) to out in the group
// layout: its field i at the place of its header's field i, fill at every place its file
// has no field for. Fields beyond its header's count have no place and are left out; in a
// group of one field the comma after the time stays. Returns the line's field count.
size_t placeFields(std::string_view line, const FileLayout& file, size_t groupFieldCount,
                   std::string_view fill, PlacedLine& room, std::string& out);
