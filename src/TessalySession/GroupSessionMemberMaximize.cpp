// A member's own maximised state beside its group's: a member maximised or
// restored by someone else (a pager, the application itself) takes the whole
// group along, by way of its active member; a member maximised with its
// group stands as the group does.
#include <sstream>
#include <string>

#include "Platform/FrameLanding.h"
#include "TessalySession/FrameLog.h"
#include "TessalySession/GroupSession.h"

namespace tessaly {

namespace {

std::string axesLog(MaximizedAxes axes) {
    std::ostringstream text;
    text << axes;
    return text.str();
}

}  // namespace

MaximizedAxes GroupSession::expectedAxes(const TabGroup& group) const {
    return isWindowManagerMaximized(group) ? zoomRecords_.at(group.id).windowManagerAxes : MaximizedAxes{};
}

bool GroupSession::isMaximizedWithGroup(const TabGroup& group, WindowID windowID, const Rect& frame,
                                        MaximizedAxes maximized) const {
    if (!maximized.any() || !(maximized == expectedAxes(group))) return false;
    // Along the axes it is maximised along the window manager decides (a
    // terminal in front stops short of the work area's edge by its cells);
    // on its way there (the state told before the frame), its next report
    // tells.
    return FrameLanding::isLandedBeside(frame, group.frame, maximized, resyncVerifyTolerance, sizeIncrements(windowID));
}

void GroupSession::maximizeLaidMember(const Uuid& groupID, WindowID windowID) {
    const auto group = engine_->group(groupID);
    if (!group || group->activeWindowID != windowID || !isWindowManagerMaximized(*group)) return;
    // Without room for the bar the group is zoomed below it instead.
    if (!overlay_->hasRoom(group->frame, windowID)) return;
    traceReconcile("maximised again in front: " + std::to_string(windowID));
    // The window manager would restore it where it was laid.
    zoomRecords_.markRelayedTile(group->id, reportedMaximized(windowID).any());
    memberMaximizes_.sent(windowID, now());
    windowSystem_->setMaximized(expectedAxes(*group), group->frame, windowID);
}

void GroupSession::reportMembersAgain(const TabGroup& group, WindowID from) {
    // Maximised at an earlier step, they tell of nothing new themselves.
    for (const WindowID id : engine_->followers(group, from)) windowSystem_->reportFrameAgain(id);
}

bool GroupSession::isForeignMaximizeChange(const TabGroup& group, WindowID windowID, MaximizedAxes before,
                                           MaximizedAxes after) const {
    if (windowID == group.activeWindowID || !group.isUsable(group.activeWindowID) || isGestureActive(group.id)) {
        return false;
    }
    return memberMaximizes_.isForeignChange(windowID, expectedAxes(group), before, after, now());
}

void GroupSession::noteMaximizeSent(const TabGroup& group, WindowID from) {
    const double at = now();
    for (const WindowID id : engine_->followers(group, from)) memberMaximizes_.sent(id, at);
}

bool GroupSession::watchMemberMaximize(const TabGroup& group, WindowID windowID, MaximizedAxes before,
                                       MaximizedAxes after) {
    if (memberMaximizes_.isAwaiting(windowID)) {
        if (memberMaximizes_.waitsAnew(windowID, now())) awaitStillMember(group.id, windowID);
        return true;
    }
    if (before == after || !isForeignMaximizeChange(group, windowID, before, after)) return false;
    // Window managers get there in steps (fluxbox: the height first, then
    // the width; openbox: the state, then the frame): judged once the
    // member's reports have stopped.
    quietWaits_->forget(windowID);
    traceReconcile("maximised or restored beside its group: " + std::to_string(windowID) + " " + axesLog(before) +
                   " -> " + axesLog(after));
    memberMaximizes_.await(windowID, before, now());
    awaitStillMember(group.id, windowID);
    return true;
}

void GroupSession::awaitStillMember(const Uuid& groupID, WindowID windowID) {
    if (memberMaximizes_.isAwaiting(windowID)) quietWaits_->waitMaximize(groupID, windowID);
}

void GroupSession::relayWhenStill(const Uuid& groupID, WindowID windowID) {
    if (!memberMaximizes_.isAwaiting(windowID)) return;
    windowSystem_->readFrame(windowID, guarded([this, groupID, windowID](std::optional<Rect> frame) {
        const std::optional<TabGroup> group = engine_->group(windowID);
        if (!frame || !group || group->id != groupID || !memberMaximizes_.isAwaiting(windowID)) {
            endStillMemberWait(windowID);
            return;
        }
        // Displays settling, a gesture, a minimise a moment ago: judged
        // once that is over.
        if (!strayGroup(windowID)) {
            if (group->activeWindowID == windowID || !group->isUsable(windowID)) endStillMemberWait(windowID);
            else awaitStillMember(groupID, windowID);
            return;
        }
        const MaximizedAxes before = *endStillMemberWait(windowID);
        const MaximizedAxes after = reportedMaximized(windowID);
        if (isForeignMaximizeChange(*group, windowID, before, after) && relayMaximize(*group, windowID, *frame, after)) {
            return;
        }
        // Half way, or no change of the group's after all: as any member.
        traceReconcile("not passed on: " + std::to_string(windowID) + " " + axesLog(after) + " " + frameLog(*frame));
        followStray(*group, windowID, *frame, after, StrayStage::still);
    }));
}

bool GroupSession::relayMaximize(const TabGroup& group, WindowID windowID, const Rect& frame, MaximizedAxes after) {
    const WindowID active = group.activeWindowID;
    if (after.any()) {
        const std::optional<Rect> shown = maximizedGroupFrame(frame, after, windowID);
        if (!shown) return false;
        traceReconcile("maximised beside its active member: " + std::to_string(windowID) + " frame=" + frameLog(frame));
        // Maximised one way, the active member is put on the member's place
        // the other way first (see WindowSystem::setMaximized).
        if (!(after == MaximizedAxes::both())) {
            zoomRecords_.markRelayedTile(group.id, reportedMaximized(active).any());
        }
        windowSystem_->setMaximized(after, *shown, active);
    } else {
        traceReconcile("restored beside its active member: " + std::to_string(windowID) + " frame=" + frameLog(frame));
        windowSystem_->setMaximized({}, zoomRecords_.at(group.id).restoreFrame, active);
    }
    memberMaximizes_.relayed(windowID, after, now());
    // Should the active member not follow, the member is looked at again
    // then, as any member off its group.
    services_.platform.mainExecutor->postAfter(maximizeStrayWindow, guarded([this, windowID] {
        if (engine_->group(windowID)) windowSystem_->reportFrameAgain(windowID);
    }));
    return true;
}

bool GroupSession::isAwaitingMemberMaximize(const TabGroup& group, WindowID windowID) {
    return memberMaximizes_.isOnItsWay(windowID, expectedAxes(group), now());
}

bool GroupSession::hasMemberMaximizeUnderWay(const TabGroup& group, double at) const {
    return memberMaximizes_.isUnderWay(group.windowIDs(), at);
}

void GroupSession::forgetMemberMaximize(WindowID windowID) {
    memberMaximizes_.forget(windowID);
    quietWaits_->endMaximize(windowID);
}

std::optional<MaximizedAxes> GroupSession::endStillMemberWait(WindowID windowID) {
    quietWaits_->endMaximize(windowID);
    return memberMaximizes_.endWait(windowID);
}

}  // namespace tessaly
