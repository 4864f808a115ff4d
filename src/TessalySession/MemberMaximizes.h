#pragma once
// What the session knows of its members' maximised states beside their
// groups': how each member was last reported, when a maximise or a restore
// was last sent to it (for its group's, or to send it back into it), and
// the changes someone else made to an inactive member (a pager, the
// application itself), which wait for the member to be still and are then
// passed on to the group's active member. A plain value owned by the
// session; the caller gives the time.
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/MaximizedAxes.h"
#include "Platform/Types.h"

namespace tessaly {

class MemberMaximizes {
public:
    // How long what we sent to a member, or passed on to its active member,
    // is taken for ours: window managers carry it out late, or in steps
    // with the state last.
    static constexpr double strayWindow = 2.0;

    // A report of `member` maximised as `axes`; answers how it was reported
    // before (nothing: never, nor as it joined).
    std::optional<MaximizedAxes> heard(WindowID member, MaximizedAxes axes);
    // `member` joins a group maximised as `axes`, unless reported already
    // (see knows): a change from it is told apart from a window that came
    // in maximised.
    void joined(WindowID member, MaximizedAxes axes);
    bool knows(WindowID member) const { return reported_.contains(member); }
    // As last reported (none: not at all).
    MaximizedAxes reported(WindowID member) const;

    // We sent `member` a maximise or a restore.
    void sent(WindowID member, double now);
    // A change of `member` from `before` to `after`, its group held
    // maximised as `expected`, that is someone else's: away from the
    // group's state (not on its way to it, nor back from a state of its
    // own), and not what we sent it a moment ago.
    bool isForeignChange(WindowID member, MaximizedAxes expected, MaximizedAxes before, MaximizedAxes after,
                         double now) const;

    // Such a change waits for the member's reports to stop.
    void await(WindowID member, MaximizedAxes before, double now);
    bool isAwaiting(WindowID member) const { return waiting_.contains(member); }
    // Whether a further report of an awaited member waits anew: for a
    // while, so that a window manager that keeps telling of the window
    // (restacking it over and over) is not waited out.
    bool waitsAnew(WindowID member, double now) const;
    // The wait is over; answers the member's state from before the change.
    std::optional<MaximizedAxes> endWait(WindowID member);

    // The member's change was passed on to its group's active member; a
    // maximise stays the member's own until it is reported restored (see
    // isOwnMaximize).
    void relayed(WindowID member, MaximizedAxes after, double now);
    // The group's maximise is this member's own, made by someone else: it
    // stays maximised, for their restore to reach the window manager.
    bool isOwnMaximize(WindowID member) const { return ownMaximizes_.contains(member); }
    // Whether the member's change is still on its way to its group (held
    // as `expected`): awaited, or passed on and neither arrived nor past
    // strayWindow (then it is let go).
    bool isOnItsWay(WindowID member, MaximizedAxes expected, double now);
    // Whether a change of any of `members` is under way.
    bool isUnderWay(const std::vector<WindowID>& members, double now) const;

    // `member`, maximised with its group, reached past the group's frame
    // (the window in front stops short of the work area's edge): restored
    // and laid on the group's frame, until a maximise or a restore is sent
    // to it again, or it comes to the front.
    void laid(WindowID member) { laid_.insert(member); }
    bool isLaid(WindowID member) const { return laid_.contains(member); }
    // Answers whether it was laid so.
    bool unlay(WindowID member) { return laid_.erase(member) > 0; }

    void forget(WindowID member);

private:
    struct Waiting {
        MaximizedAxes before;
        double since = 0;
    };
    std::unordered_map<WindowID, MaximizedAxes> reported_;
    std::unordered_map<WindowID, double> sentAt_;
    std::unordered_map<WindowID, Waiting> waiting_;
    std::unordered_map<WindowID, double> relayedAt_;
    std::unordered_set<WindowID> laid_;
    std::unordered_set<WindowID> ownMaximizes_;
};

}  // namespace tessaly
