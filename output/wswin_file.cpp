// Writes the WSWin import file.
#include "output/wswin_file.h"

#include "app/fatal_exit.h"
#include "app/run_context.h"
#include "merge/output_identity.h"

void startWswinFile(RunContext& run) {
    MergeFiles& files = run.files;
    const std::string path = run.settings.outdir + run.settings.wswinName;
    if (namesOpenInput(path, files) || !createLineWriter(files.wswin, path)) {
        printCannotWrite(path);
        fatalExit(files, kExitCannotWrite);
    }
    writeLine(files.wswin, kWswinHeaderLine);
    // The header does not change during the run, so each column's unit is found once.
    for (size_t column = 0; column < kWswinValueFields.size(); ++column) {
        run.wswin.units[column] = findWswinUnit(fieldAt(run.headerFields, kWswinValueFields[column]));
    }
}

void writeWswinRow(RunContext& run, std::string_view line) {
    run.counts.wswinFieldCount = splitFields(run.dataFields, ',', line);
    std::string& row = run.wswin.row;
    row.clear();
    appendWswinDateTime(fieldAt(run.dataFields, 1), run.wswin.today, row);
    for (size_t column = 0; column < kWswinValueFields.size(); ++column) {
        row.push_back(';');
        appendWswinValue(run.wswin.units[column], fieldAt(run.dataFields, kWswinValueFields[column]),
                         run.settings.empty, row);
    }
    writeLine(run.files.wswin, row);
}
