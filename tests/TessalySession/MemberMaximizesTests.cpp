#include "TessalySession/MemberMaximizes.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

constexpr MaximizedAxes none{};
const MaximizedAxes both = MaximizedAxes::both();

// Member 2 of a group held unmaximised (1 is its active member) is
// maximised by a pager: taken for someone else's change, awaited until
// still, passed on, and let go once the group is maximised with it.
TEST(MemberMaximizes, AChangeOfAnotherIsAwaitedPassedOnAndLetGo) {
    MemberMaximizes members;
    double t = 100;
    members.joined(2, none);
    members.joined(2, both);
    EXPECT_EQ(members.reported(2), none) << "joined once, as it came";
    ASSERT_EQ(members.heard(2, both), none);

    // Ours a moment ago, the window manager carrying it out late: not another's.
    members.sent(2, t);
    EXPECT_FALSE(members.isForeignChange(2, none, none, both, t + 1));
    EXPECT_TRUE(members.isForeignChange(2, none, none, both, t + MemberMaximizes::strayWindow));
    EXPECT_FALSE(members.isForeignChange(2, both, none, both, t + 5)) << "on its way to the group's state";
    EXPECT_FALSE(members.isForeignChange(2, none, both, none, t + 5)) << "back from a state of its own";

    t += 5;
    members.await(2, none, t);
    EXPECT_TRUE(members.isUnderWay({1, 2}, t));
    EXPECT_TRUE(members.waitsAnew(2, t + 1));
    EXPECT_FALSE(members.waitsAnew(2, t + MemberMaximizes::strayWindow)) << "a member told of forever is not waited out";
    EXPECT_TRUE(members.isOnItsWay(2, none, t + 1));
    EXPECT_EQ(members.endWait(2), none);
    EXPECT_FALSE(members.endWait(2));

    // Passed on to the active member: on its way until the group is
    // maximised with it, or for strayWindow.
    members.relayed(2, both, t);
    EXPECT_TRUE(members.isOnItsWay(2, none, t + 1));
    EXPECT_FALSE(members.isOnItsWay(2, both, t + 1)) << "the group is maximised as the member is";
    EXPECT_FALSE(members.isUnderWay({1, 2}, t + 1)) << "let go once arrived";
    members.relayed(2, both, t);
    EXPECT_FALSE(members.isOnItsWay(2, none, t + MemberMaximizes::strayWindow));
    // The group's maximise stays the member's own until it is restored.
    EXPECT_TRUE(members.isOwnMaximize(2));
    members.heard(2, both);
    EXPECT_TRUE(members.isOwnMaximize(2));
    members.heard(2, none);
    EXPECT_FALSE(members.isOwnMaximize(2));

    // Laid on the group's frame: so until the next maximise or restore
    // sent to it, or until it comes to the front (once).
    members.laid(2);
    EXPECT_TRUE(members.isLaid(2));
    EXPECT_FALSE(members.isForeignChange(2, both, both, none, t + 5)) << "its restore, however late";
    members.sent(2, t);
    EXPECT_FALSE(members.isLaid(2)) << "a maximise sent to it again";
    members.laid(2);
    EXPECT_TRUE(members.unlay(2));
    EXPECT_FALSE(members.unlay(2));

    members.laid(2);
    members.await(2, none, t);
    members.forget(2);
    EXPECT_FALSE(members.isAwaiting(2));
    EXPECT_FALSE(members.knows(2));
    EXPECT_FALSE(members.isLaid(2));
}

}  // namespace
}  // namespace tessaly
