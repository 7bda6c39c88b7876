// Program entry of strataloom.
#include <csignal>
#include <string>
#include <vector>

#include "app/run.h"
#include "io/console.h"
#include "io/whole_file.h"

namespace {

// Ctrl-C, a hang-up or a plain kill ends the run as before, but without leaving the
// ".part" files it was writing (a later run would remove them too).
void endBySignal(int signal) {
    removeUnfinishedPartFiles();
    // The handler was reset on entry: the same signal now ends the process as it would have.
    std::raise(signal);
}

void removePartFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = endBySignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndingSignals) {
        // A signal the run was started to ignore (nohup, a background job) stays ignored.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A console that goes away (output piped into `head`, a closed terminal) must not
    // end the run half-way through its files: console write failures are ignored.
    std::signal(SIGPIPE, SIG_IGN);
    // A file past the size limit (`ulimit -f`) would end the process by SIGXFSZ, without a
    // word and with its ".part" files left: ignored, the write fails with EFBIG and the run
    // ends as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    removePartFilesOnSignals();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int exitCode = runStrataloom(arguments);
    flushConsole();
    return exitCode;
}
