// What waits for a window manager's maximise: a later report takes the
// place of a held frame (and learns how long it had left), each kind waits
// once per group, and nothing counts as on its way once its wait is over,
// or a drag's end would never be looked at again.
#include "TessalySession/MaximizeWaits.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "Platform/ManualMainExecutor.h"

namespace tessaly {
namespace {

TEST(MaximizeWaits, EachWaitComesOncePerGroupAndNothingIsOnItsWayAfterwards) {
    const auto executor = std::make_shared<ManualMainExecutor>();
    const auto now = [&] { return executor->clock().now(); };
    std::vector<std::tuple<Uuid, WindowID, Rect>> frames;
    std::vector<WindowID> oneAxis;
    std::vector<int> zoomReads;
    MaximizeWaits* self = nullptr;
    MaximizeWaits waits(MaximizeWaits::Environment{
        .executor = executor,
        .now = now,
        .frameDue = [&](const Uuid& g, const MaximizeWaits::HeldFrame& held) {
            frames.emplace_back(g, held.windowID, held.frame);
        },
        .oneAxisDue = [&](const Uuid&, WindowID from) { oneAxis.push_back(from); },
        // Not read yet (the window manager between two frames): once more.
        .zoomDue = [&](const Uuid& g, WindowID from, int reads) {
            zoomReads.push_back(reads);
            if (reads < 3) self->zoomAfterLastStep(g, from, reads + 1);
        },
    });
    self = &waits;
    const Uuid group = Uuid::random();
    const Uuid other = Uuid::random();
    const Rect firstStep(0, 0, 1280, 500);
    const Rect secondStep(0, 0, 1280, 1024);

    // fluxbox maximises in steps: the height, then the width, the state last.
    waits.holdFrame(group, 1, firstStep, MaximizeWaits::stepsWait);
    waits.holdFrame(other, 2, firstStep, 1.0);
    executor->advance(0.1);
    EXPECT_NEAR(waits.releaseFrame(group), MaximizeWaits::stepsWait - 0.1, 1e-6) << "the next report takes its place";
    EXPECT_EQ(waits.releaseFrame(group), 0.0) << "released once";
    waits.holdFrame(group, 1, firstStep, MaximizeWaits::stepsWait);
    executor->advance(0.1);
    waits.holdFrame(group, 1, secondStep, MaximizeWaits::stepsWait);
    executor->advance(MaximizeWaits::stepsWait);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], std::make_tuple(group, WindowID{1}, secondStep)) << "the later frame, once";
    EXPECT_FALSE(waits.awaits(group));
    EXPECT_TRUE(waits.awaits(other)) << "another group's hold is its own";
    executor->advance(1.0);
    EXPECT_EQ(frames.size(), 2u);

    // A maximise along one axis ended by the next report, then one that stands.
    waits.holdOneAxis(group, 1);
    waits.endOneAxis(group);
    waits.holdOneAxis(group, 1);
    EXPECT_TRUE(waits.awaits(group));
    executor->advance(1.0);
    EXPECT_EQ(oneAxis, std::vector<WindowID>{1});

    // A zoom below the bar read again until it can be.
    waits.zoomAfterLastStep(group, 1, 1);
    executor->advance(MaximizeWaits::stepsWait * 1.5);
    EXPECT_TRUE(waits.awaits(group)) << "read again: still on its way";
    executor->advance(1.0);
    EXPECT_EQ(zoomReads, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(waits.awaits(group));
    EXPECT_FALSE(waits.awaits(other));
    EXPECT_EQ(executor->pendingTimerCount(), 0u);
}

}  // namespace
}  // namespace tessaly
