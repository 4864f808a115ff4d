// Moves made with the mouse button held wait for its release and are handed
// over once then; what the owner defers while it settles waits for the next
// release instead of being lost.
#include "TessalySession/PointerSettle.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManualMainExecutor.h"

namespace tessaly {
namespace {

TEST(PointerSettle, WhatWaitsIsHandedOverOnceAtTheReleaseAndWhatIsDeferredThenWaitsAgain) {
    const auto executor = std::make_shared<ManualMainExecutor>();
    bool buttonDown = true;
    std::vector<PointerSettle::Waiting> releases;
    std::function<void(const PointerSettle::Waiting&)> onRelease;
    PointerSettle settle(PointerSettle::Environment{
        .executor = executor,
        .isButtonDown = [&] { return buttonDown; },
        .released = [&](const PointerSettle::Waiting& waited) {
            releases.push_back(waited);
            if (onRelease) onRelease(waited);
        },
    });
    const Uuid dragged = Uuid::random();
    const Uuid other = Uuid::random();

    settle.deferAdopt(dragged, 1);
    settle.deferAdopt(dragged, 1);
    settle.lookAgainAtRelease(7);
    executor->advance(1.0);
    EXPECT_TRUE(releases.empty()) << "nothing while the button is held";
    EXPECT_TRUE(settle.holds(dragged));
    EXPECT_FALSE(settle.holds(other));

    // Let go: the owner settles, and a window it finds moving under the
    // user's hand again (a second press already) is deferred meanwhile.
    onRelease = [&](const PointerSettle::Waiting&) { settle.deferAdopt(other, 2); };
    buttonDown = false;
    executor->advance(PointerSettle::interval);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].groups, std::set<Uuid>{dragged});
    EXPECT_EQ(releases[0].moved, std::set<WindowID>{1});
    EXPECT_EQ(releases[0].strays, std::set<WindowID>{7});
    EXPECT_FALSE(settle.holds(dragged));
    EXPECT_TRUE(settle.holds(other)) << "deferred while settling: it waits";

    onRelease = nullptr;
    executor->advance(PointerSettle::interval);
    ASSERT_EQ(releases.size(), 2u) << "handed over at the next look";
    EXPECT_EQ(releases[1].groups, std::set<Uuid>{other});
    EXPECT_EQ(releases[1].moved, std::set<WindowID>{2});
    EXPECT_TRUE(releases[1].strays.empty());

    executor->advance(1.0);
    EXPECT_EQ(releases.size(), 2u) << "once per release";
    EXPECT_EQ(executor->pendingTimerCount(), 0u) << "no looks at the button while nothing waits";
}

}  // namespace
}  // namespace tessaly
