// The window manager's maximise of a group's active member, step by step as
// window managers report it, and what each report means.
#include "TessalySession/MaximizeStep.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using K = MaximizeStep::Kind;

const Rect kGroup(300, 300, 700, 500);
const Rect kWorkArea(0, 0, 1600, 997);  // KWin's first step for a terminal
const Rect kCells(0, 0, 1600, 994);     // its second: whole character cells
constexpr double kInterval = 0.5;

class MaximizeSteps : public ::testing::Test {
protected:
    // A report of the active member at `frame` with `axes` published, the
    // window manager's frame `shown` (none: half way), at `now`.
    MaximizeRead report(const Rect& frame, MaximizedAxes axes, std::optional<Rect> shown, double now) const {
        MaximizeRead read;
        read.frame = frame;
        read.maximized = axes;
        read.groupFrame = groupFrame;
        read.zoom = zoom;
        read.shown = shown;
        read.now = now;
        read.tolerance = 4;
        read.zoomMinInterval = kInterval;
        return read;
    }
    // What the session makes of a maximise it takes: the group at `shown`.
    void take(const Rect& frame, const Rect& shown, double now) {
        zoom = ZoomRecord{ZoomRecord::frameToRestore(groupFrame, zoom), frame, shown, now, std::nullopt,
                          MaximizedAxes::both()};
        groupFrame = shown;
    }

    Rect groupFrame = kGroup;
    std::optional<ZoomRecord> zoom;
};

TEST_F(MaximizeSteps, AMaximiseInStepsIsTakenOnceAndItsRestoreBringsTheGroupBack) {
    const MaximizedAxes both = MaximizedAxes::both();
    // The state before the frame: half way.
    EXPECT_EQ(maximizeStep(report(kGroup, both, std::nullopt, 10)).kind, K::wait);
    // One axis first (fluxbox): held until it has stood.
    const MaximizedAxes vertical{true, false};
    EXPECT_EQ(maximizeStep(report(kGroup, vertical, Rect(300, 0, 700, 997), 10)).kind, K::holdOneAxis);
    MaximizeRead stood = report(kGroup, vertical, Rect(300, 0, 700, 997), 10.5);
    stood.settled = true;
    EXPECT_EQ(maximizeStep(stood), (MaximizeStep{K::maximize, false, false}));

    EXPECT_EQ(maximizeStep(report(kWorkArea, both, kWorkArea, 11)), (MaximizeStep{K::maximize, false, false}));
    take(kWorkArea, kWorkArea, 11);
    // Reported again: nothing; sent again only when asked.
    EXPECT_EQ(maximizeStep(report(kWorkArea, both, kWorkArea, 11.1)).kind, K::wait);
    MaximizeRead again = report(kWorkArea, both, kWorkArea, 11.1);
    again.again = true;
    EXPECT_EQ(maximizeStep(again), (MaximizeStep{K::maximize, false, true}));
    // The terminal's character cells: the group ends where the window does.
    EXPECT_EQ(maximizeStep(report(kCells, both, kCells, 11.6)).kind, K::lastStep);

    // Put back: the frame from before becomes the group's again.
    EXPECT_EQ(maximizeStep(report(kWorkArea, {}, std::nullopt, 20)).kind, K::wait);  // on its way
    EXPECT_EQ(maximizeStep(report(kGroup, {}, std::nullopt, 20.1)), (MaximizeStep{K::restored, true, false}));
    zoom = zoom->restored(20.1);
    groupFrame = kGroup;
    EXPECT_EQ(maximizeStep(report(kWorkArea, {}, std::nullopt, 20.2)).kind, K::wait);  // the echo
    EXPECT_EQ(maximizeStep(report(Rect(300, 310, 700, 490), {}, std::nullopt, 20.3)),
              (MaximizeStep{K::restoring, true, false}));
    // Past the interval, a frame is an ordinary one.
    EXPECT_EQ(maximizeStep(report(Rect(300, 310, 700, 490), {}, std::nullopt, 21)).kind, K::none);
}

TEST_F(MaximizeSteps, AMaximiseLeavingTheBarNoRoomIsZoomedOnceAndUndoneByTheNext) {
    const MaximizedAxes both = MaximizedAxes::both();
    MaximizeRead noRoom = report(kWorkArea, both, kWorkArea, 10);
    noRoom.roomForBar = false;
    EXPECT_EQ(maximizeStep(noRoom).kind, K::zoomBelowBar);
    noRoom.takenAlready = true;
    EXPECT_EQ(maximizeStep(noRoom).kind, K::wait);

    // Zoomed below the bar; maximised again a moment later undoes it, not
    // at once (the window manager's own steps of the first).
    zoom = ZoomRecord{kGroup, kWorkArea, Rect(0, 30, 1600, 967), 10, std::nullopt, {}};
    groupFrame = zoom->zoomedFrame;
    MaximizeRead second = report(kWorkArea, both, kWorkArea, 10.2);
    second.roomForBar = false;
    EXPECT_EQ(maximizeStep(second).kind, K::zoomBelowBar);
    second.now = 11;
    EXPECT_EQ(maximizeStep(second).kind, K::undoZoom);
}

TEST_F(MaximizeSteps, ARestoreFromALaidTileGoesBackAndOneOffItsScreenIsNotTaken) {
    take(Rect(0, 0, 800, 997), Rect(0, 0, 800, 997), 10);
    MaximizeRead fromTile = report(Rect(0, 0, 800, 997), {}, std::nullopt, 12);
    fromTile.relayedTile = true;
    // Before the window manager reported the maximise asked for the tile,
    // where it was laid: the report is older than that maximise.
    EXPECT_EQ(maximizeStep(fromTile).kind, K::wait);
    fromTile.relayedTileHeld = true;
    EXPECT_EQ(maximizeStep(fromTile).kind, K::restoreFromTile);
    MaximizeRead elsewhere = report(Rect(40, 60, 700, 500), {}, std::nullopt, 12);
    elsewhere.relayedTile = true;
    EXPECT_EQ(maximizeStep(elsewhere).kind, K::restoreFromTile) << "moved off the tile before the maximise came";

    MaximizeRead inTheBarsRoom = report(Rect(300, 5, 700, 500), {}, std::nullopt, 12);
    inTheBarsRoom.fitsItsScreen = false;
    EXPECT_EQ(maximizeStep(inTheBarsRoom), (MaximizeStep{K::restored, false, false}));

    // Never maximised by the window manager: nothing of this applies.
    zoom.reset();
    EXPECT_EQ(maximizeStep(report(Rect(0, 0, 800, 997), {}, std::nullopt, 12)).kind, K::none);
}

}  // namespace
}  // namespace tessaly
