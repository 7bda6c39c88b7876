// Writes the WSWin import file.
#include "output/wswin_file.h"

#include <cstring>

#include "app/fatal_exit.h"
#include "app/run_context.h"
#include "merge/output_identity.h"

void startWswinFile(RunContext& run, const MergedLayout& layout) {
    MergeFiles& files = run.files;
    const std::string path = run.settings.outdir + run.settings.wswinName;
    if (namesGatheredFile(path, run.gatheredFiles) || namesOpenInput(path, files) ||
        !createLineWriter(files.wswin, path)) {
        exitCannotWrite(files, path);
    }
    writeLine(files.wswin, kWswinHeaderLine);
    // The header does not change during the run, so each column's field and unit are
    // found once. The unit is that of the header field above the value.
    run.wswin.valueFields = findWswinValueFields(run.headerFields, layout);
    for (size_t column = 0; column < kWswinColumns.size(); ++column) {
        run.wswin.units[column] =
            findWswinUnit(fieldAt(run.headerFields, run.wswin.valueFields[column]));
    }
}

void writeWswinRow(RunContext& run, std::string_view line) {
    splitFields(run.dataFields, ',', line);
    WswinState& wswin = run.wswin;
    wswin.dateTime.clear();
    appendWswinDateTime(fieldAt(run.dataFields, 1), wswin.today, wswin.dateMemo, wswin.dateTime);
    // The row is written straight into the file's buffer, with room for its longest form.
    char* const row = lineSpace(
        run.files.wswin, wswin.dateTime.size() + kWswinColumns.size() * (1 + kMaxWswinValueText));
    char* end = row;
    std::memcpy(end, wswin.dateTime.data(), wswin.dateTime.size());
    end += wswin.dateTime.size();
    // Fields may be read past their end, and each value has room for more than a block.
    static_assert(kFieldReadablePast >= kPaddedValueBytes);
    static_assert(kMaxWswinValueText >= kPaddedValueBytes);
    const bool empty = run.settings.empty;
    for (size_t column = 0; column < kWswinColumns.size(); ++column) {
        *end++ = ';';
        end = writeCachedWswinValue(wswin.convertedValues, wswin.units[column],
                                    fieldAt(run.dataFields, wswin.valueFields[column]), empty, end);
    }
    commitLine(run.files.wswin, static_cast<size_t>(end - row));
}
