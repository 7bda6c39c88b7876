// Detects an output path that names a station file the run read, or a group file.
#include "merge/output_identity.h"

#include <sys/stat.h>

#include "gather/file_discovery.h"
#include "gather/input_groups.h"
#include "text/ascii.h"

namespace {

// The folder of a path as the run wrote it: its directory part, or "." without one.
std::string folderOf(std::string_view path) {
    const std::string_view folder = directoryPartOf(path);
    // stat fails on an empty path, so a bare file name is looked up in the current folder instead.
    return folder.empty() ? std::string(".") : std::string(folder);
}

// Compares device and inode after following links, so two spellings of one folder match. When
// either folder cannot be read by stat, the answer is false.
bool sameFolder(const std::string& first, const std::string& second) {
    struct stat a;
    struct stat b;
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool equalFoldingCase(std::string_view first, std::string_view second) {
    // Folding turns one byte into one byte, so names of different lengths can never be equal; the
    // loop may then index both with the same i.
    if (first.size() != second.size()) return false;
    for (size_t i = 0; i < first.size(); ++i) {
        if (toLowerAscii(first[i]) != toLowerAscii(second[i])) return false;
    }
    return true;
}

bool namesGatheredStationFile(const std::string& outdir, std::string_view name,
                              const std::vector<FileIdentity>& gathered) {
    const std::string path = outdir + std::string(name);
    if (namesOneOf(path, gathered)) return true;
    for (const FileIdentity& station : gathered) {
        const std::string_view stationName =
            std::string_view(station.path).substr(directoryPartOf(station.path).size());
        // The names are compared first, so the two folders are looked up only for a station file
        // whose name already matches.
        if (equalFoldingCase(name, stationName) &&
            sameFolder(folderOf(path), folderOf(station.path))) {
            return true;
        }
    }
    return false;
}

bool isGroupFileName(std::string_view name) {
    constexpr std::string_view kPart = ".part";
    for (const InputGroup& group : kInputGroups) {
        if (equalFoldingCase(name, group.groupFileName)) return true;
        // Cuts the name where the group file name would end and compares both pieces:
        // "Special1.CSV.PART" has 17 bytes, 12 + 5, and splits into "Special1.CSV" and ".PART".
        // "default.csv.part2" has one byte too many for "default.csv" and fails here.
        if (name.size() == group.groupFileName.size() + kPart.size() &&
            equalFoldingCase(name.substr(0, group.groupFileName.size()), group.groupFileName) &&
            equalFoldingCase(name.substr(group.groupFileName.size()), kPart)) {
            return true;
        }
    }
    return false;
}
