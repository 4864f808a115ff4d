// What the window system reports about tracked windows, and focus.
#include <algorithm>

#include "Platform/Log.h"
#include "Platform/Overloaded.h"
#include "TessalySession/FrameLog.h"
#include "TessalySession/GroupSession.h"

namespace tessaly {

void GroupSession::handleWindowEvent(const WindowSystemEvent& event) {
    using E = WindowSystemEvent;
    std::visit(Overloaded{
                   [&](const E::WindowDestroyed& e) {
                       if (ownerLink_) ownerLink_->forget(e.windowID);
                       snapBackBudget_.forget(e.windowID);
                       quietWaits_->forget(e.windowID);
                       forgetMemberMaximize(e.windowID);
                       noRoomMaximizes_.forget(e.windowID);
                       rolls_.forget(e.windowID);
                       if (engine_->group(e.windowID) && nativeTabs_->repointToSurvivingSibling(e.windowID)) return;
                       engine_->handleWindowDestroyed(e.windowID);
                   },
                   [&](const E::WindowFrameChanged& e) { handleFrameChanged(e); },
                   [&](const E::WindowMinimizedChanged& e) {
                       minimizeChanges_.changed(e.windowID, now());
                       if (e.minimized) engine_->noteMinimized(e.windowID);
                       else engine_->noteDeminiaturized(e.windowID);
                   },
                   [&](const E::TitleChanged& e) { engine_->updateTitle(e.title, e.windowID); },
                   [&](const E::FocusedWindowChanged& e) { handleFocusChanged(e); },
               },
               event.payload);
}

void GroupSession::heardFromOwner(const FrameOwnerLink::Heard& heard) {
    const auto minimizedBefore = [this](WindowID window) -> std::optional<bool> {
        const std::optional<TabGroup> group = engine_->group(window);
        if (!group) return std::nullopt;
        return group->minimized.contains(window);
    };
    for (const WindowSystemEvent& event : ownerLink_->events(heard, minimizedBefore)) handleWindowEvent(event);
}

void GroupSession::handleFrameChanged(const WindowSystemEvent::WindowFrameChanged& event) {
    const WindowID id = event.windowID;
    const std::optional<TabGroup> group = engine_->group(id);
    if (!group) return;
    // Kept also while the report itself is passed over (during a gesture,
    // while displays settle): the gesture's end or the resync follows it.
    const bool maximizeChanged = reportedMaximized(id) != event.maximized;
    const std::optional<MaximizedAxes> reportedBefore = memberMaximizes_.heard(id, event.maximized);
    noRoomMaximizes_.heard(id, event.maximized);
    const bool active = id == group->activeWindowID;
    if (active && event.maximized.any()) zoomRecords_.holdRelayedTile(group->id);
    const double at = now();
    // The rules the platform moved the members by (or did not), read the
    // same way here. Past the rules every member shares, only the active
    // member's verdict is read: the button and the screens are for it.
    const FollowRequest request{.source = id,
                                .frame = event.frame,
                                .now = at,
                                .buttonUp = !active || !isLeftButtonDown(),
                                .fullScreen = event.isFullScreen,
                                .maximized = event.maximized,
                                .minimized = group->minimized.contains(id),
                                .shaded = event.shaded,
                                .increments = sizeIncrements(id)};
    const std::optional<double> minimizeChanged = minimizeChanges_.quietSince(id, at);
    FollowGroupState state = followGroup(*group);
    const FollowRules rules = followRules(active);
    FollowVerdict verdict = followVerdict(request, state, minimizeChanged, rules);
    // A read the owner followed as it stands (the members went there
    // already) is adopted as it stands, unless the session leaves frames
    // alone now: one read is never decided two ways.
    // Asked once per report, and only where it decides (a drag reports
    // every step).
    std::optional<FrameOwner::Standing> standing;
    const auto standingOf = [&]() -> const FrameOwner::Standing& {
        if (!standing) standing = readStanding(id, event.frame);
        return *standing;
    };
    if (active && verdict != FollowVerdict::follow && !leavesFramesAlone(verdict) && standingOf().followed) {
        traceReconcile("followed by the owner: " + std::to_string(id) + " read=" + frameLog(event.frame));
        verdict = FollowVerdict::follow;
    }
    if (verdict == FollowVerdict::fullScreen) {
        if (fullscreenPolicy == FullscreenPolicy::suspend) engine_->suspendMember(id);
        else engine_->detach(id, false);
        return;
    }
    if (group->suspended.contains(id)) {
        // Back from full screen (or elsewhere); the frame itself is not
        // adopted. It shows over the member made active meanwhile: the
        // stacking is looked at soon.
        if (!offSpaceReconciler_->isOffSpaceSuspended(id)) {
            engine_->resumeMember(id);
            sweepWithin(sweepCoalesceDelay);
        }
        return;
    }
    if (followShade(*group, event)) return;
    switch (verdict) {
        case FollowVerdict::minimized:
        case FollowVerdict::gesture:
        case FollowVerdict::dragged:
        case FollowVerdict::settling: return;
        case FollowVerdict::quiet:
            // Not the user's, perhaps (a window manager's minimise animation),
            // but perhaps it is: a drag begun right after a restore. Where the
            // window stands once the quiet period is over is taken then.
            quietWaits_->lookAgainAfter(id, *minimizeChanged + minimizeQuietPeriod - at);
            return;
        default: break;
    }

    if (active) {
        // This report takes the place of one held, and waits as long.
        const double heldFor = maximizeWaits_->releaseFrame(group->id);
        // The window manager maximising or restoring the window is no drag:
        // it is followed at once, also with the button held (a double
        // click on the title bar).
        if (verdict == FollowVerdict::maximize) {
            if (followWindowManagerMaximize(event.frame, event.maximized, id, *group)) return;
            // Passed on by the maximise: judged as any other frame.
            state.zoom.reset();
            verdict = followVerdict(request, state, minimizeChanged, rules);
        }
        switch (verdict) {
            case FollowVerdict::held:
            case FollowVerdict::buttonDown:
                // The first move of a drag of the window (before it is known
                // to be one): the members go behind it; the platform moves
                // them with it from then on.
                if (verdict == FollowVerdict::buttonDown && isPressWatched()) parkInactiveMembers(*group, event.frame);
                pointerSettle_->deferAdopt(group->id, id);
                return;
            case FollowVerdict::confine:
                // A tile is no step of a maximise: the group takes it at once.
                if (isUnstatedTile(event.frame, id)) break;
                holdForMaximizeState(*group, id, event.frame, std::max(maximizeStepsWait, heldFor));
                return;
            default: break;
        }
        // Read before the session wrote the window another frame (a report
        // still on its way here when it wrote): that frame is no longer the
        // group's to take; the answer to the write follows.
        if (standingOf().beforeWrites) {
            traceReconcile("before our write: " + std::to_string(id) + " read=" + frameLog(event.frame));
            lookAgainAfterOwnWrite(id, event.frame);
            return;
        }
        // The owner may have moved the other members already.
        std::optional<FrameOwnerLink::Adoption> adoption;
        if (ownerLink_) adoption.emplace(*ownerLink_, id, event.frame);
        adoptOrRestoreZoom(event.frame, id, *group);
        return;
    }
    quietWaits_->endQuiet(id);  // this report takes the place of one waiting
    // A window manager that raises a window it maximises or restores
    // (metacity, marco) has put the member in front of the active one: that
    // one comes back to the front.
    if ((maximizeChanged || isFollowingWindowManagerMaximize(*group, at)) && isInFrontOf(id, group->activeWindowID)) {
        windowSystem_->raiseAndActivate(group->activeWindowID);
    }
    // Maximised or restored by someone else (a pager, the application): the
    // whole group is, by way of its active member.
    if (reportedBefore && watchMemberMaximize(*group, id, *reportedBefore, event.maximized)) return;
    if (isAwaitingMemberMaximize(*group, id)) return;
    followStray(*group, id, event.frame, event.maximized, StrayStage::heard);
}

bool GroupSession::isInFrontOf(WindowID window, WindowID other) const {
    for (const DiscoveredWindow& shown : discovery_.allWindows(true)) {
        if (shown.windowID == window) return true;
        if (shown.windowID == other) return false;
    }
    return false;
}

bool GroupSession::followShade(const TabGroup& group, const WindowSystemEvent::WindowFrameChanged& event) {
    const WindowID id = event.windowID;
    const MemberRolls::Heard heard = rolls_.heard(id, event.shaded, now());
    if (heard.ours) {
        // Rolled down, the window's frame may still carry the rolled-up
        // decoration a moment (marco): where it stands is looked at once
        // that has passed.
        if (!event.shaded) quietWaits_->lookAgainAfter(id, shadeSettleDelay);
        return true;
    }
    if (!heard.changed) return event.shaded;
    // The user rolled a member up or down: the group goes with it. The
    // window manager may have handed the focus to another member the moment
    // it rolled the window up (metacity), or left another one on top of it
    // (icewm): the one rolled keeps the tab, and rolled down it comes on top
    // again.
    std::vector<WindowID> others;
    for (const GroupMember& member : group.members) {
        if (member.windowID != id && group.isUsable(member.windowID)) others.push_back(member.windowID);
    }
    for (const WindowID other : rolls_.rollAlong(others, event.shaded, now())) rollForGroup(other, event.shaded);
    if (group.isUsable(id)) {
        if (!event.shaded) engine_->setActive(id);
        else if (group.activeWindowID != id) engine_->noteExternalFocus(id);
    }
    return event.shaded;
}

void GroupSession::rollForGroup(WindowID windowID, bool shaded) {
    rolls_.asked(windowID, now());
    windowSystem_->setShaded(windowID, shaded);
    services_.platform.mainExecutor->postAfter(
        shadeVerifyDelay, guarded([this, windowID, shaded] { checkRollForGroup(windowID, shaded); }));
}

void GroupSession::checkRollForGroup(WindowID windowID, bool shaded) {
    const std::optional<TabGroup> group = engine_->group(windowID);
    if (!group || !group->isUsable(windowID)) return;
    switch (rolls_.check(windowID, shaded)) {
        case MemberRolls::Check::done: return;
        case MemberRolls::Check::givenUp:
            Log::notice(LogCategory::app, "window manager left member " + std::to_string(windowID) + " rolled " +
                                              (shaded ? "down" : "up") + " for its group");
            return;
        case MemberRolls::Check::again:
            windowSystem_->setShaded(windowID, !shaded);
            rollForGroup(windowID, shaded);
            return;
    }
}

bool GroupSession::isFocusedByOwnShade(WindowID windowID) const {
    return rolls_.isOwnRollRecent(windowID, now());
}

bool GroupSession::takeBackFocusFromOwnShade(const TabGroup& group, WindowID windowID) {
    if (!isFocusedByOwnShade(windowID)) return false;
    // Rolled with the member the user rolled, and focused or raised by the
    // window manager for that (metacity, marco, icewm): the member the user
    // rolled keeps the tab, and once rolled down takes the focus and the
    // front back (activated while rolled up, it would roll down).
    Log::debug(LogCategory::focus, "a member rolled for its group takes no tab (id=" + std::to_string(windowID) + ")");
    // The focus may also come from the member with the tab, rolled up again
    // by the user and not heard of yet: raised, it would roll down.
    if (group.activeWindowID != windowID && group.isUsable(group.activeWindowID) && !isInRolledUpGroup(windowID) &&
        !isRolledUpNow(group.activeWindowID)) {
        engine_->setActive(group.activeWindowID);
    }
    return true;
}

bool GroupSession::isRolledUpNow(WindowID windowID) const {
    if (rolls_.isRolledUp(windowID)) return true;
    const AXWindowRef window = windowSystem_->window(windowID);
    return window && window->isShaded();
}

bool GroupSession::isInRolledUpGroup(WindowID windowID) const {
    const std::optional<TabGroup> group = engine_->group(windowID);
    return group && std::any_of(group->members.begin(), group->members.end(), [this](const GroupMember& member) {
               return rolls_.isRolledUp(member.windowID);
           });
}

void GroupSession::handleFocusChanged(const WindowSystemEvent::FocusedWindowChanged& event) {
    if (isInRolledUpGroup(event.windowID)) {
        // The window manager handed the focus on from the window rolled up
        // (metacity, marco): the tab stays with it.
        Log::debug(LogCategory::focus, "focus in a rolled-up group kept off its tab (id=" +
                                           std::to_string(event.windowID) + ")");
    } else if (OSFocusGate::accepts(event.pid, frontmostPID())) {
        adoptFocus(event.windowID);
    } else {
        Log::debug(LogCategory::focus, "focus event dropped: pid " + std::to_string(event.pid) +
                                           " not frontmost (id=" + std::to_string(event.windowID) + ")");
    }
    overlay_->reassertAll();
    // A window of a member's application that is in no group may have taken
    // a member's place (a tab of the application's own, a replacement
    // window): one sweep looks at once, coalesced.
    if (!focusSweepScheduled_ && !engine_->group(event.windowID) && hasMemberOf(event.pid)) scheduleFocusSweep();
}

void GroupSession::scheduleFocusSweep() {
    focusSweepScheduled_ = true;
    services_.platform.mainExecutor->post(guarded([this] {
        focusSweepScheduled_ = false;
        runSweep(false);
    }));
}

bool GroupSession::isOSFocusedWindow(WindowID windowID, ProcessID pid) {
    return osFocusGate_.isOSFocused(windowID, pid, frontmostPID(), now(), [this, pid]() -> std::optional<WindowID> {
        const AXWindowRef focused = focusedWindow(pid);
        if (!focused) return std::nullopt;
        return focused->windowID;
    });
}

void GroupSession::adoptFocusedMember(ProcessID activatedPID) {
    if (!hasMemberOf(activatedPID)) return;
    const AXWindowRef focused = focusedWindow(activatedPID);
    if (!focused || !focused->windowID) return;
    adoptFocus(*focused->windowID);
    overlay_->reassertAll();
}

}  // namespace tessaly
