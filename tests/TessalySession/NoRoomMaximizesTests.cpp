// A window maximised without room for the bar, zoomed below it, settles in
// drifts: each drift puts the time for strays back, a window that keeps
// coming back to the same frame is not put back over and over, and its
// maximised reports stay the one maximise until it is reported restored.
#include "TessalySession/NoRoomMaximizes.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(NoRoomMaximizes, DriftsAfterAZoomBelowTheBarSettleOnceTheLastHasStoodAWhile) {
    NoRoomMaximizes maximizes;
    const Uuid group = Uuid::random();
    const Uuid other = Uuid::random();
    constexpr double window = 2.0;
    const Rect margins(0, 30, 1280, 994);
    const Rect ownSize(0, 30, 1200, 900);

    EXPECT_FALSE(maximizes.isSettled(group, 100.0, window)) << "nothing taken: nothing to settle";
    maximizes.taken(1);
    maximizes.settling(group, 10.0);
    EXPECT_TRUE(maximizes.isTaken(1));
    maximizes.heard(1, MaximizedAxes::both());
    EXPECT_TRUE(maximizes.isTaken(1)) << "reported again: the same maximise";

    // The window puts its margins back, then asks for its own size, then
    // comes back to that size after being put back.
    EXPECT_TRUE(maximizes.putsBack(1, margins));
    maximizes.settling(group, 11.5);
    EXPECT_TRUE(maximizes.putsBack(1, ownSize));
    EXPECT_FALSE(maximizes.putsBack(1, ownSize)) << "it cannot take the frame: a later look settles it";
    maximizes.settling(group, 12.5);
    EXPECT_FALSE(maximizes.isSettled(group, 13.0, window)) << "the time runs from the latest drift";
    EXPECT_TRUE(maximizes.isSettled(group, 14.5, window));
    EXPECT_EQ(maximizes.settlingSince(group), 12.5);
    EXPECT_FALSE(maximizes.settlingSince(other));

    // A frame that is no drift ends the run: the next drift is put back.
    maximizes.noDrift(1);
    EXPECT_TRUE(maximizes.putsBack(1, ownSize));

    // Restored, the next maximise is a new one; a group gone settles nothing.
    maximizes.heard(1, {});
    EXPECT_FALSE(maximizes.isTaken(1));
    maximizes.forget(group);
    EXPECT_FALSE(maximizes.isSettled(group, 100.0, window));
    maximizes.forget(WindowID{1});
    EXPECT_TRUE(maximizes.putsBack(1, ownSize)) << "a window gone leaves no drift behind";
}

}  // namespace
}  // namespace tessaly
