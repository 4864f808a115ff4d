#include "TessalySession/QuietWaits.h"

namespace tessaly {

void QuietWaits::waitStill(WindowID member) {
    still_[member] = env_.executor->schedule(stillness, [this, member] {
        still_.erase(member);
        env_.still(member);
    });
}

void QuietWaits::waitQuiet(const Uuid& groupID, WindowID member) {
    quiet_[member] = env_.executor->schedule(quietPeriod, [this, groupID, member] {
        quiet_.erase(member);
        env_.quiet(groupID, member);
    });
}

void QuietWaits::forget(WindowID member) {
    still_.erase(member);
    quiet_.erase(member);
}

void QuietWaits::lookAgainAfter(WindowID window, double delay) {
    if (looks_.contains(window)) return;
    looks_[window] = env_.executor->schedule(delay, [this, window] {
        looks_.erase(window);
        env_.lookAgain(window);
    });
}

}  // namespace tessaly
