#include "TessalySession/MemberRolls.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using Check = MemberRolls::Check;

// Member 1 is rolled by the user; 2 and 3 are rolled along by us.
class MemberRollsTest : public ::testing::Test {
protected:
    // The user rolls member 1; what is rolled along is asked at once.
    std::vector<WindowID> userRolls(bool rolled) {
        const MemberRolls::Heard heard = rolls.heard(1, rolled, t);
        EXPECT_TRUE(heard.changed && !heard.ours);
        const std::vector<WindowID> along = rolls.rollAlong({2, 3}, rolled, t);
        for (const WindowID id : along) rolls.asked(id, t);
        return along;
    }
    MemberRolls rolls;
    double t = 100;
};

TEST_F(MemberRollsTest, OurRollsLandingAreOursAndALaterOneIsTheUsers) {
    EXPECT_EQ(userRolls(true), (std::vector<WindowID>{2, 3}));
    t += 0.2;
    EXPECT_TRUE(rolls.heard(2, true, t).ours);
    // Told again (a frame report): no change, no landing.
    const MemberRolls::Heard again = rolls.heard(2, true, t);
    EXPECT_FALSE(again.changed || again.ours);
    EXPECT_TRUE(rolls.isOwnRollRecent(2, t));
    // Member 3's roll comes only after the quiet period: taken for the user's.
    t += MemberRolls::quietPeriod;
    const MemberRolls::Heard late = rolls.heard(3, true, t);
    EXPECT_TRUE(late.changed);
    EXPECT_FALSE(late.ours);
    EXPECT_FALSE(rolls.isOwnRollRecent(3, t));
    // All are rolled up now: nothing is rolled along again.
    EXPECT_TRUE(rolls.rollAlong({1, 2}, true, t).empty());
    EXPECT_EQ(rolls.check(2, true), Check::done);
}

TEST_F(MemberRollsTest, ARollNotHeardOfIsAskedAgainByWayOfTheOtherThenGivenUp) {
    userRolls(true);
    rolls.heard(2, true, t);
    rolls.heard(3, true, t);
    t += MemberRolls::quietPeriod;
    userRolls(false);
    t += 0.5;
    EXPECT_TRUE(rolls.heard(3, false, t).ours);
    // Member 2 not rolled down: asked again, by way of a roll up, whose
    // report (where it shows) is ours as well as the roll down after it.
    EXPECT_EQ(rolls.check(2, false), Check::again);
    rolls.asked(2, t);
    EXPECT_EQ(rolls.check(3, false), Check::done);
    EXPECT_FALSE(rolls.heard(2, true, t).ours);  // no change: the window manager shows it so already
    EXPECT_TRUE(rolls.heard(2, false, t).ours);
    EXPECT_EQ(rolls.check(2, false), Check::done);

    // Never done: asked three times in all, then no longer awaited.
    t += MemberRolls::quietPeriod;
    userRolls(true);
    rolls.heard(3, true, t);
    for (int asking = 1; asking < MemberRolls::askings; ++asking) {
        ASSERT_EQ(rolls.check(2, true), Check::again) << asking;
        rolls.asked(2, t);
    }
    EXPECT_EQ(rolls.check(2, true), Check::givenUp);
    EXPECT_EQ(rolls.check(2, true), Check::done);
}

TEST_F(MemberRollsTest, ARollAskedIsDoneOnceTheGroupIsRolledBack) {
    userRolls(true);
    // Rolled back before ours landed: the roll down replaces it, and 2 and 3,
    // still shown rolled down, are not asked again either way.
    EXPECT_TRUE(rolls.heard(1, false, t).changed);
    EXPECT_EQ(rolls.rollAlong({2, 3}, false, t), (std::vector<WindowID>{2, 3}));
    EXPECT_EQ(rolls.check(2, true), Check::done);
    EXPECT_EQ(rolls.check(2, false), Check::done);
    // Both of ours land one after the other, as fluxbox rolls a window up
    // and down again: each is ours.
    EXPECT_TRUE(rolls.heard(2, true, t).ours);
    EXPECT_TRUE(rolls.heard(2, false, t).ours);
    rolls.forget(2);
    EXPECT_FALSE(rolls.isOwnRollRecent(2, t));
}

}  // namespace
}  // namespace tessaly
