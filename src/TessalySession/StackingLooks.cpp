/*
 * Keeps one look per group and answers whether the window on top takes over from the active
 * member.
 */
#include "TessalySession/StackingLooks.h"

#include <algorithm>

namespace tessaly {

bool StackingLooks::look(const Uuid& group, WindowID top, WindowID active, double at) {
    // The first look at a group only records what it found and answers false.
    const auto [found, first] = looks_.try_emplace(group, Look{top, active, at});
    if (first) return false;
    const Look last = found->second;
    const bool unchanged = last.top == top && last.active == active;
    // The time is renewed only when top or active changes, so patience counts from the first look
    // that found this pair.
    if (!unchanged) found->second = Look{top, active, at};
    if (top == active) return false;
    const bool cameOnTop = last.top != top;
    // With patience 0.5, top A over active B seen at 0, 0.3 and 0.6 answers false, false, true,
    // and true again at each later look while the pair stays the same.
    const bool stayedUnder = unchanged && at - last.since >= patience_;
    return cameOnTop || stayedUnder;
}

bool StackingLooks::awaits(const TabGroup& group) const {
    const auto found = looks_.find(group.id);
    if (found == looks_.end()) return false;
    const WindowID top = found->second.top;
    // Usability of the window on top is as the group's isUsable judges it.
    return top != group.activeWindowID && group.isUsable(top);
}

void StackingLooks::keepOnly(const std::vector<TabGroup>& groups) {
    // Drops every look whose group id is not among `groups`.
    std::erase_if(looks_, [&](const auto& entry) {
        return std::none_of(groups.begin(), groups.end(), [&](const TabGroup& g) { return g.id == entry.first; });
    });
}

}  // namespace tessaly
