// A member read back a moment after a write, not where it was sent: what
// each kind of miss means, walked as a drop the group adopts and as a
// move the session sends again.
#include "TessalySession/LandingMiss.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(LandingMiss, ADropIsAdoptedUnlessAMaximiseTellsOtherwiseAndAMoveIsSentAgainUnlessHeld) {
    LandingMissRead drop{.adopts = true, .active = true};
    EXPECT_EQ(landingMiss(drop), LandingMiss::adopt);
    // As wide as its screen: a maximise whose state has not been heard.
    drop.fillsScreen = true;
    EXPECT_EQ(landingMiss(drop), LandingMiss::holdForMaximize);
    // An inactive member so wide is no maximise of the group's.
    drop.active = false;
    EXPECT_EQ(landingMiss(drop), LandingMiss::adopt);
    // Maximised and reported so: followed by itself; maximised unheard:
    // its report is judged when it comes.
    drop.reportedMaximized = true;
    EXPECT_EQ(landingMiss(drop), LandingMiss::ignore);
    drop.reportedMaximized = false;
    drop.maximizedUnheard = true;
    EXPECT_EQ(landingMiss(drop), LandingMiss::maximizedUnheard);

    LandingMissRead move;
    EXPECT_EQ(landingMiss(move), LandingMiss::resend);
    move.buttonDown = true;  // the window manager carries out a drag of it
    EXPECT_EQ(landingMiss(move), LandingMiss::lookAtRelease);
    move.maximizedUnheard = true;
    EXPECT_EQ(landingMiss(move), LandingMiss::maximizedUnheard);
    // A later commit (or a gesture, displays settling) made the write stale;
    // so did a maximise reported since the write, in either case.
    move.stale = true;
    EXPECT_EQ(landingMiss(move), LandingMiss::ignore);
    move = {.maximizedSinceWrite = true, .reportedMaximized = true};
    EXPECT_EQ(landingMiss(move), LandingMiss::ignore);
}

}  // namespace
}  // namespace tessaly
