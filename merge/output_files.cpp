// Checks, begins and finishes the merged file and the WSWin file.
#include "merge/output_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>

#include "io/run_failure.h"
#include "io/whole_file.h"
#include "merge/merge_files.h"
#include "merge/output_identity.h"
#include "weewx/weewx_config.h"

namespace {

bool isFolder(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Refuses an output name that would replace a file the run or a later run reads.
void checkOutputName(const RunSettings& settings, const std::string& name,
                     const std::vector<FileIdentity>& gathered) {
    const std::string path = settings.outdir + name;
    if (isGroupFileName(name) || namesGatheredStationFile(settings.outdir, name, gathered)) {
        throw cannotWriteFile(path);
    }
    if (isFolder(path)) throw cannotWriteFile(path, EISDIR);
}

void begin(WholeFile& file, const std::string& path) {
    if (!beginWholeFile(file, path)) throw cannotWriteFile(path, errno);
}

// The outputs that the run began, in the order they take their places. An output that
// the run writes beside these adds its entry here.
std::vector<WholeFile*> begunOutputs(MergeFiles& files) {
    std::vector<WholeFile*> outputs = {&files.merged};
    if (files.wswin) outputs.push_back(&files.wswin->file);
    if (files.weewx) {
        outputs.push_back(&files.weewx->records);
        outputs.push_back(&files.weewx->file);
    }
    return outputs;
}

}  // namespace

void beginOutputFiles(const RunSettings& settings, const std::vector<FileIdentity>& gathered,
                      MergeFiles& files) {
    const std::string weewxName = weewxConfigName(settings.mergedName);
    const std::string recordsName = weewxRecordsName(settings.mergedName);
    checkOutputName(settings, settings.mergedName, gathered);
    if (settings.wswin) checkOutputName(settings, settings.wswinName, gathered);
    if (settings.weewx) {
        checkOutputName(settings, weewxName, gathered);
        checkOutputName(settings, recordsName, gathered);
    }
    begin(files.merged, settings.outdir + settings.mergedName);
    if (settings.wswin) {
        files.wswin = std::make_unique<WswinWriter>();
        begin(files.wswin->file, settings.outdir + settings.wswinName);
    }
    if (settings.weewx) {
        files.weewx = std::make_unique<WeewxImport>();
        begin(files.weewx->file, settings.outdir + weewxName);
        begin(files.weewx->records, settings.outdir + recordsName);
    }
}

void finishOutputFiles(MergeFiles& files) {
    if (!isBegun(files.merged)) return;
    const std::vector<WholeFile*> outputs = begunOutputs(files);
    // Every one written out and closed before the first rename: a write that fails then
    // leaves every earlier file where it was. Not synced to the disk: a kill loses nothing
    // that the kernel holds, and a power cut is what the card's station files are kept for.
    for (WholeFile* output : outputs) closeLineWriter(output->writer);
    if (const WholeFile* failed = putInPlaceTogether(outputs)) {
        throw cannotWriteFile(failed->finalPath);
    }
}
