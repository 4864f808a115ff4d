// Each group is put back on the display that hosted it when the sweep last
// looked, as long as that display is still there; where it is gone the group
// is reflowed, and carried onto the main display at the place it had.
#include "TessalySession/HostBounds.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

const ScreenBox kMain{Rect(0, 0, 1920, 1080), Rect(0, 25, 1920, 1055)};
const ScreenBox kSide{Rect(1920, 0, 1920, 1080), Rect(1920, 0, 1920, 1080)};

TabGroup groupAt(const Rect& frame) {
    TabGroup group;
    group.id = Uuid::random();
    group.frame = frame;
    return group;
}

TEST(HostBounds, AGroupIsReassertedWhileItsDisplayStaysAndCarriedToTheMainOneWhenItGoes) {
    using B = HostBounds::Branch;
    HostBounds hosts;
    const TabGroup onMain = groupAt(Rect(100, 100, 700, 500));
    const TabGroup onSide = groupAt(Rect(2530, 290, 700, 500));
    const TabGroup straddling = groupAt(Rect(1700, 100, 800, 400));  // more of it on the side display
    const TabGroup offAll = groupAt(Rect(5000, 100, 700, 500));
    hosts.record({onMain, onSide, straddling, offAll}, {kMain, kSide});
    EXPECT_EQ(hosts.of(onMain.id), kMain.full) << "the display's whole frame, not its work area";
    EXPECT_EQ(hosts.of(straddling.id), kSide.full) << "the display holding more of the group";
    EXPECT_FALSE(hosts.of(offAll.id)) << "on no display";
    EXPECT_EQ(hosts.branch(offAll.id, {kMain, kSide}), B::reflow);

    // The side display comes back a point off on every edge: the same display.
    const ScreenBox nudged{Rect(1921, -1, 1919, 1081), kSide.visible};
    EXPECT_EQ(hosts.branch(onSide.id, {kMain, nudged}), B::reassert);

    // Unplugged: its groups are reflowed, and one left on no display comes
    // onto the main one at the same relative place (the middle here).
    EXPECT_EQ(hosts.branch(onMain.id, {kMain}), B::reassert);
    EXPECT_EQ(hosts.branch(onSide.id, {kMain}), B::reflow);
    EXPECT_EQ(hosts.ontoMain(onSide.id, onSide.frame, kMain), Rect(610, 302.5, 700, 500));
    EXPECT_EQ(hosts.ontoMain(offAll.id, offAll.frame, kMain), offAll.frame) << "no display known to carry it from";

    // A later look replaces what was kept: a group gone leaves nothing behind,
    // and a group moved takes its new display.
    TabGroup shifted = onMain;
    shifted.frame = Rect(2000, 100, 700, 500);
    hosts.record({shifted}, {kMain, kSide});
    EXPECT_EQ(hosts.of(onMain.id), kSide.full);
    EXPECT_FALSE(hosts.of(onSide.id));
    hosts.clear();
    EXPECT_FALSE(hosts.of(onMain.id));
}

}  // namespace
}  // namespace tessaly
