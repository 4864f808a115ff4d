// The manual executor's own stepping on its virtual clock; what every
// executor shares is in tests/Platform/Qt/ExecutorConformanceTests.cpp.
#include "Platform/ManualMainExecutor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessaly::ManualMainExecutor;
using tessaly::VirtualClock;
using testing::ElementsAre;

namespace {

struct ManualMainExecutorTest : testing::Test {
    // The second argument sets the monotonic reading to 1000, the base every expected stamp and
    // clock check below counts from.
    VirtualClock clock{1'800'000'000.0, 1000.0};
    ManualMainExecutor executor{clock};
    std::vector<std::string> log;

    auto record(std::string name) {
        return [this, name = std::move(name)] { log.push_back(name); };
    }
    // Records the name with the monotonic reading at which it ran.
    auto stamp(std::string name) {
        return [this, name = std::move(name)] { log.push_back(name + "@" + std::to_string(clock.monotonic())); };
    }
};

}  // namespace

TEST_F(ManualMainExecutorTest, PostedWorkWaitsAndRunsInOrderIncludingWorkPostedWhileRunning) {
    executor.post(record("a"));
    executor.post([this] {
        log.push_back("b");
        executor.post(record("d"));
    });
    executor.post(record("c"));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(executor.pendingPostCount(), 3u);
    // Four, not three: "d", posted while "b" runs, is run by the same call after "c". Running
    // posted work never moves the clock.
    EXPECT_EQ(executor.runPending(), 4u);
    EXPECT_THAT(log, ElementsAre("a", "b", "c", "d"));
    EXPECT_EQ(executor.pendingPostCount(), 0u);
    EXPECT_EQ(clock.monotonic(), 1000.0);
}

TEST_F(ManualMainExecutorTest, TimersFireByDueTimeThenSchedulingOrderAtTheirDueTime) {
    executor.postAfter(0.5, stamp("late"));
    executor.postAfter(0.25, stamp("first"));
    executor.postAfter(0.25, stamp("second"));
    executor.postAfter(2.0, stamp("beyond"));
    // No timer is due by 1000.125. The next advance reaches 1001.0, firing timers by due time with
    // ties kept in scheduling order. "beyond", due at 1002, stays armed.
    executor.advance(0.125);
    EXPECT_TRUE(log.empty());
    executor.advance(0.875);
    EXPECT_THAT(log, ElementsAre("first@1000.250000", "second@1000.250000", "late@1000.500000"));
    EXPECT_EQ(clock.monotonic(), 1001.0);
    EXPECT_EQ(executor.pendingTimerCount(), 1u);
}

TEST_F(ManualMainExecutorTest, ClockStandsExactlyAtEachDueTime) {
    std::vector<double> seen;
    executor.postAfter(0.1, [&] { seen.push_back(clock.monotonic()); });
    executor.postAfter(0.3, [&] { seen.push_back(clock.monotonic()); });
    executor.advance(1);
    // Before each callback the clock is set to that timer's due time, not to the end of the
    // advance. So the readings equal the same double sums exactly.
    EXPECT_THAT(seen, ElementsAre(1000.0 + 0.1, 1000.0 + 0.3));
}

TEST_F(ManualMainExecutorTest, TimerArmedByATimerRunsInTheSameAdvanceWhenDue) {
    executor.postAfter(1, [this] {
        log.push_back("outer");
        // "inner" falls due at 1001.5, inside the advance to 1002, so it fires in this call.
        // "later", due at 1006, is left as the one pending timer.
        executor.postAfter(0.5, stamp("inner"));
        executor.postAfter(5, stamp("later"));
    });
    executor.advance(2);
    EXPECT_THAT(log, ElementsAre("outer", "inner@1001.500000"));
    EXPECT_EQ(executor.pendingTimerCount(), 1u);
}

TEST_F(ManualMainExecutorTest, WorkPostedByATimerRunsBeforeTheNextTimer) {
    executor.postAfter(1, [this] {
        log.push_back("t1");
        // Work posted by a timer is run before the next timer, even one due at the same instant.
        executor.post(record("posted"));
    });
    executor.postAfter(1, record("t2"));
    executor.advance(1);
    EXPECT_THAT(log, ElementsAre("t1", "posted", "t2"));
}

TEST_F(ManualMainExecutorTest, RepeatingTimerReArmsFromItsDueTime) {
    // Each beat re-arms from its own due time, giving beats at .25, .5 and .75. After them the
    // beat due at 1001.0 is still pending.
    const auto ticking = executor.scheduleRepeating(0.25, stamp("tick"));
    executor.advance(0.125);
    executor.advance(0.125);  // the first beat is due exactly now
    executor.advance(0.5);    // two more beats
    EXPECT_THAT(log, ElementsAre("tick@1000.250000", "tick@1000.500000", "tick@1000.750000"));
    EXPECT_EQ(executor.pendingTimerCount(), 1u);
}

TEST_F(ManualMainExecutorTest, ToleranceIsAcceptedButTimersFireWhenDue) {
    // A tolerance of 5 does not delay a timer under advance(): it still fires at its due time.
    executor.postAfter(1, stamp("a"), 5);
    executor.postAfter(2, stamp("b"));
    executor.advance(3);
    EXPECT_THAT(log, ElementsAre("a@1001.000000", "b@1002.000000"));
}

TEST_F(ManualMainExecutorTest, DrainRunsDueTimersWithoutMovingTheClock) {
    executor.postAfter(0, record("now"));
    executor.postAfter(-1, record("overdue"));
    executor.postAfter(0.125, record("later"));
    executor.post(record("posted"));
    // runPending runs only posted work. Timers due now, including one given a negative delay, wait
    // for drain, which runs them without moving the clock.
    executor.runPending();
    EXPECT_THAT(log, ElementsAre("posted"));
    executor.drain();
    EXPECT_THAT(log, ElementsAre("posted", "now", "overdue"));
    EXPECT_EQ(clock.monotonic(), 1000.0);
    ASSERT_TRUE(executor.nextTimerDelay());
    // The delay is measured from the current reading, so the timer due at 1000.125 reports 0.125.
    EXPECT_EQ(*executor.nextTimerDelay(), 0.125);
}

TEST_F(ManualMainExecutorTest, TimersFallenDueByMovingTheClockDirectlyRunAtTheCurrentTime) {
    executor.postAfter(1, stamp("a"));
    clock.advance(5);
    // The clock was moved past the due time without the executor, so drain runs the timer at the
    // current reading, 1005, not at 1001.
    executor.drain();
    EXPECT_THAT(log, ElementsAre("a@1005.000000"));
}

TEST_F(ManualMainExecutorTest, AdvanceToNextTimerStepsFromTimerToTimer) {
    executor.postAfter(2, stamp("b"));
    executor.postAfter(1, stamp("a"));
    EXPECT_TRUE(executor.advanceToNextTimer());
    EXPECT_THAT(log, ElementsAre("a@1001.000000"));
    EXPECT_TRUE(executor.advanceToNextTimer());
    // Each call moves the clock to the earliest due timer and runs it. The call returns false once
    // no timer is left.
    EXPECT_FALSE(executor.advanceToNextTimer());
    EXPECT_THAT(log, ElementsAre("a@1001.000000", "b@1002.000000"));
    EXPECT_EQ(clock.monotonic(), 1002.0);
}

// As the program's own executor wakes: a timer that may wait runs with a
// later one within its tolerance, both at the later one's time; one that may
// not wait, or not that long, wakes on its own.
TEST_F(ManualMainExecutorTest, AdvanceToNextWakeFiresTimersWithinTheirToleranceTogether) {
    // "sweep" may wait until 1015, so it fires together with "pass" at 1011.5. "strict" has no
    // tolerance, so it wakes alone at 1020, and "late" then wakes alone at 1021.
    executor.postAfter(10, stamp("sweep"), 5);
    executor.postAfter(11.5, stamp("pass"), 5);
    executor.postAfter(20, stamp("strict"));
    executor.postAfter(21, stamp("late"));
    EXPECT_TRUE(executor.advanceToNextWake());
    EXPECT_THAT(log, ElementsAre("sweep@1011.500000", "pass@1011.500000"));
    EXPECT_TRUE(executor.advanceToNextWake());
    EXPECT_TRUE(executor.advanceToNextWake());
    EXPECT_FALSE(executor.advanceToNextWake());
    EXPECT_THAT(log, ElementsAre("sweep@1011.500000", "pass@1011.500000", "strict@1020.000000", "late@1021.000000"));
}

TEST(ManualMainExecutor, OwnsAClockWhenGivenNone) {
    ManualMainExecutor executor;
    // The owned clock's starting reading is not set here, so it is read rather than assumed.
    const double start = executor.clock().monotonic();
    bool ran = false;
    executor.postAfter(3, [&] { ran = true; });
    executor.advance(3);
    EXPECT_TRUE(ran);
    EXPECT_EQ(executor.clock().monotonic(), start + 3);
}
