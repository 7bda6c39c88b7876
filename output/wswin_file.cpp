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
}

void writeWswinRow(RunContext& run, std::string_view line) {
    run.counts.wswinFieldCount = splitFields(run.dataFields, ',', line);
    // The rows follow with the date and value conversion.
}
