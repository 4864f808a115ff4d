/*
 * Keeps three maps of per-group waits, one entry per group in each, so a new wait of a kind is
 * assigned in place of that group's earlier entry. Each timer callback erases its own entry before
 * calling the environment, so `awaits` no longer counts that kind while the handler runs.
 * `releaseFrame` and `endOneAxis` drop an entry before its timer fires.
 */
#include "TessalySession/MaximizeWaits.h"

#include <algorithm>

namespace tessaly {

void MaximizeWaits::holdFrame(const Uuid& group, WindowID from, const Rect& frame, double patience) {
    // `until` keeps the absolute due time so `releaseFrame` can answer what was left. The callback
    // looks the group up again and does nothing once `releaseFrame` has dropped it.
    frames_[group] = Held{{from, frame}, env_.now() + patience, env_.executor->schedule(patience, [this, group] {
                              const auto found = frames_.find(group);
                              if (found == frames_.end()) return;
                              // Copied out before the erase, which destroys the entry `found`
                              // points into.
                              const HeldFrame held = found->second.held;
                              frames_.erase(found);
                              env_.frameDue(group, held);
                          })};
}

double MaximizeWaits::releaseFrame(const Uuid& group) {
    const auto found = frames_.find(group);
    if (found == frames_.end()) return 0;
    const double left = found->second.until - env_.now();
    frames_.erase(found);
    // Held at 10.0 with patience 0.3 and released at 10.1, this answers 0.2; released after the
    // due time, it answers 0, never a negative wait.
    return std::max(0.0, left);
}

void MaximizeWaits::holdOneAxis(const Uuid& group, WindowID from) {
    oneAxis_[group] = env_.executor->schedule(stepsWait, [this, group, from] {
        oneAxis_.erase(group);
        env_.oneAxisDue(group, from);
    });
}

void MaximizeWaits::zoomAfterLastStep(const Uuid& group, WindowID from, int reads) {
    zooms_[group] = env_.executor->schedule(stepsWait, [this, group, from, reads] {
        zooms_.erase(group);
        env_.zoomDue(group, from, reads);
    });
}

}  // namespace tessaly
