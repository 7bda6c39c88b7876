// The union of a group's header fields and the placing of data lines in it.
#include "gather/group_layout.h"

#include <algorithm>

#include "text/reading_name.h"

void splitAtCommas(std::string_view line, std::vector<std::string_view>& fields, size_t most) {
    fields.clear();
    size_t start = 0;
    while (fields.size() < most) {
        const size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

bool isTooWideForAStationFile(std::string_view header) {
    if (header.ends_with(',')) header.remove_suffix(1);  // a gateway's closing comma
    return static_cast<size_t>(std::count(header.begin(), header.end(), ',')) >=
           kMostStationHeaderFields;
}

FileLayout fileLayoutOf(std::string_view header) {
    FileLayout file;
    file.endsWithComma = header.ends_with(',');
    if (file.endsWithComma) header.remove_suffix(1);
    std::vector<std::string_view> fields;
    splitAtCommas(header, fields);
    file.fields.assign(fields.begin(), fields.end());
    return file;
}

void addToGroup(GroupLayout& group, FileLayout& file) {
    file.places.assign(file.fields.size(), 0);
    if (group.fields.empty()) group.fields.push_back(file.fields.front());
    // The n-th field of one key in this header goes to the n-th field of that key in the
    // group header.
    std::map<std::string, size_t> seen;
    for (size_t i = 1; i < file.fields.size(); ++i) {
        const std::string& text = file.fields[i];
        std::string key = readingKey(text);
        const size_t occurrence = seen[key]++;
        std::vector<size_t>& places = group.placesOfKey[std::move(key)];
        if (occurrence == places.size()) {
            places.push_back(group.fields.size());
            group.fields.push_back(text);
        }
        file.places[i] = places[occurrence];
    }
}

LineCopy lineCopyOf(const FileLayout& file, const GroupLayout& group) {
    for (size_t i = 0; i < file.places.size(); ++i) {
        if (file.places[i] != i) return LineCopy::byName;
    }
    return file.places.size() == group.fields.size() ? LineCopy::whole : LineCopy::filled;
}

std::string groupHeaderLine(const GroupLayout& group) {
    std::string line;
    for (size_t i = 0; i < group.fields.size(); ++i) {
        if (i > 0) line += ',';
        line += group.fields[i];
    }
    return line;
}

size_t placeFields(std::string_view line, const FileLayout& file, size_t groupFieldCount,
                   std::string_view fill, PlacedLine& room, std::string& out) {
    // Only the fields that have a place are split out: a line of millions of commas costs
    // no memory for the fields it has beyond its header's.
    splitAtCommas(line, room.fields, file.places.size());
    room.placed.assign(groupFieldCount, fill);
    const size_t kept = std::min(room.fields.size(), file.places.size());
    for (size_t i = 0; i < kept; ++i) room.placed[file.places[i]] = room.fields[i];
    out.clear();
    for (size_t i = 0; i < groupFieldCount; ++i) {
        if (i > 0) out += ',';
        out += room.placed[i];
    }
    // A line cut to a header of one field keeps the comma after its time: the time key that
    // joins it to the other files is the time with its comma.
    const size_t fields = 1 + static_cast<size_t>(std::count(line.begin(), line.end(), ','));
    if (groupFieldCount == 1 && fields > 1) out += ',';
    return fields;
}
