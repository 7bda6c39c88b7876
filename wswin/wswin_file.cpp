// Writes the WSWin import file.
#include "wswin/wswin_file.h"

#include <cstring>

#include "io/run_failure.h"

namespace {

// A field that holds a reading: neither empty nor the empty marker.
bool holdsReading(std::string_view field) {
    return !field.empty() && field != "--";
}

}  // namespace

void startWswinFile(WswinWriter& writer, const std::string& path, const FieldTable& headerFields,
                    const MergedLayout& layout, bool empty) {
    if (!createLineWriter(writer.file, path)) throw cannotWriteFile(path);
    writer.empty = empty;
    writeLine(writer.file, kWswinHeaderLine);
    // The header does not change during the run, so each column's fields and units are
    // found once. The unit is that of the header field above the value.
    const std::array<WswinValueFields, 35> fields = findWswinValueFields(headerFields, layout);
    for (size_t column = 0; column < kWswinColumns.size(); ++column) {
        WswinValueSource& source = writer.values[column];
        source.candidates = fields[column];
        for (int c = 0; c < source.candidates.count; ++c) {
            source.units[c] = findWswinUnit(fieldAt(headerFields, source.candidates.fields[c]));
        }
    }
}

void writeWswinRow(WswinWriter& writer, std::string_view line) {
    splitFields(writer.dataFields, ',', line);
    writer.dateTime.clear();
    appendWswinDateTime(fieldAt(writer.dataFields, 1), writer.today, writer.dateMemo,
                        writer.dateTime);
    // The row is written straight into the file's buffer, with room for its longest form.
    char* const row = lineSpace(
        writer.file, writer.dateTime.size() + kWswinColumns.size() * (1 + kMaxWswinValueText));
    char* end = row;
    std::memcpy(end, writer.dateTime.data(), writer.dateTime.size());
    end += writer.dateTime.size();
    // Fields stay readable past their end, and each value has room for more than that.
    static_assert(kMaxWswinValueText >= kReadablePast);
    for (const WswinValueSource& source : writer.values) {
        int chosen = 0;
        std::string_view value = fieldAt(writer.dataFields, source.candidates.fields[0]);
        for (int c = 1; c < source.candidates.count && !holdsReading(value); ++c) {
            const std::string_view next = fieldAt(writer.dataFields, source.candidates.fields[c]);
            if (holdsReading(next)) {
                chosen = c;
                value = next;
            }
        }
        *end++ = ';';
        end = writeCachedWswinValue(writer.convertedValues, source.units[chosen], value,
                                    writer.empty, end);
    }
    commitLine(writer.file, static_cast<size_t>(end - row));
}
