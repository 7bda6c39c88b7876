// End-to-end tests of the bash completion: folders first, then the seven switches.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e_support.h"

namespace {

// Runs the completion script in a real bash and compares the candidates it leaves with those
// expected for the words typed. Each row of the table goes through complete, which makes a fresh
// folder, sets the variables that bash would set before calling a completion function, and hands
// back the printed candidates in sorted order. A second test asks bash itself how the function is
// registered, since the table calls it directly and would not notice a wrong registration.
const std::string kCompletionScript = std::string(STRATALOOM_SOURCE_DIR) + "/completion/strataloom";

// Asks the completion function for the words typed so far, the last one being the word
// under the cursor, in a folder that holds sdcard/, sdcard2/, out/ and the file notes.txt.
// Returns the candidates, sorted.
std::vector<std::string> complete(const std::vector<std::string>& words) {
    TempFolder dir;
    makeDirectories(dir.path + "/sdcard");
    makeDirectories(dir.path + "/sdcard2");
    makeDirectories(dir.path + "/out");
    writeFile(dir.path + "/notes.txt", "not a folder\n");
    // After -c and the script, bash takes the next word as $0, so the completion file arrives
    // there and the typed words start at $1. The program name fills index 0 of COMP_WORDS, which
    // makes $# the index of the last typed word: for {"sdcard", "o"} it is 2, the "o".
    const std::string script =
        "source \"$0\" || exit 3\n"
        "COMP_WORDS=(strataloom \"$@\")\n"
        "COMP_CWORD=$#\n"
        "_strataloom\n"
        "for word in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$word\"; done\n";
    std::vector<std::string> arguments = {"-c", script, kCompletionScript};
    arguments.insert(arguments.end(), words.begin(), words.end());
    RunResult result = runExecutable("/bin/bash", arguments, dir.path);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    std::vector<std::string> candidates = outputLines(result.output);
    // Sorting is by byte, so the expected lists must be written that way too: "--help" stands
    // before "-h".
    std::sort(candidates.begin(), candidates.end());
    return candidates;
}

using Words = std::vector<std::string>;

TEST(Completion, FoldersForTheTwoPathsThenSwitches) {
    struct Case {
        Words typed;
        Words expected;
    };
    const Words allSwitches = {"-ansi", "-ascii", "-csv", "-debug", "-empty", "-weewx", "-wswin"};
    const Case cases[] = {
        {{""}, {"out", "sdcard", "sdcard2"}},
        {{"sd"}, {"sdcard", "sdcard2"}},
        {{"no"}, {}},
        {{"-"}, {"--help", "--version", "-h"}},
        {{"-h"}, {"-h"}},
        {{"--"}, {"--help", "--version"}},
        {{"--v"}, {"--version"}},
        {{"sdcard", ""}, {"out", "sdcard", "sdcard2"}},
        {{"sdcard", "o"}, {"out"}},
        {{"sdcard", "-"}, allSwitches},
        {{"sdcard", "-cs"}, {"-csv"}},
        {{"sdcard", "out/", ""}, allSwitches},
        {{"sdcard", "out/", "-a"}, {"-ansi", "-ascii"}},
        {{"sdcard", "-csv", "-w"}, {"-weewx", "-wswin"}},
        {{"sdcard", "-csv", "-e"}, {"-empty"}},
        {{"sdcard", "out/", "-wswin", "s"}, {}},
        {{"sdcard", "out/", "--"}, {}},
    };
    for (const Case& c : cases) {
        std::string typed;
        // The brackets keep an empty last word visible in a failure message, as in " [sdcard] []".
        for (const std::string& word : c.typed) typed += " [" + word + "]";
        EXPECT_EQ(complete(c.typed), c.expected) << "typed:" << typed;
    }
}

TEST(Completion, RegistersForTheProgramName) {
    TempFolder dir;
    RunResult result = runExecutable(
        "/bin/bash", {"-c", "source \"$0\" && complete -p strataloom", kCompletionScript},
        dir.path);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "complete -o filenames -F _strataloom strataloom\n");
}

}  // namespace
