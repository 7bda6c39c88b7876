// Test support for the gathering tests: a scratch folder, whole-file I/O and console capture.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/console.h"

// A fresh folder under the system's temporary directory, removed with its content.
struct TestFolder {
    std::string path;  // without a trailing "/"
    TestFolder() {
        std::string pattern =
            std::filesystem::temp_directory_path().string() + "/strataloom-unit-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
};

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

inline void writeTestFile(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    bool complete = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!complete) throw std::runtime_error("cannot write " + path);
}

inline std::string readTestFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    std::string content;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, n);
    ::close(fd);
    return content;
}

// Runs action with standard output sent to a file and returns what it printed.
template <typename Action>
std::string captureConsole(Action action) {
    flushConsole();
    TestFolder folder;
    const std::string capturePath = folder.path + "/console";
    int capture = ::open(capturePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int saved = ::dup(STDOUT_FILENO);
    ::dup2(capture, STDOUT_FILENO);
    ::close(capture);
    action();
    flushConsole();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return readTestFile(capturePath);
}
