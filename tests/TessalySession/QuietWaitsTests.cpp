// Strays are read again once, from where a burst of moves left them, and
// a quiet period's look comes once however many reports it passed over.
#include "TessalySession/QuietWaits.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Platform/ManualMainExecutor.h"

namespace tessaly {
namespace {

TEST(QuietWaits, AStrayIsReadOnceAfterItsLastReportAndAQuietLookOnceAfterTheFirst) {
    const auto executor = std::make_shared<ManualMainExecutor>();
    const auto now = [&] { return executor->clock().now(); };
    std::vector<std::pair<WindowID, double>> still;
    std::vector<std::pair<WindowID, double>> quiet;
    std::vector<std::pair<WindowID, double>> looks;
    QuietWaits waits(QuietWaits::Environment{
        .executor = executor,
        .still = [&](WindowID id) { still.emplace_back(id, now()); },
        .quiet = [&](const Uuid&, WindowID id) { quiet.emplace_back(id, now()); },
        .lookAgain = [&](WindowID id) { looks.emplace_back(id, now()); },
    });
    const Uuid group = Uuid::random();
    const double start = now();

    // A pager moves member 2 in a burst, a report every half stillness.
    for (int i = 0; i < 4; ++i) {
        waits.waitStill(2);
        executor->advance(QuietWaits::stillness / 2);
    }
    EXPECT_TRUE(still.empty()) << "not while the burst goes on";
    executor->advance(QuietWaits::stillness);
    ASSERT_EQ(still.size(), 1u) << "one read for the burst";
    EXPECT_EQ(still[0].first, 2u);
    EXPECT_NEAR(still[0].second - start, 2.5 * QuietWaits::stillness, 1e-6) << "a stillness after the last report";

    // Member 3 drifts after its group's maximise; a later report of it
    // ends that wait, and member 4 is gone before its waits are over.
    waits.waitQuiet(group, 3);
    waits.waitQuiet(group, 4);
    waits.waitStill(4);
    executor->advance(QuietWaits::stillness / 2);
    waits.endQuiet(3);
    waits.forget(4);
    executor->advance(QuietWaits::quietPeriod);
    EXPECT_TRUE(quiet.empty());
    EXPECT_EQ(still.size(), 1u) << "a window gone waits for nothing";

    // Member 5's reports during its minimise's quiet period: one look, at
    // the end of the first; a later period gets a look of its own.
    const double lookFrom = now();
    waits.lookAgainAfter(5, 0.6);
    executor->advance(0.2);
    waits.lookAgainAfter(5, 0.6);
    executor->advance(1.0);
    ASSERT_EQ(looks.size(), 1u) << "one look for the period";
    EXPECT_EQ(looks[0].first, 5u);
    EXPECT_NEAR(looks[0].second - lookFrom, 0.6, 1e-6) << "at the end of the first";
    waits.lookAgainAfter(5, 0.3);
    executor->advance(1.0);
    EXPECT_EQ(looks.size(), 2u);
    EXPECT_EQ(executor->pendingTimerCount(), 0u);
}

}  // namespace
}  // namespace tessaly
