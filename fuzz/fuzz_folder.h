// Shared by the fuzz targets: one scratch folder per fuzzing process, and whole-file I/O.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"

// A folder under /dev/shm or the system's temporary directory, made at the first call
// and removed when the process ends normally.
inline const std::string& fuzzFolder() {
    // Never destroyed: the removal at exit still needs the path.
    static const std::string& path = *new std::string([] {
        // Memory-backed when the machine has it: every input writes files.
        std::error_code ignored;
        std::string base = std::filesystem::is_directory("/dev/shm", ignored)
                               ? std::string("/dev/shm")
                               : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/strataloom-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) propertyFailed("mkdtemp", pattern);
        return pattern;
    }());
    static const bool removalRegistered = std::atexit([] {
                                              std::error_code ignored;
                                              std::filesystem::remove_all(fuzzFolder(), ignored);
                                          }) == 0;
    (void)removalRegistered;
    return path;
}

inline void writeWholeFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) propertyFailed("the fuzz target can create its file", path);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) propertyFailed("the fuzz target can write its file", path);
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

// Replaces content by the whole file, or by nothing when it does not exist.
inline void readWholeFile(const std::string& path, std::string& content) {
    content.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
}

inline std::string readWholeFile(const std::string& path) {
    std::string content;
    readWholeFile(path, content);
    return content;
}
