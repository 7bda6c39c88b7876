// Input file discovery: the entries of a directory whose names match a pattern, in name order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The directory part of a search pattern: everything up to and including its last
// "/", empty when it has none. Listing and opening both use it, so a name that was
// listed can always be opened under it. A "\" is an ordinary byte of a name here.
std::string_view directoryPartOf(std::string_view searchPattern);

// How the letters of a name pattern compare with those of a name.
enum class NameCase {
    exact,                // every byte as written
    extensionEitherCase,  // as written, or with a closing ".CSV" written ".csv"
    anyCase,              // every ASCII letter in either case
};

// True when name has exactly as many bytes as namePattern and each byte equals the
// pattern byte at its position (letters compared as nameCase says), or that pattern byte
// is "?".
bool matchesNamePattern(std::string_view name, std::string_view namePattern,
                        NameCase nameCase = NameCase::exact);

// The byte mapping behind name order: "A" to "Z" and the Latin-1 capitals 0xC0 to
// 0xDE (less 0xD7) become their lower-case forms; every other byte stays.
unsigned char nameOrderByte(unsigned char byte);

// Name order: bytes compared through nameOrderByte as unsigned values, a shorter
// name first when it is the start of the longer one.
bool comesBeforeInNameOrder(std::string_view first, std::string_view second);

// Lists the regular files of the directory part of searchPattern whose names match
// the name pattern after its last "/" (the current directory when there is no "/"), its
// letters compared as nameCase says.
// Status is read through symbolic links: a link is listed under its own name when it
// leads to a regular file. The names come without directory part, in name order, and
// names equal in name order (202505A.CSV, 202505a.CSV: two files on Linux) all come,
// by their plain bytes. A folder or an entry that does not exist is left out (a link that
// leads nowhere too); any other error in opening or reading the folder throws the RunFailure
// "Cannot open folder", and in reading an entry's status "Cannot open file" (exit code 2).
std::vector<std::string> listMatchingFiles(std::string_view searchPattern,
                                           NameCase nameCase = NameCase::exact);

// True when folder, taken as written (the current folder when it is empty), opens as a
// folder whose entries can be read. A listing there could not tell a missing or
// unreadable folder from an empty one.
bool canListFolder(const std::string& folder);
