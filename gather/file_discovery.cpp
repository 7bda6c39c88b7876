// Input file discovery.
#include "gather/file_discovery.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "io/run_failure.h"
#include "text/ascii.h"

namespace {

// A folder or file that does not exist, or a path through a file as if it were a folder.
bool doesNotExist(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// Closes a listed folder on every way out.
struct ClosedDirectory {
    DIR* directory;
    ~ClosedDirectory() { ::closedir(directory); }
};

constexpr std::array<unsigned char, 256> makeNameOrderTable() {
    std::array<unsigned char, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        bool capital =
            (byte >= 0x41 && byte <= 0x5A) || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
        table[byte] = static_cast<unsigned char>(capital ? byte + 0x20 : byte);
    }
    return table;
}

constexpr std::array<unsigned char, 256> kNameOrderTable = makeNameOrderTable();

}  // namespace

std::string_view directoryPartOf(std::string_view searchPattern) {
    size_t lastSlash = searchPattern.rfind('/');
    return lastSlash == std::string_view::npos ? std::string_view()
                                               : searchPattern.substr(0, lastSlash + 1);
}

namespace {

bool matchesBytes(std::string_view name, std::string_view namePattern, bool foldLetters) {
    for (size_t i = 0; i < name.size(); ++i) {
        const char wanted = namePattern[i];
        if (wanted == '?') continue;
        if (foldLetters ? toLowerAscii(wanted) != toLowerAscii(name[i]) : wanted != name[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool matchesNamePattern(std::string_view name, std::string_view namePattern, NameCase nameCase) {
    if (name.size() != namePattern.size()) return false;
    if (nameCase == NameCase::anyCase) return matchesBytes(name, namePattern, true);
    if (matchesBytes(name, namePattern, false)) return true;
    constexpr std::string_view kUpper = ".CSV";
    constexpr std::string_view kLower = ".csv";
    if (nameCase != NameCase::extensionEitherCase || !namePattern.ends_with(kUpper)) return false;
    const size_t stem = name.size() - kLower.size();
    return name.substr(stem) == kLower &&
           matchesBytes(name.substr(0, stem), namePattern.substr(0, stem), false);
}

unsigned char nameOrderByte(unsigned char byte) {
    return kNameOrderTable[byte];
}

bool comesBeforeInNameOrder(std::string_view first, std::string_view second) {
    size_t common = std::min(first.size(), second.size());
    for (size_t i = 0; i < common; ++i) {
        unsigned char a = nameOrderByte(static_cast<unsigned char>(first[i]));
        unsigned char b = nameOrderByte(static_cast<unsigned char>(second[i]));
        if (a != b) return a < b;
    }
    return first.size() < second.size();
}

std::vector<std::string> listMatchingFiles(std::string_view searchPattern, NameCase nameCase) {
    const std::string_view directoryPart = directoryPartOf(searchPattern);
    const std::string_view namePattern = searchPattern.substr(directoryPart.size());
    std::vector<std::string> names;

    // The directory part is taken whole, at any length, with whatever bytes it holds.
    std::string path(directoryPart);
    const std::string folder = directoryPart.empty() ? "." : path;
    // Only a folder or an entry that does not exist is absent: any other error would make
    // station files look missing, and the group file of an earlier run (another card)
    // would be merged in their place.
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        if (doesNotExist(errno)) return names;
        throw cannotOpenFolder(folder, errno);
    }
    const ClosedDirectory closer{directory};
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) {
            if (errno != 0) throw cannotOpenFolder(folder, errno);
            break;
        }
        std::string_view name = entry->d_name;
        if (!matchesNamePattern(name, namePattern, nameCase)) continue;
        path.resize(directoryPart.size());
        path.append(name);
        struct stat status;
        if (::stat(path.c_str(), &status) != 0) {
            // A link that leads nowhere, or a file removed since the listing.
            if (doesNotExist(errno)) continue;
            throw cannotOpenFile(path, errno);
        }
        // Directories are never station files. Named pipes, sockets and device files
        // are left out as well: opening a pipe for reading would stall the run.
        if (!S_ISREG(status.st_mode)) continue;
        names.emplace_back(name);
    }

    // Names of one directory differ in their bytes, so the order is total and does not
    // depend on the order in which the directory yields them.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        if (comesBeforeInNameOrder(a, b)) return true;
        return !comesBeforeInNameOrder(b, a) && a < b;
    });
    return names;
}

bool canListFolder(const std::string& folder) {
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return false;
    ::closedir(directory);
    return true;
}
