/*
 * Runs the four kinds of waits on the executor, one subscription per window and kind, and clears
 * each entry before calling the owner back.
 */
#include "TessalySession/QuietWaits.h"

namespace tessaly {

void QuietWaits::waitStill(WindowID member) {
    // Assigning over the member's entry replaces its earlier subscription, so the wait starts
    // afresh from this report.
    still_[member] = env_.executor->schedule(stillness, [this, member] {
        still_.erase(member);
        env_.still(member);
    });
}

void QuietWaits::waitQuiet(const Uuid& groupID, WindowID member) { waitQuietIn(quiet_, groupID, member, env_.quiet); }

void QuietWaits::waitMaximize(const Uuid& groupID, WindowID member) {
    waitQuietIn(maximizes_, groupID, member, env_.maximizeQuiet);
}

void QuietWaits::waitQuietIn(Waits& waits, const Uuid& groupID, WindowID member,
                             const std::function<void(const Uuid&, WindowID)>& then) {
    // Captures `waits` and `then` by reference: both are members of this object and outlive the
    // subscriptions it holds.
    waits[member] = env_.executor->schedule(quietPeriod, [&waits, &then, groupID, member] {
        waits.erase(member);
        then(groupID, member);
    });
}

// The maximise wait is left running; only endMaximize ends it.
void QuietWaits::forget(WindowID member) {
    still_.erase(member);
    quiet_.erase(member);
}

void QuietWaits::lookAgainAfter(WindowID window, double delay) {
    // A look already due keeps its time, so reports within the delay add no look.
    if (looks_.contains(window)) return;
    looks_[window] = env_.executor->schedule(delay, [this, window] {
        looks_.erase(window);
        env_.lookAgain(window);
    });
}

}  // namespace tessaly
