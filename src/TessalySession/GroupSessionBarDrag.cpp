// Dragging a whole group by its tab bar: the active window follows the
// pointer, confined to the display the drag began on, with the other
// members parked behind it; the grouping modifier held over another group
// offers a merge, a push past the display's edge offers the neighbouring
// display. The release merges, commits the new frame (here or on the
// neighbouring display) or, when the group is gone, only puts parked
// windows back. Where the group goes and what a release does are
// BarDrags' to say; this carries it out.
//
// A drag ends through one path, whatever ends it: the release, the bar
// hidden, closed or losing its grab (the bar reports those as a release),
// the group dissolving, and shut-down.
#include <algorithm>

#include "Platform/Log.h"
#include "TessalyCore/L10n.h"
#include "TessalySession/GroupSession.h"

namespace tessaly {

void GroupSession::tabBarDidDragBy(const Uuid& groupID, Point delta, EventFlags modifiers) {
    whenEngineIdle([this, groupID, delta, modifiers] { dragGroupBy(groupID, delta, modifiers); });
}

void GroupSession::tabBarDidEndDrag(const Uuid& groupID) {
    whenEngineIdle([this, groupID] { endBarDrag(groupID); });
}

void GroupSession::settleBarDrags() {
    for (const Uuid& id : barDrags_.groups()) {
        // Nobody dropped anything: the group stays where it is shown,
        // merging into nothing and moving to no other display.
        if (barDrags_.withdrawOffers(id)) tabBarDidEndDrag(id);
    }
}

bool GroupSession::isGroupingModifierHeld(EventFlags modifiers) const {
    return satisfied(dragSettings_.modifierGate, modifiers);
}

std::string GroupSession::displayName(const ScreenBox& screen, const std::vector<ScreenBox>& in) const {
    const auto found = std::find(in.begin(), in.end(), screen);
    if (found == in.end() || !services_.platform.displays) return "";
    const auto position = static_cast<std::size_t>(found - in.begin());
    const std::vector<DisplayInfo> displays = services_.platform.displays->screens();
    return position < displays.size() ? displays[position].name : "";
}

std::optional<Uuid> GroupSession::mergeTarget(const Uuid& draggedGroupID, const Rect& frame) const {
    std::vector<MergeCandidate> candidates;
    candidates.reserve(engine_->groupCount());
    for (const TabGroup& group : engine_->groups()) {
        if (group.id == draggedGroupID) continue;
        const bool onDesktop = std::any_of(group.members.begin(), group.members.end(),
                                           [&group](const GroupMember& m) { return group.isUsable(m.windowID); });
        candidates.push_back({group.id, group.frame, group.isLocked, onDesktop});
    }
    return BarDrags::mergeTargetPick(frame, candidates);
}

// ---- One step ----

void GroupSession::dragGroupBy(const Uuid& groupID, Point delta, EventFlags modifiers) {
    const auto group = engine_->group(groupID);
    if (!group) return;
    wakeFailsafe("bar-drag");
    const std::vector<ScreenBox> all = screens();

    std::optional<BarDragSession> drag = barDrags_.of(groupID);
    if (!drag) {
        drag = BarDrags::begin(group->frame, all);
        if (!drag) return;  // the group is on no display
        drag->parked = parkInactiveMembers(*group, group->frame);
        drag->driveWindow = visibleDriveWindow(*group);
    }
    const std::optional<BarDrags::Step> step = barDrags_.step(std::move(*drag), delta, all, overlay_->barRoom());
    if (!step) return;  // no display is left
    const BarDragSession& moved = step->drag;
    const Rect shown = moved.pending;

    Rect barFrame = shown;
    if (moved.driveWindow) {
        windowSystem_->setFrame(shown, moved.driveWindow);
        if (moved.driveWindow->windowID) {
            if (const auto read = discovery_.frame(*moved.driveWindow->windowID)) barFrame = *read;
        }
    } else {
        windowSystem_->setFrame(shown, group->activeWindowID);
    }
    // Behind it, out of sight.
    moveParked(moved.parked, shown);
    // Stored before the bar moves: a bar that cannot follow is hidden, and
    // hiding it ends the drag right away.
    barDrags_.keep(groupID, moved);
    overlay_->movePanel(groupID, barFrame);
    if (!barDrags_.contains(groupID)) return;

    const std::optional<Uuid> into = isGroupingModifierHeld(modifiers) ? mergeTarget(groupID, shown) : std::nullopt;
    const std::optional<WindowPlacement::Crossing> crossing = barDrags_.offer(groupID, into, step->crossing);
    if (const auto target = into ? engine_->group(*into) : std::nullopt) {
        const Rect targetStrip = overlay_->stripFrame(target->frame);
        barMergePreview_->show(target->frame.unionWith(targetStrip), target->isLocked);
    } else {
        barMergePreview_->hide();
    }
    if (crossing) {
        barCrossPrompt_->show(L10n::releaseToMove(displayName(crossing->target, all)), barFrame);
    } else {
        barCrossPrompt_->hide();
    }
}

// ---- The release ----

void GroupSession::endBarDrag(const Uuid& groupID) {
    barMergePreview_->hide();
    barCrossPrompt_->hide();
    // Gone before anything else: the dissolve report of a merge finds no
    // drag left to end.
    const std::optional<BarDragSession> drag = barDrags_.take(groupID);
    if (!drag) return;

    const auto group = engine_->group(groupID);
    std::set<WindowID> surviving;
    if (group) {
        for (const GroupMember& member : group->members) surviving.insert(member.windowID);
    }
    const std::vector<ParkedMember> stranded = BarDrags::stranded(drag->parked, surviving);
    moveParked(stranded, drag->originalFrame);
    if (!stranded.empty()) {
        Log::notice(LogCategory::drag, "bar drag: restored " + std::to_string(stranded.size()) +
                                           " stranded parked member(s), group " + groupID.uuidString() +
                                           (group ? " survived" : " dissolved"));
    }

    const BarDropOutcome outcome =
        BarDrags::dropOutcome(group.has_value(), drag->mergeTarget, group && group->isLocked, [this](const Uuid& id) {
            const auto target = engine_->group(id);
            return target && !target->isLocked;
        });
    switch (outcome.kind) {
        case BarDropOutcome::Kind::merge:
            if (drag->driveWindow) {
                if (const auto target = engine_->group(*outcome.into)) {
                    windowSystem_->setFrame(target->frame, drag->driveWindow);
                }
            }
            engine_->mergeGroups(groupID, *outcome.into);
            return;
        case BarDropOutcome::Kind::commitFrame: commitBarDrag(*group, *drag); return;
        case BarDropOutcome::Kind::abandon: return;
    }
}

void GroupSession::commitBarDrag(const TabGroup& group, const BarDragSession& drag) {
    const WindowID activeID = group.activeWindowID;
    const BarDrags::Drop drop =
        barDrags_.drop(drag, activeID, screens(), overlay_->barRoom(), overlay_->smallestGroupFrame());
    if (drop.crossed) zoomRecords_.forgetZoom(group.id);
    if (drag.driveWindow) windowSystem_->setFrame(drop.frame, drag.driveWindow);
    else if (drop.sendActive) windowSystem_->setFrame(drop.frame, activeID);
    engine_->commitGroupFrame(drop.frame, activeID, drop.force);
    if (drop.crossed) {
        scheduleFrameLandedVerification(group.id, activeID, drop.frame, "bar cross verify");
    } else {
        // A window manager that keeps windows on screen (icewm) stopped the
        // window short of the frame shown, and said so while the drag went
        // on: where it is, the group and its bar go.
        scheduleFrameLandedVerification(group.id, activeID, drop.frame, "bar drop verify", FrameMiss::adopt);
    }
}

}  // namespace tessaly
