// Looks for station files in the folders below an input folder that holds none.
#include "gather/station_folder_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "gather/file_discovery.h"
#include "gather/input_groups.h"
#include "io/run_failure.h"

namespace {

// The folders in folder, in name order; hidden ones (".Trash-1000") are left out.
std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return names;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        struct stat status;
        if (::stat((folder + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            names.push_back(name);
        }
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return comesBeforeInNameOrder(a, b);
    });
    return names;
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

}  // namespace

bool holdsStationFiles(const std::string& folder) {
    const std::string directory = withSlash(folder);
    try {
        return std::any_of(kInputGroups.begin(), kInputGroups.end(), [&](const InputGroup& group) {
            return !listMatchingFiles(directory + std::string(group.namePattern), group.nameCase)
                        .empty();
        });
    } catch (const RunFailure&) {
        // Only a hint for the owner: a folder that cannot be read (lost+found) holds none.
        return false;
    }
}

std::string folderBelowWithStationFiles(const std::string& folder) {
    const std::string top = withSlash(folder);
    const std::vector<std::string> level1 = subfolders(top);
    for (const std::string& name : level1) {
        if (holdsStationFiles(top + name + "/")) return top + name + "/";
    }
    // A second level: a mount folder that holds the card's folder.
    for (const std::string& name : level1) {
        for (const std::string& inner : subfolders(top + name + "/")) {
            const std::string candidate = top + name + "/" + inner + "/";
            if (holdsStationFiles(candidate)) return candidate;
        }
    }
    return {};
}
