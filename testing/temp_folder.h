// Test support for every kind of test: a temporary folder and whole-file reading and writing.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// A fresh folder under base (the system's temporary directory when empty), removed with
// its content when it goes away, even where a test took the permissions away.
struct TempFolder {
    std::string path;  // without a trailing "/"

    explicit TempFolder(std::string_view base = {}) {
        std::string pattern =
            (base.empty() ? std::filesystem::temp_directory_path().string() : std::string(base)) +
            "/strataloom-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 path, std::filesystem::directory_options::skip_permission_denied, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                ::chmod(it->path().c_str(), 0755);
            }
        }
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// The whole file; throws when it cannot be opened or read.
inline std::string readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    std::string content;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (n < 0) throw std::runtime_error("cannot read " + path);
    return content;
}

// Creates or empties path and writes bytes into it; throws when that fails.
inline void writeFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Closed before a throw, so that a short write does not leak the descriptor.
    ::close(fd);
    if (done != bytes.size()) throw std::runtime_error("cannot write " + path);
}

// True when anything, a dangling link included, stands at path.
inline bool pathExists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

inline void makeDirectories(const std::string& path) {
    std::filesystem::create_directories(path);
}

// Makes nested folders below parent until the path is longer than minLength bytes,
// far past 255; returns it with a trailing "/".
inline std::string makeLongDirectory(const std::string& parent, size_t minLength) {
    std::string dir = parent + "/";
    while (dir.size() <= minLength) {
        dir += std::string(100, 'd') + "/";
        std::filesystem::create_directory(dir);
    }
    return dir;
}
