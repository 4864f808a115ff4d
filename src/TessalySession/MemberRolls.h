#pragma once
// What the session knows of its members' rolls (rolled up to the title bar,
// or down again), and of the rolls it asked of members for their groups: a
// report of a member's roll is either one of ours landing, or the user's,
// which the whole group follows. A plain value owned by the session; the
// caller gives the time.
//
// Each roll we ask shows as one change of the member's roll, an earlier one
// landing after a later one was asked too (the group rolled back at once:
// fluxbox rolls a window down and up again on a double click right after
// another). A report that changes nothing lands none: a frame report may
// tell of the member as it was before. Rolls not seen to land within the
// quiet period were left undone by the window manager (or told as one
// change), and are no longer awaited.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Types.h"

namespace tessaly {

class MemberRolls {
public:
    // How long after we roll a member its reports, and the focus or the
    // front some window managers hand it for the roll (metacity, marco,
    // icewm), are taken for our roll's.
    static constexpr double quietPeriod = 1.0;
    // A roll asked is asked again while not heard of, this many times in all.
    static constexpr int askings = 3;

    struct Heard {
        bool changed = false;  // the member's roll changed with this report
        bool ours = false;     // one of our rolls landing
    };
    // A report of `member` rolled up (or not).
    Heard heard(WindowID member, bool rolled, double now);
    // The user rolled a member of a group: which of `others` (the group's
    // other members) are to be rolled along, those neither rolled so nor on
    // their way there. Each is awaited from now on.
    std::vector<WindowID> rollAlong(const std::vector<WindowID>& others, bool rolled, double now);
    // We asked the window manager to roll `member` (again).
    void asked(WindowID member, double now);

    enum class Check {
        done,     // heard of, or rolled the other way since
        again,    // not done: asked again, by way of the other roll (both awaited)
        givenUp,  // not done after every asking; no longer awaited
    };
    // A while after asking `member` to roll as `rolled`.
    Check check(WindowID member, bool rolled);

    bool isRolledUp(WindowID member) const { return rolledUp_.contains(member); }
    // Rolled by us a moment ago (see quietPeriod).
    bool isOwnRollRecent(WindowID member, double now) const;
    void forget(WindowID member);

private:
    struct Request {
        bool rolled = false;
        int onTheirWay = 0;  // changes still to show
        int asked = 0;       // times asked
    };
    std::unordered_set<WindowID> rolledUp_;  // as reported
    std::unordered_map<WindowID, Request> requests_;
    std::unordered_map<WindowID, double> ownRollAt_;  // when we last rolled each member
};

}  // namespace tessaly
