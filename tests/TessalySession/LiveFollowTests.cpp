// One dragged group at a time: the bar steps after the window no oftener
// than the step interval and not after a reading the pointer cannot explain
// the follow ends only for its own
// window, and the look after a drop comes once, for the last drop, and never
// after the session has stopped.
#include "TessalySession/LiveFollow.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManualMainExecutor.h"

namespace tessaly {
namespace {

LiveFollowSession dragOf(const Uuid& group, WindowID window, const Rect& frame) {
    LiveFollowSession follow;
    follow.groupID = group;
    follow.windowID = window;
    follow.originalFrame = frame;
    return follow;
}

TEST(LiveFollow, TheBarStepsAfterBelievableReadingsAndTheLastDropIsLookedAtOnce) {
    const auto executor = std::make_shared<ManualMainExecutor>();
    std::vector<LiveFollow::Resync> looks;
    LiveFollow follow(LiveFollow::Environment{
        .executor = executor,
        .resync = [&](const LiveFollow::Resync& resync) { looks.push_back(resync); },
    });
    const Uuid group = Uuid::random();
    const Rect original(100, 100, 800, 600);
    EXPECT_FALSE(follow.stepDue(1.0)) << "nothing dragged, no step";

    follow.start(dragOf(group, 1, original));
    follow.start(dragOf(Uuid::random(), 2, original));
    EXPECT_TRUE(follow.isDragged(group)) << "the follow on is kept";
    EXPECT_FALSE(follow.take(2)) << "another window's drag ends nothing";

    // The pointer drags the window right, a reading per tap report.
    const double tap = 1.0 / 60;
    double time = 10.0;
    EXPECT_TRUE(follow.step(Rect(110, 100, 800, 600), Point{210, 110}, time));
    EXPECT_FALSE(follow.stepDue(time + LiveFollow::stepInterval / 2)) << "too soon after the last step";
    time += tap;
    ASSERT_TRUE(follow.stepDue(time));
    EXPECT_TRUE(follow.step(Rect(130, 100, 800, 600), Point{230, 110}, time));

    // A reading far off while the pointer barely moved (the window read
    // mid-jump) is not believed (the gate's own rules are tested with it).
    const Rect jumped(130 + 2 * LiveFollow::glitchJump, 100, 800, 600);
    time += tap;
    EXPECT_FALSE(follow.step(jumped, Point{232, 110}, time));

    const std::optional<LiveFollowSession> ended = follow.take(1);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->originalFrame, original);
    EXPECT_EQ(ended->lastGoodFrame, Rect(130, 100, 800, 600)) << "the drop is judged by the last believed reading";
    EXPECT_FALSE(follow.isDragged(group));
    EXPECT_FALSE(follow.take(1)) << "taken once";

    // Two drops close together: the look comes once, for the later one.
    follow.resyncAfterDrop({.groupID = group, .activeID = 1, .committed = original, .patience = 0.3});
    executor->advance(LiveFollow::resyncDelay / 2);
    follow.resyncAfterDrop({.groupID = group, .activeID = 3, .committed = original, .patience = 0.3});
    executor->advance(LiveFollow::resyncDelay * 0.75);
    EXPECT_TRUE(looks.empty()) << "not before the delay after the later drop";
    executor->advance(1.0);
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].activeID, 3u);

    // Stopped: the look waiting goes, and a drop ended afterwards asks for none.
    follow.resyncAfterDrop({.groupID = group, .activeID = 1, .committed = original, .patience = 0.3});
    follow.stop();
    follow.resyncAfterDrop({.groupID = group, .activeID = 1, .committed = original, .patience = 0.3});
    executor->advance(1.0);
    EXPECT_EQ(looks.size(), 1u);
    EXPECT_EQ(executor->pendingTimerCount(), 0u);
}

}  // namespace
}  // namespace tessaly
