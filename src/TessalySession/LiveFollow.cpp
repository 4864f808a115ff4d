#include "TessalySession/LiveFollow.h"

#include "TessalyCore/LiveFollowGate.h"

namespace tessaly {

// A second start is dropped, so the first follow's frames and reject streak are kept.
void LiveFollow::start(LiveFollowSession follow) {
    if (current_) return;
    current_ = std::move(follow);
}

std::optional<LiveFollowSession> LiveFollow::take(WindowID windowID) {
    if (!current_ || current_->windowID != windowID) return std::nullopt;
    // Clears the follow and hands back the one it held.
    return std::exchange(current_, std::nullopt);
}

bool LiveFollow::step(const Rect& frame, Point cursor, double time) {
    if (!current_) return false;
    LiveFollowSession& follow = *current_;
    // Set before the gate decides, so a rejected reading also restarts the stepInterval wait in
    // stepDue.
    follow.lastPanelUpdate = time;
    const LiveFollowGate::Decision decision = LiveFollowGate::decide(
        frame, follow.lastGoodFrame, cursor, follow.cursorAtLastGood, follow.rejectStreak, glitchJump, maxRejects);
    // The streak is fed back into the next decide, so rejects in a row add up toward maxRejects.
    follow.rejectStreak = decision.rejectStreak;
    if (!decision.accept) return false;
    follow.lastGoodFrame = frame;
    follow.cursorAtLastGood = cursor;
    return true;
}

void LiveFollow::resyncAfterDrop(const Resync& resync) {
    // After stop nothing new is scheduled, so no resync can run during shut-down.
    if (stopped_) return;
    resyncTimer_ = env_.executor->schedule(resyncDelay, [this, resync] { env_.resync(resync); });
}

void LiveFollow::stop() {
    stopped_ = true;
    resyncTimer_.cancel();
}

}  // namespace tessaly
