// How a shown bar keeps to its frame as the frame reports, ahead of the
// overlay manager's placement.
#include <gtest/gtest.h>

#include "TessalySession/BarFollowing.h"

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

TEST_F(BarFollowingTest, ABarPlacedWhereItsFrameWasReportedFollowsItUntilItChangesShape) {
    report(kFrame, home);
    BarFollowing::Bar bar = frames.placed(kFrame, home).bar;
    EXPECT_TRUE(bar.confirmed && !bar.awaited);
    const Rect moved{140, 90, 400, 300};
    EXPECT_EQ(frameReports(bar, moved), Step::place);
    EXPECT_EQ(bar.groupFrame, moved);
    // Another window moving elsewhere leaves it; one put directly on its
    // frame, between the two, has it put back on top.
    EXPECT_EQ(BarFollowing::step(bar, kOther, Rect(0, 0, 50, 50), 0), Step::stay);
    EXPECT_EQ(BarFollowing::step(bar, kOther, std::nullopt, kFrame), Step::place);
    // Resized by its right edge it is followed; another width about the
    // same middle (GTK's shadow margins back after a maximise) is not.
    EXPECT_EQ(frameReports(bar, Rect(140, 90, 480, 300)), Step::place);
    EXPECT_EQ(frameReports(bar, Rect(120, 70, 520, 340)), Step::leave);

    // Placed for a frame with metacity's invisible borders, reported
    // without them since (rolled up): never followed into another width.
    report(kOther, home);
    report(kOther, Rect(110, 110, 380, 40));
    BarFollowing::Bar rolled = frames.placed(kOther, home).bar;
    EXPECT_EQ(frameReports(rolled, Rect(110, 110, 380, 290)), Step::leave);
}

TEST_F(BarFollowingTest, ABarPlacedBehindOrAheadOfTheReportsTakesTheFramesLatestPlace) {
    // Behind a drag: placed for where the frame was two reports ago, it
    // goes where the frame is now at once.
    report(kFrame, home);
    report(kFrame, Rect(110, 104, 400, 300));
    const Rect now{120, 108, 400, 300};
    report(kFrame, now);
    EXPECT_EQ(frames.caughtUp(kFrame, home), now);
    EXPECT_EQ(frames.placed(kFrame, home).now, now);
    // A frame of another width since is the session's change on its way.
    report(kFrame, Rect(120, 108, 800, 600));
    EXPECT_EQ(frames.caughtUp(kFrame, home), home);

    // Ahead: placed where the drag ended, read elsewhere first, it waits
    // past the frame's older reports for the report of its place.
    const Rect dropped{300, 200, 400, 300};
    BarFollowing::Bar bar = frames.placed(kFrame, dropped).bar;
    EXPECT_EQ(frameReports(bar, Rect(200, 150, 400, 300)), Step::stay);
    EXPECT_EQ(frameReports(bar, dropped), Step::stay) << "it stands there already";
    EXPECT_EQ(frameReports(bar, Rect(310, 200, 400, 300)), Step::place);
}

}  // namespace
}  // namespace tessaly
