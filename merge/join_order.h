// The order of the join where times go backwards: a file falls into stretches in which its
// times do not go back (an autumn clock change repeats an hour, a clock set back repeats
// days), and each stretch of a side file pairs with one stretch of the main file.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

// How far past the time a file stepped back from the other files' lines of the ended
// stretch are still looked for: as far as it stepped back, but at most an hour, so that a
// single time spoilt into an earlier one (a digit of the year changed) costs at most an hour
// of readings and not the years it seems to step back.
inline constexpr int64_t kLongestStretchEnd = 3600;

// The main file's place: its stretch and the time of its last readable line.
struct MainOrder {
    int64_t stretch = 0;
    std::optional<int64_t> lastSeconds;
    // Lines of a side file still in the stretch before the main's last step back are passed
    // over up to this time: the time the main stepped back from, plus as much again as it
    // stepped back (kLongestStretchEnd at most). Beyond it the side plainly did not step
    // back with the main.
    int64_t passOverUntil = std::numeric_limits<int64_t>::min();
};

// A side file's place: which main stretch its current stretch pairs with.
struct SideOrder {
    int64_t paired = 0;
    bool joined = false;  // a line of its current stretch joined a line of that main stretch
    std::optional<int64_t> lastSeconds;
    // A side that stepped back before the main waits for the main to step back, as long as
    // the main's times stay below this: where it stepped back from, plus as much again
    // (kLongestStretchEnd at most).
    int64_t waitUntil = std::numeric_limits<int64_t>::max();
};

enum class SideTurn { passOver, wait };

// Notes the time of a main line: a time below the last one begins a new stretch.
void noteMainTime(MainOrder& main, std::optional<int64_t> seconds);

// Notes the time of a newly read side line that did not join at once. When it steps back
// and its ended stretch already joined the main's current stretch, the main has yet to step
// back: the new stretch pairs with the main's next one. Otherwise it pairs with the main's
// current stretch, in plain time order.
void noteSideTime(SideOrder& side, std::optional<int64_t> seconds, const MainOrder& main);

// A side line joined the current main line, whose time is mainSeconds.
inline void noteJoin(SideOrder& side, const MainOrder& main, std::optional<int64_t> mainSeconds) {
    side.paired = main.stretch;
    side.joined = true;
    if (mainSeconds) side.lastSeconds = mainSeconds;
}

// Whether a side line of readable time that does not carry the main line's key (of readable
// time) is passed over (it can join no later main line) or waits for a later main line.
SideTurn orderSideLine(SideOrder& side, int64_t sideSeconds, const MainOrder& main,
                       int64_t mainSeconds);
