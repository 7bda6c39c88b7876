// Shared by the fuzz targets: one scratch folder per fuzzing process.
#pragma once

#include <filesystem>
#include <string>

#include "testing/temp_folder.h"

// A folder under /dev/shm (memory-backed: every input writes files) or the system's
// temporary directory, made at the first call and removed when the process ends normally.
inline const std::string& fuzzFolder() {
    static const TempFolder folder([] {
        std::error_code ignored;
        return std::filesystem::is_directory("/dev/shm", ignored) ? std::string("/dev/shm")
                                                                  : std::string();
    }());
    return folder.path;
}
