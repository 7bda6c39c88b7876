// Test support for code that prints: what it wrote to the console, as bytes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "io/console.h"
#include "testing/temp_folder.h"

// Standard output sent to a file for as long as it lives, also when an action throws.
struct StandardOutputRedirect {
    int saved = -1;
    explicit StandardOutputRedirect(const std::string& path) {
        flushConsole();
        const int capture = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        saved = ::dup(STDOUT_FILENO);
        ::dup2(capture, STDOUT_FILENO);
        ::close(capture);
    }
    ~StandardOutputRedirect() {
        flushConsole();
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }
    StandardOutputRedirect(const StandardOutputRedirect&) = delete;
    StandardOutputRedirect& operator=(const StandardOutputRedirect&) = delete;
};

// Runs action with standard output sent to a file and returns what it printed.
template <typename Action>
std::string captureConsole(Action action) {
    TempFolder folder;
    const std::string capturePath = folder.path + "/console";
    {
        StandardOutputRedirect redirect(capturePath);
        action();
    }
    return readFile(capturePath);
}
