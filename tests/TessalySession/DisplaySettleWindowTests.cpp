// The settle window on its own: groups are put back once per quiet spell,
// a full window after the last change or the wake, and never while the
// machine sleeps.
#include "TessalySession/DisplaySettle.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManualMainExecutor.h"

namespace tessaly {
namespace {

TEST(DisplaySettleWindow, GroupsArePutBackOnceAWindowAfterTheLastChangeAndNeverWhileAsleep) {
    const auto executor = std::make_shared<ManualMainExecutor>();
    const auto now = [&] { return executor->clock().now(); };
    int disturbed = 0;
    int settling = 0;
    std::vector<double> settledAt;
    DisplaySettle settle(DisplaySettle::Environment{
        .executor = executor,
        .now = now,
        .disturbed = [&] { ++disturbed; },
        .settling = [&] { ++settling; },
        .settled = [&] { settledAt.push_back(now()); },
    });
    const double start = now();

    // Two changes close together: one settle, a window after the second.
    settle.begin("screen-params");
    executor->advance(3.0);
    settle.begin("screen-params");
    executor->advance(DisplaySettle::window + 1.0);
    EXPECT_EQ(settledAt, std::vector<double>{start + 3.0 + DisplaySettle::window});
    EXPECT_FALSE(settle.isSettling(now()));

    // Asleep halfway through a window, displays changing meanwhile: nothing
    // is put back until a window after the wake.
    settle.begin("screen-params");
    executor->advance(2.0);
    settle.sleep("willSleep");
    executor->advance(60.0);
    EXPECT_EQ(settledAt.size(), 1u) << "the window open at the sleep puts nothing back";
    settle.begin("screen-params");
    executor->advance(60.0);
    EXPECT_EQ(settledAt.size(), 1u) << "nor a change while asleep";
    EXPECT_TRUE(settle.isSettling(now()));
    EXPECT_EQ(settling, 3) << "no looks at the windows asleep";
    EXPECT_EQ(disturbed, 5) << "every change and the sleep, asleep or not";
    const double wokeAt = now();
    settle.wake("didWake");
    executor->advance(DisplaySettle::window + 1.0);
    EXPECT_EQ(settledAt, (std::vector<double>{start + 3.0 + DisplaySettle::window, wokeAt + DisplaySettle::window}));

    // Activity while awake is no missed wake: no window opens.
    settle.wakeFailsafe("window-drag");
    EXPECT_FALSE(settle.isSettling(now()));
    executor->advance(DisplaySettle::window + 1.0);
    EXPECT_EQ(settledAt.size(), 2u);
}

}  // namespace
}  // namespace tessaly
