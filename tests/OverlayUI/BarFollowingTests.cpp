// How a shown bar keeps to its frame as the frame reports, ahead of the
// overlay manager's placement.
#include <gtest/gtest.h>

#include "OverlayUI/BarFollowing.h"

namespace tessaly {
namespace {

using Step = BarFollowing::Step;

constexpr WindowID kFrame = 7;
constexpr WindowID kOther = 9;

class BarFollowingTest : public testing::Test {
protected:
    void report(WindowID window, const Rect& geometry) {
        frames.reported(window, geometry, [](WindowID) { return true; });
    }
    // The frame reports `geometry`: what the bar does.
    Step frameReports(BarFollowing::Bar& bar, const Rect& geometry) {
        report(bar.frame, geometry);
        return BarFollowing::step(bar, bar.frame, geometry, 0);
    }

    BarFollowing frames;
    const Rect home{100, 100, 400, 300};
};

TEST_F(BarFollowingTest, ABarPlacedWhereItsFrameWasReportedFollowsItsMovesAndRestacks) {
    report(kFrame, home);
    auto placed = frames.placed(kFrame, home);
    EXPECT_FALSE(placed.now) << "it stands where its frame is";
    BarFollowing::Bar bar = placed.bar;
    EXPECT_TRUE(bar.confirmed);
    EXPECT_FALSE(bar.awaited);

    const Rect moved{140, 90, 400, 300};
    EXPECT_EQ(frameReports(bar, moved), Step::place);
    EXPECT_EQ(bar.groupFrame, moved);
    // Another window moving elsewhere leaves it; one put directly on its
    // frame, between the two, has it put back on top.
    EXPECT_EQ(BarFollowing::step(bar, kOther, Rect(0, 0, 50, 50), 0), Step::stay);
    EXPECT_EQ(BarFollowing::step(bar, kOther, std::nullopt, kFrame), Step::place);
    // Resized by its right edge, the bar takes the new width.
    const Rect wider{140, 90, 480, 300};
    EXPECT_EQ(frameReports(bar, wider), Step::place);
    EXPECT_EQ(bar.groupFrame, wider);
    // Another width about the same middle (GTK's shadow margins put back
    // after a maximise): left to the overlay manager.
    EXPECT_EQ(frameReports(bar, Rect(120, 70, 520, 340)), Step::leave);
}

TEST_F(BarFollowingTest, ABarPlacedBehindADragGoesWhereTheFrameIsAtOnce) {
    // The main thread placed it for where the frame was two reports ago.
    report(kFrame, home);
    report(kFrame, Rect(110, 104, 400, 300));
    const Rect now{120, 108, 400, 300};
    report(kFrame, now);
    EXPECT_EQ(frames.caughtUp(kFrame, home), now);
    const auto placed = frames.placed(kFrame, home);
    ASSERT_TRUE(placed.now);
    EXPECT_EQ(*placed.now, now);
    EXPECT_EQ(placed.bar.groupFrame, now);

    // A frame of another width since is a change of the session's on its
    // way: the bar stays as placed.
    report(kFrame, Rect(120, 108, 800, 600));
    EXPECT_EQ(frames.caughtUp(kFrame, home), home);
    EXPECT_FALSE(frames.placed(kFrame, home).now);
}

TEST_F(BarFollowingTest, ABarPlacedAheadOfTheReportsWaitsForTheReportOfItsPlace) {
    // The session read the drag's end first; the frame's reports from
    // before it still come.
    report(kFrame, home);
    const Rect dropped{300, 200, 400, 300};
    BarFollowing::Bar bar = frames.placed(kFrame, dropped).bar;
    EXPECT_TRUE(bar.awaited);
    EXPECT_EQ(frameReports(bar, Rect(200, 150, 400, 300)), Step::stay) << "an older report";
    EXPECT_EQ(bar.groupFrame, dropped);
    EXPECT_EQ(frameReports(bar, dropped), Step::stay) << "it stands there already";
    EXPECT_FALSE(bar.awaited);
    EXPECT_EQ(frameReports(bar, Rect(310, 200, 400, 300)), Step::place);

    // A frame never reported yet is waited for the same way.
    BarFollowing::Bar unseen = frames.placed(kOther, home).bar;
    EXPECT_TRUE(unseen.awaited);
    EXPECT_EQ(frameReports(unseen, Rect(90, 100, 400, 300)), Step::stay);
}

TEST_F(BarFollowingTest, AFrameThatLostItsInvisibleBordersIsNotFollowedInAnotherWidth) {
    // metacity drops a rolled-up window's invisible borders: the bar was
    // placed for the frame with them, the last report is without.
    const Rect withBorders{100, 100, 400, 300};
    report(kFrame, withBorders);
    report(kFrame, Rect(110, 110, 380, 40));
    BarFollowing::Bar bar = frames.placed(kFrame, withBorders).bar;
    EXPECT_FALSE(bar.confirmed);
    EXPECT_EQ(frameReports(bar, Rect(110, 110, 380, 290)), Step::leave);
}

}  // namespace
}  // namespace tessaly
