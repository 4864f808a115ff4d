#pragma once
// The groups being dragged by their tab bars, and the rules of such a drag.
// A step shows the group confined to the display the drag began on (or, that
// one gone, the one it is shown on), the frame under the pointer pushed at
// most edgePushCap past it; a push further than crossArmPush towards a
// neighbouring display offers that display, unless a merge is on offer. A
// release merges into the group on offer, else commits the frame shown, or
// on the display offered, or, where the display went away, on one that is
// left; the parked members that left the group go back where it began.
//
// A plain value owned by the session: the session parks the members, moves
// the windows and the bar, shows the offers and commits what a release
// decides. While a group has a drag here it counts as being in a gesture.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Types.h"
#include "Platform/Uuid.h"
#include "TessalyCore/ScreenBox.h"
#include "TessalyCore/WindowPlacement.h"
#include "TessalySession/BarDragSession.h"
#include "TessalySession/BarDropOutcome.h"
#include "TessalySession/MergeCandidate.h"
#include "TessalySession/ParkedMember.h"

namespace tessaly {

class BarDrags {
public:
    // Distances in points.
    static constexpr double edgePushCap = 24.0;
    static constexpr double crossArmPush = 16.0;
    static constexpr double mergeOverlapMinSpan = 40.0;

    // `edgeKeep`: how much of a frame stays on its display at an outer edge.
    explicit BarDrags(double edgeKeep) : edgeKeep_(edgeKeep) {}

    // ---- The drags in flight ----

    bool empty() const { return drags_.empty(); }
    bool contains(const Uuid& group) const { return drags_.contains(group); }
    // The group's drag, which must be there (throws std::out_of_range).
    const BarDragSession& at(const Uuid& group) const { return drags_.at(group); }
    std::optional<BarDragSession> of(const Uuid& group) const;
    // The dragged groups, in id order.
    std::vector<Uuid> groups() const;
    // Keeps `drag` as the group's drag of the moment.
    void keep(const Uuid& group, BarDragSession drag) { drags_[group] = std::move(drag); }
    // What a release of the group's drag is offered: a merge into `into`,
    // else a move to the display `crossing` arms. Answers the move offered;
    // none also when the group has no drag.
    std::optional<WindowPlacement::Crossing> offer(const Uuid& group, const std::optional<Uuid>& into,
                                                   const std::optional<WindowPlacement::Crossing>& crossing);
    // Nothing is offered any more: a release leaves the group where it is
    // shown. False when the group has no drag.
    bool withdrawOffers(const Uuid& group);
    // Ends the group's drag and answers it.
    std::optional<BarDragSession> take(const Uuid& group);

    // ---- A step ----

    // A drag of a group at `frame`, on the display holding most of it; none
    // where it is on no display. The caller parks the members and names the
    // window it moves.
    static std::optional<BarDragSession> begin(const Rect& frame, const std::vector<ScreenBox>& screens);
    struct Step {
        BarDragSession drag;  // moved; the offers of the step before stand until offer()
        std::optional<WindowPlacement::Crossing> crossing;  // the display the push arms
    };
    // `drag` moved by `delta` on `screens`, with `strip` of room for the bar;
    // none when no display is left.
    std::optional<Step> step(BarDragSession drag, Point delta, const std::vector<ScreenBox>& screens,
                             double strip) const;
    // Of the unlocked candidates with a member on the desktop, the one the
    // dragged frame overlaps most, by at least mergeOverlapMinSpan on each
    // axis and at least a quarter of the smaller frame's area; on equal
    // overlaps the earlier one.
    static std::optional<Uuid> mergeTargetPick(const Rect& draggedFrame, const std::vector<MergeCandidate>& among);

    // ---- The release ----

    // Abandon when the dragged group is gone; merge into the hovered target
    // when the dragged group is unlocked and the target mergeable (asked only
    // then); else commit the frame.
    static BarDropOutcome dropOutcome(bool groupExists, const std::optional<Uuid>& hoveredTarget, bool sourceLocked,
                                      const std::function<bool(const Uuid&)>& targetIsMergeable);
    // The parked members that left the dragged group, in their order.
    static std::vector<ParkedMember> stranded(const std::vector<ParkedMember>& parked,
                                              const std::set<WindowID>& survivingMembers);
    // What a release that merges nothing commits.
    struct Drop {
        Rect frame;
        bool crossed = false;     // moved to the display offered: its zoom is left
        bool sendActive = false;  // the active member is sent the frame (a window moved instead always is)
        bool force = false;       // committed also where unchanged, so that parked members come back
    };
    // The release of `drag` with `activeID` the group's active member now,
    // on `screens`; a frame where no display is left is confined to one no
    // smaller than `smallest`.
    Drop drop(const BarDragSession& drag, WindowID activeID, const std::vector<ScreenBox>& screens, double strip,
              Size smallest) const;

private:
    double edgeKeep_;
    std::map<Uuid, BarDragSession> drags_;
};

}  // namespace tessaly
