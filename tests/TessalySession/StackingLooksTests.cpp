// The member on top of a group takes the tab over when it came on top since
// the last look, or once it has stood on top of the same active member for
// the patience; the first look at a group, and a member on top that is the
// active one, take nothing over.
#include "TessalySession/StackingLooks.h"

#include <gtest/gtest.h>

#include "Platform/Clock.h"

namespace tessaly {
namespace {

TabGroup groupOf(std::vector<WindowID> ids, WindowID active) {
    std::vector<GroupMember> members;
    for (const WindowID id : ids) members.emplace_back(id, 100, "window");
    return TabGroup(Uuid::random(), std::move(members), active, Rect(0, 0, 800, 600));
}

TEST(StackingLooks, TheMemberOnTopTakesOverWhenItCameOnTopOrStayedThereAWhile) {
    constexpr double patience = 1.0;
    StackingLooks looks(patience);
    VirtualClock clock;
    const auto now = [&] { return clock.monotonic(); };
    TabGroup group = groupOf({1, 2, 3}, 1);
    const TabGroup other = groupOf({4, 5}, 4);

    // The first look only notes what it found, even another member on top.
    EXPECT_FALSE(looks.look(other.id, 5, 4, now()));
    EXPECT_TRUE(looks.awaits(other));
    EXPECT_FALSE(looks.look(group.id, 1, 1, now()));
    EXPECT_FALSE(looks.awaits(group));

    // The window manager raises 2 over the active 1: it takes over.
    clock.advance(0.2);
    EXPECT_TRUE(looks.look(group.id, 2, 1, now())) << "came on top since the last look";
    EXPECT_TRUE(looks.awaits(group));
    group.minimized.insert(2);
    EXPECT_FALSE(looks.awaits(group)) << "a member on top that is not usable is awaited by no look";
    group.minimized.clear();

    // Not taken (rolled up): found so again, it takes over once it stood
    // there for the patience, from the look that first found it.
    clock.advance(0.5);
    EXPECT_FALSE(looks.look(group.id, 2, 1, now()));
    clock.advance(0.5);
    EXPECT_TRUE(looks.look(group.id, 2, 1, now())) << "stood on top of the same active member";

    // 2 becomes active; a focus report then makes 3 active with 2 left on
    // top: the time runs anew from that change.
    EXPECT_FALSE(looks.look(group.id, 2, 2, now()));
    group.activeWindowID = 2;
    EXPECT_FALSE(looks.awaits(group));
    clock.advance(5.0);
    EXPECT_FALSE(looks.look(group.id, 2, 3, now())) << "the active one changed, not the one on top";
    clock.advance(0.9);
    EXPECT_FALSE(looks.look(group.id, 2, 3, now()));
    clock.advance(0.1);
    EXPECT_TRUE(looks.look(group.id, 2, 3, now()));
    group.activeWindowID = 3;

    // A group gone is forgotten: a group of that id is looked at afresh.
    looks.keepOnly({group});
    EXPECT_FALSE(looks.awaits(other));
    EXPECT_FALSE(looks.look(other.id, 5, 4, now())) << "a first look again";
    EXPECT_TRUE(looks.awaits(group)) << "the groups kept keep their looks";
}

}  // namespace
}  // namespace tessaly
