// A group's zoom is remembered until it is undone, replaced by one with
// nothing to undo, left some other way, or the group is gone; the window
// manager's maximise is fresh for a while from its last change; and the
// mark of a tile laid by way of another member outlives the zoom record
// until the window manager restores the group from it.
#include "TessalySession/ZoomRecords.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

const Rect kHome(200, 200, 900, 600);
const Rect kWorkArea(0, 30, 1600, 967);

TEST(ZoomRecords, AGroupsZoomIsKeptUntilUndoneReplacedOrLeftAndItsTileMarkUntilRestored) {
    ZoomRecords zooms;
    const Uuid group = Uuid::random();
    const Uuid other = Uuid::random();
    constexpr double window = 1.0;
    const ZoomRecord maximize{kHome, kWorkArea, kWorkArea, 10.0, std::nullopt, MaximizedAxes::both()};
    const ZoomRecord ownZoom{kHome, kWorkArea, kWorkArea, 10.0, std::nullopt, {}};

    EXPECT_FALSE(zooms.of(group));
    zooms.markRestored(group, 11.0);
    EXPECT_FALSE(zooms.contains(group)) << "nothing to undo makes no record";
    EXPECT_FALSE(zooms.isWindowManagersWithin(group, 10.0, window));

    // The window manager maximises the group: fresh for a while from then.
    zooms.record(group, maximize);
    zooms.record(other, ownZoom);
    EXPECT_EQ(zooms.of(group), maximize);
    EXPECT_TRUE(zooms.isWindowManagersWithin(group, 10.9, window));
    EXPECT_FALSE(zooms.isWindowManagersWithin(group, 11.0, window));
    EXPECT_FALSE(zooms.isWindowManagersWithin(other, 10.0, window)) << "a zoom of our own is none of its";

    // Undone, the record stays (an echo of it is told apart), restored;
    // the time runs anew from the restore.
    zooms.markRestored(group, 12.0);
    EXPECT_EQ(zooms.of(group), maximize.restored(12.0));
    EXPECT_TRUE(zooms.isWindowManagersWithin(group, 12.5, window));
    EXPECT_FALSE(zooms.isWindowManagersWithin(group, 13.0, window));
    EXPECT_FALSE(zooms.at(other).restoredAt) << "other groups' zooms stand";

    // A move off the zoom forgets the record, but not the mark of a tile
    // laid by way of another member: that one waits for the restore.
    zooms.holdRelayedTile(group);
    EXPECT_FALSE(zooms.isRelayedTileHeld(group)) << "no tile laid";
    zooms.markRelayedTile(group, false);
    EXPECT_FALSE(zooms.isRelayedTileHeld(group));
    zooms.holdRelayedTile(group);
    EXPECT_TRUE(zooms.isRelayedTileHeld(group)) << "its maximise reported";
    zooms.markRelayedTile(group, false);
    EXPECT_FALSE(zooms.isRelayedTileHeld(group)) << "laid again: the next maximise is to come";
    zooms.forgetZoom(group);
    EXPECT_FALSE(zooms.contains(group));
    EXPECT_TRUE(zooms.isRelayedTile(group));

    // A group gone leaves neither behind; the others keep theirs.
    zooms.record(group, maximize);
    zooms.markRelayedTile(other, true);
    zooms.forget(group);
    EXPECT_FALSE(zooms.contains(group));
    EXPECT_FALSE(zooms.isRelayedTile(group));
    EXPECT_EQ(zooms.of(other), ownZoom);
    EXPECT_TRUE(zooms.isRelayedTile(other));
}

}  // namespace
}  // namespace tessaly
