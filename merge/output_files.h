// The merged file and the WSWin file: checked, begun under temporary names, put in place.
#pragma once

#include <vector>

#include "io/file_identity.h"
#include "io/run_settings.h"

struct MergeFiles;

// Checks every output name before any file is begun, then begins the merged file and, with
// wswin, the WSWin file, with weewx the weewx import config, each as its name + ".part"
// (io/whole_file.h). Throws the
// RunFailure of exit code 5 naming the output when its name is a group file's name or the
// ".part" name of one, when it names a gathered station file, when a folder stands at it,
// or when its ".part" file cannot be created. Nothing is opened, written or removed under
// the final names: a refused or failed run leaves the earlier files as they were.
void beginOutputFiles(const RunSettings& settings, const std::vector<FileIdentity>& gathered,
                      MergeFiles& files);

// Closes the output files that were begun, then puts them in place together: all of them
// replace the earlier files, or none does. A failed close throws the I/O RunFailure, a
// failed rename that of exit code 5 naming the file, once the earlier files are back.
void finishOutputFiles(MergeFiles& files);
