#pragma once
// When each window's minimised state last changed, kept until the sweep
// after its quiet period: for `quietPeriod` after the change the window
// reports frames that are perhaps no one's (a window manager's minimise
// animation), and the follow rules pass them over (see isMinimizeQuiet).
// A plain value owned by the session; the caller gives the time.
#include <map>
#include <optional>

#include "Platform/Types.h"

namespace tessaly {

class MinimizeChanges {
public:
    static constexpr double quietPeriod = 0.6;

    // The window was minimised or brought back at `at`.
    void changed(WindowID window, double at) { changedAt_[window] = at; }
    // When the window's minimise last changed, while that was less than
    // `quietPeriod` before `now`.
    std::optional<double> quietSince(WindowID window, double now) const;
    bool isQuiet(WindowID window, double now) const { return quietSince(window, now).has_value(); }
    // Forgets the changes whose quiet period is over by `now`.
    void prune(double now);

    // No change is kept (the sweep has pruned every one).
    bool empty() const { return changedAt_.empty(); }

private:
    std::map<WindowID, double> changedAt_;
};

}  // namespace tessaly
