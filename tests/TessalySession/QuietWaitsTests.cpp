// Strays are read again once, from where a burst of moves left them, a
// quiet period's look comes once however many reports it passed over, and
// a member's own maximise is judged once, after the window manager's last
// step.
#include "TessalySession/QuietWaits.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Platform/ManualMainExecutor.h"

namespace tessaly {
namespace {

using Calls = std::vector<std::pair<WindowID, double>>;

class QuietWaitsScenario : public ::testing::Test {
protected:
    double now() const { return executor->clock().now(); }
    void note(Calls& calls, WindowID id) const { calls.emplace_back(id, now()); }

    const std::shared_ptr<ManualMainExecutor> executor = std::make_shared<ManualMainExecutor>();
    Calls still;
    Calls quiet;
    Calls looks;
    Calls maximizes;
    const Uuid group = Uuid::random();
    QuietWaits waits{QuietWaits::Environment{
        .executor = executor,
        .still = [this](WindowID id) { note(still, id); },
        .quiet = [this](const Uuid&, WindowID id) { note(quiet, id); },
        .lookAgain = [this](WindowID id) { note(looks, id); },
        .maximizeQuiet = [this](const Uuid& groupID, WindowID id) {
            EXPECT_EQ(groupID, group);
            note(maximizes, id);
        },
    }};
};

TEST_F(QuietWaitsScenario, AStrayIsReadOnceAfterItsLastReportAndAQuietLookOnceAfterTheFirst) {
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

// Member 6's maximise, changed by a pager, is judged once the window manager's
// steps have stopped; its frame reports meanwhile do not end that wait, and
// a member gone is not judged.
TEST_F(QuietWaitsScenario, AMemberMaximiseIsJudgedOnceAQuietPeriodAfterItsLastReport) {
    const double start = now();
    waits.waitMaximize(group, 6);
    waits.waitMaximize(group, 7);
    waits.waitQuiet(group, 6);
    executor->advance(QuietWaits::quietPeriod / 2);
    waits.waitMaximize(group, 6);  // the window manager's next step
    waits.endQuiet(6);             // with its frame
    waits.endMaximize(7);          // gone
    executor->advance(QuietWaits::quietPeriod * 0.9);
    EXPECT_TRUE(maximizes.empty()) << "not while its steps go on";
    executor->advance(QuietWaits::quietPeriod);
    ASSERT_EQ(maximizes.size(), 1u);
    EXPECT_EQ(maximizes[0].first, 6u);
    EXPECT_NEAR(maximizes[0].second - start, 1.5 * QuietWaits::quietPeriod, 1e-6) << "a quiet period after the last";
    EXPECT_TRUE(quiet.empty());
    EXPECT_EQ(executor->pendingTimerCount(), 0u);
}

}  // namespace
}  // namespace tessaly
