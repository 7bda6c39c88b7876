// Writes the WSWin import file.
#include "wswin/wswin_file.h"

#include <cstring>

#include "io/run_failure.h"

namespace {

// A field that holds a reading: neither empty nor the empty marker.
bool holdsReading(std::string_view field) {
    return !field.empty() && field != "--";
}

// The first of a value column's further fields that holds a reading, with its unit; the
// first field when none does.
void takeFieldWithReading(const WswinFurtherFields& source, const FieldTable& fields,
                          std::string_view& value, WswinUnit& unit) {
    for (int c = 1; c < source.candidates.count; ++c) {
        const std::string_view next = fieldAt(fields, source.candidates.fields[c]);
        if (holdsReading(next)) {
            value = next;
            unit = source.units[c];
            return;
        }
    }
}

}  // namespace

void startWswinFile(WswinWriter& writer, const FieldTable& headerFields, const MergedLayout& layout,
                    bool empty) {
    writer.empty = empty;
    writeLine(writer.file.writer, kWswinHeaderLine);
    // The header does not change during the run, so each column's fields and units are
    // found once. The unit is that of the header field above the value.
    const std::array<WswinValueFields, 35> fields = findWswinValueFields(headerFields, layout);
    for (size_t column = 0; column < kWswinColumns.size(); ++column) {
        WswinFurtherFields& source = writer.furtherFields[column];
        source.candidates = fields[column];
        for (int c = 0; c < source.candidates.count; ++c) {
            source.units[c] = findWswinUnit(fieldAt(headerFields, source.candidates.fields[c]));
        }
        writer.valueFields[column] = source.candidates.fields[0];
        writer.units[column] = source.units[0];
        writer.further[column] = source.candidates.count > 1;
        writer.anyFurther |= writer.further[column];
    }
}

void writeWswinRow(WswinWriter& writer, std::string_view line) {
    splitFields(writer.dataFields, ',', line);
    writer.dateTime.clear();
    appendWswinDateTime(fieldAt(writer.dataFields, 1), writer.today, writer.dateMemo,
                        writer.dateTime);
    // The row is written straight into the file's buffer, with room for its longest form.
    char* const row =
        lineSpace(writer.file.writer,
                  writer.dateTime.size() + kWswinColumns.size() * (1 + kMaxWswinValueText));
    char* end = row;
    std::memcpy(end, writer.dateTime.data(), writer.dateTime.size());
    end += writer.dateTime.size();
    // Fields stay readable past their end, and each value has room for more than that.
    static_assert(kMaxWswinValueText >= kReadablePast);
    // A header where each reading stands once, as it nearly always does, has a loop of
    // its own: the look at further fields costs a -wswin run 3 % of its instructions
    // (PERFORMANCE.md).
    if (!writer.anyFurther) {
        for (size_t column = 0; column < kWswinColumns.size(); ++column) {
            *end++ = ';';
            end = writeCachedWswinValue(writer.convertedValues, writer.units[column],
                                        fieldAt(writer.dataFields, writer.valueFields[column]),
                                        writer.empty, end);
        }
    } else {
        for (size_t column = 0; column < kWswinColumns.size(); ++column) {
            std::string_view value = fieldAt(writer.dataFields, writer.valueFields[column]);
            WswinUnit unit = writer.units[column];
            if (writer.further[column] && !holdsReading(value)) {
                takeFieldWithReading(writer.furtherFields[column], writer.dataFields, value, unit);
            }
            *end++ = ';';
            end = writeCachedWswinValue(writer.convertedValues, unit, value, writer.empty, end);
        }
    }
    commitLine(writer.file.writer, static_cast<size_t>(end - row));
}
