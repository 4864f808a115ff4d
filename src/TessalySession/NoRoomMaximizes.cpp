/*
 * Keeps which maximises were taken, since when each group settles, and each drifting member's last
 * put-back read; the session calls in and supplies the time.
 */
#include "TessalySession/NoRoomMaximizes.h"

namespace tessaly {

std::optional<double> NoRoomMaximizes::settlingSince(const Uuid& group) const {
    const auto found = settlingSince_.find(group);
    if (found == settlingSince_.end()) return std::nullopt;
    return found->second;
}

// A group with no time recorded is not settled; with since 4.0 and window 0.5 it is settled from
// 4.5 on, inclusive.
bool NoRoomMaximizes::isSettled(const Uuid& group, double now, double window) const {
    const std::optional<double> since = settlingSince(group);
    return since && now - *since >= window;
}

// Reads A, A, B, B answer true, false, true, false: only a repeat of the stored read is refused,
// and any new read replaces it.
bool NoRoomMaximizes::putsBack(WindowID member, const Rect& read) {
    const auto [last, first] = driftReads_.try_emplace(member, read);
    if (first) return true;
    if (last->second == read) return false;
    last->second = read;
    return true;
}

// The group's settling time is keyed by group and stays until forget(group).
void NoRoomMaximizes::forget(WindowID member) {
    taken_.erase(member);
    driftReads_.erase(member);
}

}  // namespace tessaly
