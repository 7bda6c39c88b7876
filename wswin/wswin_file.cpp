// Writes the WSWin import file.
#include "wswin/wswin_file.h"

#include <cstring>

void startWswinFile(WswinWriter& writer, const FieldTable& headerFields, const MergedLayout& layout,
                    bool empty) {
    writer.empty = empty;
    writeLine(writer.file.writer, kWswinHeaderLine);
    // The header does not change during the run, so each column's field and unit are
    // found once. The unit is that of the header field above the value.
    writer.valueFields = findWswinValueFields(headerFields, layout);
    for (size_t column = 0; column < kWswinColumns.size(); ++column) {
        writer.units[column] = findWswinUnit(fieldAt(headerFields, writer.valueFields[column]));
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
    for (size_t column = 0; column < kWswinColumns.size(); ++column) {
        *end++ = ';';
        end = writeCachedWswinValue(writer.convertedValues, writer.units[column],
                                    fieldAt(writer.dataFields, writer.valueFields[column]),
                                    writer.empty, end);
    }
    commitLine(writer.file.writer, static_cast<size_t>(end - row));
}
