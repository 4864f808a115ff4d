#include "TessalySession/MemberRolls.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using Check = MemberRolls::Check;

// The user rolls member 1 of a group of three; 2 and 3 are rolled along.
TEST(MemberRolls, OwnRollsLandOrAreAskedAgainAndALateOneIsTheUsers) {
    MemberRolls rolls;
    double t = 100;
    const auto userRolls = [&](bool rolled) {
        EXPECT_TRUE(rolls.heard(1, rolled, t).changed);
        const std::vector<WindowID> along = rolls.rollAlong({2, 3}, rolled, t);
        for (const WindowID id : along) rolls.asked(id, t);
        return along;
    };
    EXPECT_EQ(userRolls(true), (std::vector<WindowID>{2, 3}));
    t += 0.2;
    EXPECT_TRUE(rolls.heard(2, true, t).ours);
    EXPECT_FALSE(rolls.heard(2, true, t).ours) << "told again: no change, no landing";
    // Member 3's roll comes only after the quiet period: the user's.
    t += MemberRolls::quietPeriod;
    const MemberRolls::Heard late = rolls.heard(3, true, t);
    EXPECT_TRUE(late.changed && !late.ours);

    // Rolled down, member 2 is passed over: asked again by way of a roll
    // up, and the roll down after it is ours.
    t += MemberRolls::quietPeriod;
    EXPECT_EQ(userRolls(false), (std::vector<WindowID>{2, 3}));
    EXPECT_TRUE(rolls.heard(3, false, t).ours);
    EXPECT_EQ(rolls.check(3, false), Check::done);
    EXPECT_EQ(rolls.check(2, false), Check::again);
    rolls.asked(2, t);
    EXPECT_TRUE(rolls.heard(2, false, t).ours);
    EXPECT_EQ(rolls.check(2, false), Check::done);

    // Never done: asked three times in all, then no longer awaited.
    t += MemberRolls::quietPeriod;
    userRolls(true);
    for (int asking = 1; asking < MemberRolls::askings; ++asking) {
        ASSERT_EQ(rolls.check(2, true), Check::again) << asking;
        rolls.asked(2, t);
    }
    EXPECT_EQ(rolls.check(2, true), Check::givenUp);
    EXPECT_EQ(rolls.check(2, true), Check::done);
}

}  // namespace
}  // namespace tessaly
