// What the frame owner moves a group's members by, the moment the platform
// reads a new frame of the active member (see FrameOwner).
#include "TessalySession/GroupSession.h"

namespace tessaly {

FollowGroupState GroupSession::followGroup(const TabGroup& group) const {
    FollowGroupState state;
    state.frame = group.frame;
    state.open = !isGestureActive(group.id) && !pointerSettle_->holds(group.id);
    state.dragged = liveFollow_->isDragged(group.id);
    state.barDragged = barDrags_.contains(group.id);
    state.held = pointerSettle_->holds(group.id);
    state.zoom = zoomRecords_.of(group.id);
    state.noRoomMaximizeTakenAt = noRoomMaximizes_.settlingSince(group.id);
    return state;
}

FollowRules GroupSession::followRules(bool withScreens) const {
    FollowRules rules;
    rules.settle = displaySettle_->state();
    if (withScreens) rules.screens = screens();
    rules.barRoom = overlay_->barRoom();
    rules.edgeKeep = edgeKeepOnScreen;
    rules.smallestFrame = overlay_->smallestGroupFrame();
    rules.tolerance = resyncVerifyTolerance;
    rules.zoomMinInterval = zoomMinInterval;
    rules.minimizeQuietPeriod = minimizeQuietPeriod;
    rules.maximizeStrayWindow = maximizeStrayWindow;
    rules.noRoomZoomSettle = noRoomZoomSettle;
    return rules;
}

FrameOwner::Group GroupSession::ownerGroup(const TabGroup& group) const {
    FrameOwner::Group entry{group.activeWindowID, followGroup(group), {}};
    const std::vector<WindowID> followers = engine_->followers(group, group.activeWindowID);
    auto next = followers.begin();  // in tab order, as the members
    for (const GroupMember& member : group.members) {
        if (next == followers.end() || member.windowID != *next) continue;
        entry.movers.push_back({*next++, member.pid});
    }
    return entry;
}

void GroupSession::tellOwner() {
    if (!ownerLink_ || isShutDown_) return;
    FrameOwnerLink::View now;
    for (const TabGroup& group : engine_->groups()) {
        if (!group.contains(group.activeWindowID) || !group.isUsable(group.activeWindowID)) continue;
        now.groups.emplace(group.id, ownerGroup(group));
    }
    now.rules = followRules(true);
    ownerLink_->tell(std::move(now));
}

void GroupSession::writeThroughOwner(WindowID window, ProcessID pid, const Rect& frame, bool maximizes,
                                     std::function<void()> made) {
    // What the owner follows by goes before the write: a frame the write
    // brings is judged by the state that made it.
    tellOwner();
    ownerLink_->write(window, pid, frame, maximizes, std::move(made));
}

// Landing and passing through are judged as every other frame check here.
static_assert(FrameOwner::tolerance == GroupSession::resyncVerifyTolerance);
static_assert(AXWindowSystem::frameTolerance == GroupSession::resyncVerifyTolerance);

FrameOwner::Standing GroupSession::readStanding(WindowID windowID, const Rect& frame) const {
    return ownerLink_ ? ownerLink_->standing(windowID, frame) : FrameOwner::Standing{};
}

void GroupSession::lookAgainAfterOwnWrite(WindowID windowID, const Rect& frame) {
    // A window manager that puts the window back after the write (its own
    // restore overriding ours) reports the frame it had before it: nothing
    // changed since the last report, so none comes, and this one, taken for
    // a frame from before the write, would stand. Asked again in the
    // owner's turn, behind every read, it is answered by them.
    if (!ownerLink_ || !ownerLink_->takeLookAgain(windowID)) return;
    auto again = guarded([this, windowID, frame] {
        if (engine_->group(windowID) && !readStanding(windowID, frame).beforeWrites) {
            windowSystem_->reportFrameAgain(windowID);
        }
    });
    ownerLink_->owner().afterReads(
        [main = services_.platform.mainExecutor, again = std::move(again)] { main->post(again); });
}

}  // namespace tessaly
