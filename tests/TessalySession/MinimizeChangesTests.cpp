// A window's frames are passed over for a quiet period after each change of
// its minimise, the period running anew with every change, and the change
// is kept for the frame owner until a sweep after the period prunes it.
#include "TessalySession/MinimizeChanges.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(MinimizeChanges, AWindowIsQuietForAPeriodAfterItsLastChangeAndKeptUntilPruned) {
    constexpr double period = MinimizeChanges::quietPeriod;
    MinimizeChanges changes;
    EXPECT_TRUE(changes.empty());
    changes.changed(1, 2.0);  // minimised
    changes.changed(2, 2.2);  // brought back
    EXPECT_EQ(changes.quietSince(1, 2.0 + period / 2), 2.0);
    EXPECT_FALSE(changes.quietSince(1, 2.0 + period + 0.05)) << "the period is over";
    EXPECT_FALSE(changes.isQuiet(3, 2.2)) << "a window that did not change";

    // Brought back before the period is over: it runs anew from then.
    changes.changed(1, 2.4);
    EXPECT_TRUE(changes.isQuiet(1, 2.0 + period + 0.05));

    // Past its period a change is no longer quiet; the sweep prunes it and
    // keeps the ones still quiet.
    const double sweepAt = 2.2 + period + 0.05;
    EXPECT_FALSE(changes.isQuiet(2, sweepAt));
    changes.prune(sweepAt);
    EXPECT_FALSE(changes.empty());
    EXPECT_TRUE(changes.isQuiet(1, sweepAt));
    changes.prune(2.4 + period + 0.05);
    EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace tessaly
