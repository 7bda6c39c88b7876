// Keeps the path of the group file being written, for the exits that end a run early.
#include "app/unfinished_file.h"

#include <unistd.h>

#include <string>

namespace {

std::string& unfinishedPath() {
    static std::string path;
    return path;
}

}  // namespace

void noteUnfinishedFile(std::string_view path) {
    unfinishedPath().assign(path);
}

void forgetUnfinishedFile() {
    unfinishedPath().clear();
}

void removeUnfinishedFile() {
    std::string& path = unfinishedPath();
    if (path.empty()) return;
    ::unlink(path.c_str());
    path.clear();
}
