// One run at a time per output folder: an advisory lock held to the end of the process.
#pragma once

#include <string>

// Takes an exclusive lock on the output folder (the current folder when outdir is empty)
// and holds it until the process ends. The lock belongs to the folder, whatever the
// spelling of its path. When another run holds it, prints "waiting for another run in "
// + outdir + " to end" once (with "./" for an empty outdir) and waits for it. A folder
// that cannot be opened is not locked: the run goes on and meets the fault later, as
// without a lock. A later call in the same process gives up the lock taken before.
void lockOutputFolder(const std::string& outdir);
