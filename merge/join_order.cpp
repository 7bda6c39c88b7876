// The stretches of files whose times go backwards, and how the side files' pair with the main's.
#include "merge/join_order.h"

#include <algorithm>

namespace {

// The end of an ended stretch: from where a file stepped back, as far again as it stepped
// back, but no further than kLongestStretchEnd.
int64_t endOfStretch(int64_t from, int64_t to) {
    return from + std::min(from - to, kLongestStretchEnd);
}

}  // namespace

void noteMainTime(MainOrder& main, std::optional<int64_t> seconds) {
    if (!seconds) return;
    if (main.lastSeconds && *seconds < *main.lastSeconds) {
        ++main.stretch;
        main.passOverUntil = endOfStretch(*main.lastSeconds, *seconds);
    }
    main.lastSeconds = seconds;
}

void noteSideTime(SideOrder& side, std::optional<int64_t> seconds, const MainOrder& main) {
    if (!seconds) return;
    if (side.lastSeconds && *seconds < *side.lastSeconds) {
        if (side.joined && side.paired == main.stretch) {
            side.paired = main.stretch + 1;
            side.waitUntil = endOfStretch(*side.lastSeconds, *seconds);
        } else {
            side.paired = main.stretch;
        }
        side.joined = false;
    }
    side.lastSeconds = seconds;
}

SideTurn orderSideLine(SideOrder& side, int64_t sideSeconds, const MainOrder& main,
                       int64_t mainSeconds) {
    if (side.paired < main.stretch) {
        // The main stepped back: what is left of the side's stretch that joined the main's
        // ended one has no main line any more.
        if (side.joined && sideSeconds <= main.passOverUntil) return SideTurn::passOver;
        side.paired = main.stretch;
        side.joined = false;
    } else if (side.paired > main.stretch) {
        // The side stepped back first: it waits for the main to do the same.
        if (mainSeconds <= side.waitUntil) return SideTurn::wait;
        side.paired = main.stretch;
        side.joined = false;
    }
    return sideSeconds < mainSeconds ? SideTurn::passOver : SideTurn::wait;
}
