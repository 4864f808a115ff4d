#include "TessalySession/MemberRolls.h"

namespace tessaly {

MemberRolls::Heard MemberRolls::heard(WindowID member, bool rolled, double now) {
    Heard heard;
    heard.changed = rolled ? rolledUp_.insert(member).second : rolledUp_.erase(member) > 0;
    const auto request = requests_.find(member);
    if (request == requests_.end()) return heard;
    if (!isOwnRollRecent(member, now)) {
        requests_.erase(request);
    } else if (heard.changed) {
        if (--request->second.onTheirWay <= 0) requests_.erase(request);
        heard.ours = true;
    }
    return heard;
}

std::vector<WindowID> MemberRolls::rollAlong(const std::vector<WindowID>& others, bool rolled, double now) {
    std::vector<WindowID> along;
    for (const WindowID other : others) {
        const auto found = requests_.find(other);
        const bool goingTo = found != requests_.end() ? found->second.rolled : rolledUp_.contains(other);
        if (goingTo == rolled) continue;
        Request& request = requests_[other];
        if (!isOwnRollRecent(other, now)) request.onTheirWay = 0;  // those are no longer awaited
        request.rolled = rolled;
        request.asked = 0;
        ++request.onTheirWay;
        along.push_back(other);
    }
    return along;
}

void MemberRolls::asked(WindowID member, double now) {
    ++requests_[member].asked;
    ownRollAt_[member] = now;
}

MemberRolls::Check MemberRolls::check(WindowID member, bool rolled) {
    // Heard of (the request is gone, or it landed with another still on
    // its way), or rolled the other way since.
    const auto request = requests_.find(member);
    if (request == requests_.end() || request->second.rolled != rolled || isRolledUp(member) == rolled) {
        return Check::done;
    }
    if (request->second.asked >= askings) {
        requests_.erase(request);
        return Check::givenUp;
    }
    // The window manager may hold the member for rolled that way already,
    // whatever it shows, and take the roll for one it has made (fluxbox,
    // now and then, for a roll asked right after the user's). Rolled the
    // other way first, it is in step again. Both changes, where they show,
    // are ours.
    request->second.onTheirWay += 2;
    return Check::again;
}

bool MemberRolls::isOwnRollRecent(WindowID member, double now) const {
    const auto at = ownRollAt_.find(member);
    return at != ownRollAt_.end() && now - at->second < quietPeriod;
}

void MemberRolls::forget(WindowID member) {
    rolledUp_.erase(member);
    requests_.erase(member);
    ownRollAt_.erase(member);
}

}  // namespace tessaly
