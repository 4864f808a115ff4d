// Putting groups back after sleep, wake and display changes. Once the
// displays have been quiet for the settle window (see DisplaySettle) every
// group is put back: its stored frame on an unchanged display, else reflowed
// from where its active window is now; each placement is read back half a
// second later.
#include <unordered_set>

#include "TessalyCore/WindowPlacement.h"
#include "TessalySession/FrameLog.h"
#include "TessalySession/GroupSession.h"

namespace tessaly {

void GroupSession::resyncGroupsAfterDisplayChange() {
    offSpaceReconciler_->noteDisplaySettleEnded(now());
    sweepWithin(sweepInterval);  // strays get their rehome within the grace
    traceReconcile("display settle closed \u2014 resync start (" + std::to_string(engine_->groupCount()) + " groups)");
    const std::vector<TabGroup> groups = engine_->groups();
    for (const TabGroup& group : groups) {
        if (isGestureActive(group.id)) continue;
        resyncGroup(group.id, group.activeWindowID, resyncReadRetries);
    }
}

bool GroupSession::mayResync(const Uuid& groupID, WindowID activeID) const {
    if (displaySettle_->isSettling(now()) || isGestureActive(groupID)) return false;
    const auto group = engine_->group(groupID);
    return group && group->activeWindowID == activeID;
}

void GroupSession::resyncGroup(const Uuid& groupID, WindowID activeID, int attemptsRemaining) {
    if (!mayResync(groupID, activeID)) return;
    windowSystem_->readFrame(activeID,
                             guarded([this, groupID, activeID, attemptsRemaining](std::optional<Rect> read) {
                                 resyncGroupWithFrame(groupID, activeID, attemptsRemaining, read);
                             }));
}

void GroupSession::resyncGroupWithFrame(const Uuid& groupID, WindowID activeID, int attemptsRemaining,
                                        const std::optional<Rect>& read) {
    if (!mayResync(groupID, activeID)) return;
    const TabGroup group = *engine_->group(groupID);
    if (!group.isUsable(activeID)) {
        overlay_->apply(GroupEvent::groupChanged(group));
        return;
    }
    if (!read) {
        if (attemptsRemaining > 0) {
            traceReconcile("resync read failed active " + std::to_string(activeID) + " \u2014 retry (" +
                  std::to_string(attemptsRemaining) + " left)");
            services_.platform.mainExecutor->postAfter(
                resyncRetryDelay, guarded([this, groupID, activeID, attemptsRemaining] {
                    resyncGroup(groupID, activeID, attemptsRemaining - 1);
                }));
            return;
        }
        traceReconcile("resync gave up active " + std::to_string(activeID) + " after retries \u2014 re-render only");
        overlay_->apply(GroupEvent::groupChanged(group));
        return;
    }

    // The window manager fits the windows it holds maximised to the new
    // work area itself: the group follows it there.
    if (const MaximizedAxes maximized = reportedMaximized(activeID);
        maximized.any() && followWindowManagerMaximize(*read, maximized, activeID, group)) {
        overlay_->apply(GroupEvent::groupChanged(*engine_->group(groupID)));
        return;
    }
    const HostBounds::Branch branch = displaySettle_->hosts().branch(groupID, screens());
    const Rect target = resyncTarget(group, *read, branch);
    if (branch == HostBounds::Branch::reassert || !(target == *read)) windowSystem_->setFrame(target, activeID);
    engine_->commitGroupFrame(target, activeID, true);
    traceReconcile(std::string("resync ") + (branch == HostBounds::Branch::reassert ? "reassert" : "reflow") +
                   " active " + std::to_string(activeID) + " read=" + frameLog(*read) + " \u2192 " + frameLog(target));
    scheduleResyncVerification(groupID, activeID, target, branch);
}

Rect GroupSession::resyncTarget(const TabGroup& group, const Rect& read, HostBounds::Branch branch) const {
    const Rect from = branch == HostBounds::Branch::reassert ? group.frame : read;
    const std::vector<ScreenBox> all = screens();
    if (all.empty()) return from;
    if (const auto host = WindowPlacement::dropHost(from, std::nullopt, all)) {
        return WindowPlacement::confine(from, *host, all, overlay_->barRoom(), edgeKeepOnScreen, true);
    }
    // The window meets no display: its display is gone and nobody moved it
    // (an X window manager may leave windows where a removed monitor was).
    // It comes onto the main display, at the same relative place when the
    // display it was on is known.
    const ScreenBox& main = all.front();
    const Rect moved = displaySettle_->hosts().ontoMain(group.id, from, main);
    return WindowPlacement::confine(moved, main, all, overlay_->barRoom(), edgeKeepOnScreen, true);
}

void GroupSession::scheduleResyncVerification(const Uuid& groupID, WindowID activeID, const Rect& committed,
                                              HostBounds::Branch branch) {
    services_.platform.mainExecutor->postAfter(
        frameVerifyDelay, guarded([this, groupID, activeID, committed, branch] {
            if (!mayResync(groupID, activeID)) return;
            const TabGroup group = *engine_->group(groupID);
            if (!(group.frame == committed)) return;
            for (const GroupMember& member : group.members) {
                const WindowID id = member.windowID;
                if (branch == HostBounds::Branch::reflow && id == activeID) continue;
                if (!group.isUsable(id)) continue;
                if (engine_->isFanOutExempt && engine_->isFanOutExempt(id)) continue;
                verifyFrameLanded(groupID, id, committed, "resync verify", FrameMiss::resend,
                                  reportedMaximized(id).any());
            }
        }));
}

void GroupSession::updateSpacePresenceWhileSettling() {
    const std::vector<DiscoveredWindow> windows = discovery_.allWindows(false);
    // An empty list says nothing about the windows (see the sweep).
    if (windows.empty()) return;
    std::unordered_set<WindowID> onScreen;
    for (const DiscoveredWindow& window : windows) {
        if (window.isOnScreen) onScreen.insert(window.windowID);
    }
    // Frames wait for the displays; which member is on top does not.
    followStacking(windows, now());
    updateSpacePresence(onScreen, false);
}

}  // namespace tessaly
