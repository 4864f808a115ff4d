/*
 * Six maps keyed by window ID, touched only through these methods and all cleared by `forget`. A
 * restore report ends a member's own maximise, and sending a member anything ends its laid state.
 * Every test of time compares `now` with a stored time against `strayWindow` (2 seconds) with a
 * strict less-than, so a gap of exactly 2.0 is already past.
 */
#include "TessalySession/MemberMaximizes.h"

#include <algorithm>

namespace tessaly {

std::optional<MaximizedAxes> MemberMaximizes::heard(WindowID member, MaximizedAxes axes) {
    std::optional<MaximizedAxes> before;
    // Read before the assignment below overwrites it, so the answer is the previous report.
    if (const auto found = reported_.find(member); found != reported_.end()) before = found->second;
    reported_[member] = axes;
    // Any report with no axis maximised, from whatever source, ends the member's own maximise.
    if (!axes.any()) ownMaximizes_.erase(member);
    return before;
}

// `try_emplace` leaves a report heard before the join in place.
void MemberMaximizes::joined(WindowID member, MaximizedAxes axes) { reported_.try_emplace(member, axes); }

MaximizedAxes MemberMaximizes::reported(WindowID member) const {
    const auto found = reported_.find(member);
    return found == reported_.end() ? MaximizedAxes{} : found->second;
}

void MemberMaximizes::sent(WindowID member, double now) {
    sentAt_[member] = now;
    laid_.erase(member);
}

bool MemberMaximizes::isForeignChange(WindowID member, MaximizedAxes expected, MaximizedAxes before,
                                      MaximizedAxes after, double now) const {
    // Only a change leaving the group's state counts. With `expected` both axes, a change from
    // both to none passes this test; a change from none to both does not.
    if (!(before == expected) || after == expected) return false;
    // Laid on the group's frame, its restore is ours, however late the
    // window manager carries it out (KWin, on a busy machine: seconds).
    if (!after.any() && laid_.contains(member)) return false;
    // A member never sent anything counts as changed by someone else. Sent at 5.0, a change at 6.5
    // is ours; a change at 7.0 is foreign.
    const auto sent = sentAt_.find(member);
    return sent == sentAt_.end() || now - sent->second >= strayWindow;
}

void MemberMaximizes::await(WindowID member, MaximizedAxes before, double now) {
    waiting_[member] = Waiting{before, now};
}

bool MemberMaximizes::waitsAnew(WindowID member, double now) const {
    const auto found = waiting_.find(member);
    return found != waiting_.end() && now - found->second.since < strayWindow;
}

std::optional<MaximizedAxes> MemberMaximizes::endWait(WindowID member) {
    const auto found = waiting_.find(member);
    if (found == waiting_.end()) return std::nullopt;
    const MaximizedAxes before = found->second.before;
    waiting_.erase(found);
    return before;
}

void MemberMaximizes::relayed(WindowID member, MaximizedAxes after, double now) {
    relayedAt_[member] = now;
    if (after.any()) ownMaximizes_.insert(member);
}

// Not const: it drops the relay record once the expected state is reported or the record is
// `strayWindow` old. A member relayed at 3.0 is still on its way at 4.0 unless it is already
// reported as `expected`.
bool MemberMaximizes::isOnItsWay(WindowID member, MaximizedAxes expected, double now) {
    if (waiting_.contains(member)) return true;
    const auto relayed = relayedAt_.find(member);
    if (relayed == relayedAt_.end()) return false;
    if (reported(member) == expected || now - relayed->second >= strayWindow) {
        relayedAt_.erase(relayed);
        return false;
    }
    return true;
}

// Unlike `isOnItsWay`, this prunes nothing and ignores whether the state arrived: only the age of
// the relay counts.
bool MemberMaximizes::isUnderWay(const std::vector<WindowID>& members, double now) const {
    return std::any_of(members.begin(), members.end(), [&](WindowID member) {
        if (waiting_.contains(member)) return true;
        const auto relayed = relayedAt_.find(member);
        return relayed != relayedAt_.end() && now - relayed->second < strayWindow;
    });
}

void MemberMaximizes::forget(WindowID member) {
    reported_.erase(member);
    sentAt_.erase(member);
    waiting_.erase(member);
    relayedAt_.erase(member);
    laid_.erase(member);
    ownMaximizes_.erase(member);
}

}  // namespace tessaly
