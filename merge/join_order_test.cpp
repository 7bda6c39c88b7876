// Unit tests of the stretches of times that go backwards and of their pairing.
#include "merge/join_order.h"

#include <gtest/gtest.h>

namespace {

TEST(JoinOrder, AMainTimeBelowTheLastBeginsAStretch) {
    MainOrder main;
    for (int64_t seconds : {10, 20, 20}) noteMainTime(main, seconds);
    EXPECT_EQ(main.stretch, 0);
    noteMainTime(main, std::nullopt);  // an unreadable time orders nothing
    noteMainTime(main, 5);
    EXPECT_EQ(main.stretch, 1);
    EXPECT_EQ(main.passOverUntil, 35);  // 20 plus the 15 it stepped back
    EXPECT_EQ(main.lastSeconds, 5);
    // A step back of ten years looks for the ended stretch's lines an hour past it at most.
    noteMainTime(main, 5 + 315360000);
    noteMainTime(main, 5);
    EXPECT_EQ(main.stretch, 2);
    EXPECT_EQ(main.passOverUntil, 5 + 315360000 + kLongestStretchEnd);
}

TEST(JoinOrder, ASideThatStepsBackPairsWithTheNextMainStretchOnlyAfterJoiningThisOne) {
    struct Case {
        bool joined;
        int64_t paired;  // after stepping back from 20 to 5 while the main is in stretch 0
        int64_t waitUntil;
    };
    constexpr Case kCases[] = {{true, 1, 35}, {false, 0, INT64_MAX}};
    for (const Case& c : kCases) {
        MainOrder main;
        SideOrder side;
        noteSideTime(side, 10, main);
        noteSideTime(side, 20, main);
        side.joined = c.joined;
        noteSideTime(side, 5, main);
        EXPECT_EQ(side.paired, c.paired) << c.joined;
        EXPECT_EQ(side.waitUntil, c.waitUntil) << c.joined;
        EXPECT_FALSE(side.joined);
    }
}

TEST(JoinOrder, SideLinesArePassedOverOrWaitByStretchThenTime) {
    struct Case {
        const char* what;
        int64_t sidePaired;
        bool joined;
        int64_t mainStretch;
        int64_t sideSeconds, mainSeconds;
        SideTurn turn;
        int64_t pairedAfter;
    };
    const Case kCases[] = {
        {"same stretch, earlier", 0, true, 0, 5, 20, SideTurn::passOver, 0},
        {"same stretch, same time in other bytes", 0, true, 0, 20, 20, SideTurn::wait, 0},
        {"same stretch, later", 0, true, 0, 30, 20, SideTurn::wait, 0},
        {"rest of the ended stretch", 0, true, 1, 25, 5, SideTurn::passOver, 0},
        {"beyond the ended stretch's bound", 0, true, 1, 40, 5, SideTurn::wait, 1},
        {"never joined the ended stretch", 0, false, 1, 25, 5, SideTurn::wait, 1},
        {"stepped back first", 1, false, 0, 5, 20, SideTurn::wait, 1},
        {"stepped back alone, main past the bound", 1, false, 0, 5, 40, SideTurn::passOver, 0},
    };
    for (const Case& c : kCases) {
        MainOrder main;
        main.stretch = c.mainStretch;
        main.passOverUntil = 35;
        SideOrder side;
        side.paired = c.sidePaired;
        side.joined = c.joined;
        side.waitUntil = 35;
        EXPECT_EQ(orderSideLine(side, c.sideSeconds, main, c.mainSeconds), c.turn) << c.what;
        EXPECT_EQ(side.paired, c.pairedAfter) << c.what;
    }
}

}  // namespace
