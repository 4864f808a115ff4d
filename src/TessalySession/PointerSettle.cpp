#include "TessalySession/PointerSettle.h"

#include <utility>

namespace tessaly {

void PointerSettle::deferAdopt(const Uuid& groupID, WindowID moved) {
    waiting_.groups.insert(groupID);
    waiting_.moved.insert(moved);
    watch();
}

void PointerSettle::lookAgainAtRelease(WindowID member) {
    waiting_.strays.insert(member);
    watch();
}

void PointerSettle::watch() {
    if (timer_) return;
    timer_ = env_.executor->scheduleRepeating(interval, [this] { lookAtButton(); });
}

void PointerSettle::lookAtButton() {
    if (env_.isButtonDown()) return;
    timer_.cancel();
    // Taken before it is handed over: what the owner defers while it
    // settles waits for the next release.
    env_.released(std::exchange(waiting_, {}));
}

}  // namespace tessaly
