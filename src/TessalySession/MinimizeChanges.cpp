/*
 * Stores each window's last minimise change and answers it only while `isMinimizeQuiet` holds it
 * inside `quietPeriod` (0.6). `prune` erases exactly those entries that test no longer passes.
 */
#include "TessalySession/MinimizeChanges.h"

#include "TessalySession/FollowGate.h"

namespace tessaly {

std::optional<double> MinimizeChanges::quietSince(WindowID window, double now) const {
    const auto found = changedAt_.find(window);
    if (found == changedAt_.end() || !isMinimizeQuiet(found->second, now, quietPeriod)) return std::nullopt;
    return found->second;
}

void MinimizeChanges::prune(double now) {
    std::erase_if(changedAt_, [now](const auto& entry) { return !isMinimizeQuiet(entry.second, now, quietPeriod); });
}

}  // namespace tessaly
