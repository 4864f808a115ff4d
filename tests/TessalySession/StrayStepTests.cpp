// An inactive member apart from its group's frame, walked through the stages
// of its reports: what is waited for, what is kept, what is sent back and
// when the move is taken as meant.
#include "TessalySession/StrayStep.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(StrayStep, AStrayIsSentBackOnceStillUnlessItIsOnItsWayHeldOrFocusedOnPurpose) {
    StrayRead read;  // heard, off the group's frame
    EXPECT_EQ(strayStep(read), StraySnap::waitStill);
    read.onItsWay = true;  // a frame sent to it, passing through
    EXPECT_EQ(strayStep(read), StraySnap::none);
    read.maximized = true;  // a maximise of ours carried out late is no such frame
    EXPECT_EQ(strayStep(read), StraySnap::waitStill);
    read = {.landed = true};
    EXPECT_EQ(strayStep(read), StraySnap::none);

    // Still, read again.
    read = {.stage = StrayStage::still, .buttonDown = true};
    EXPECT_EQ(strayStep(read), StraySnap::lookAtRelease);
    read.buttonDown = false;
    // The focus is asked for only now, and decides.
    EXPECT_EQ(strayStep(read), StraySnap::askFocus);
    read.focusedOnPurpose = true;
    EXPECT_EQ(strayStep(read), StraySnap::adopt);
    read.focusedOnPurpose = false;
    EXPECT_EQ(strayStep(read), StraySnap::sendFrame);
    read.groupMaximized = true;
    EXPECT_EQ(strayStep(read), StraySnap::sendMaximized);
    read.landed = true;
    EXPECT_EQ(strayStep(read), StraySnap::none);
}

TEST(StrayStep, AfterTheGroupsMaximiseAStrayWaitsUntilQuietAndAMaximisedOneIsKeptOrLaid) {
    StrayRead read{.afterGroupMaximize = true, .landed = true};
    EXPECT_EQ(strayStep(read), StraySnap::waitQuiet);  // in place for a send-back, not quite
    read.landedClosely = true;
    EXPECT_EQ(strayStep(read), StraySnap::none);
    // Quiet at last, a few points off: once more, whatever the focus.
    read = {.stage = StrayStage::quiet, .landed = true};
    EXPECT_EQ(strayStep(read), StraySnap::sendOnceMore);
    read.landed = false;
    EXPECT_EQ(strayStep(read), StraySnap::askFocus);

    // Maximised the group's way: kept, at every stage, unless it shows past
    // the window in front and is neither laid nor maximised by us.
    for (const StrayStage stage : {StrayStage::heard, StrayStage::still, StrayStage::quiet}) {
        read = {.stage = stage, .maximized = true, .maximizedWithGroup = true, .buttonDown = true};
        EXPECT_EQ(strayStep(read), StraySnap::keep);
        read.showsPast = true;
        EXPECT_EQ(strayStep(read), StraySnap::layOnGroup);
        read.laidOrOwnMaximize = true;
        EXPECT_EQ(strayStep(read), StraySnap::keep);
    }
}

TEST(StrayStep, OnlyWhatLiesPastTheWindowInFrontOnAScreenShows) {
    const Rect front(0, 0, 800, 600);
    const std::vector<ScreenBox> screens{{.full = Rect(0, 0, 800, 620), .visible = Rect(0, 0, 800, 620)}};
    EXPECT_FALSE(showsPast(Rect(-3, -3, 806, 606), front, 4, screens));  // within the tolerance
    EXPECT_TRUE(showsPast(Rect(0, 0, 800, 618), front, 4, screens));     // at the bottom of the screen
    EXPECT_FALSE(showsPast(Rect(-10, 0, 810, 600), front, 4, screens));  // beyond the screen
    EXPECT_TRUE(showsPast(Rect(-10, 0, 810, 600), front, 4, {}));        // no screens known
}

}  // namespace
}  // namespace tessaly
