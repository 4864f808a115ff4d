// Frame commits: adopting a member's frame for its group, zoom and its undo,
// read-back verification, parking members aside, grouping two windows.
#include <unordered_set>

#include "OverlayUI/TabStripGeometry.h"
#include "TessalyCore/FrameTolerance.h"
#include "TessalyCore/WindowPlacement.h"
#include "Platform/FrameLanding.h"
#include "TessalySession/FrameLog.h"
#include "TessalySession/GroupSession.h"
#include "TessalySession/LandingMiss.h"
#include "TessalySession/MaximizeStep.h"

namespace tessaly {

bool GroupSession::isGestureActive(const Uuid& groupID) const {
    if (liveFollow_->isDragged(groupID)) return true;
    return barDrags_.contains(groupID);
}

Size GroupSession::sizeIncrements(WindowID windowID) const {
    return FrameLanding::increments(services_.platform.windowHints.get(), windowID);
}

Rect GroupSession::confinedToDropHost(const Rect& frame, std::optional<Point> cursor) const {
    return tessaly::confinedToDropHost(frame, cursor, screens(), overlay_->barRoom(), edgeKeepOnScreen,
                                       overlay_->smallestGroupFrame());
}

Rect GroupSession::adoptFrame(const Rect& frame, WindowID from, bool force, std::optional<Point> droppedAt) {
    // The window manager keeps a tile where it is: confined, the window
    // would stay, its bar over its title bar, and the others below it.
    const Rect target = isUnstatedTile(frame, from) ? frame : confinedToDropHost(frame, droppedAt);
    if (target == frame) {
        engine_->commitGroupFrame(frame, from, force);
        return frame;
    }
    // The window reaches under the top of its display, into the bar's room
    // or off the display: it is put where the group can have it.
    traceReconcile("adopt clamp: " + std::to_string(from) + " read=" + frameLog(frame) + " reserved=" + frameLog(target));
    windowSystem_->setFrame(target, from);
    engine_->commitGroupFrame(target, from, force);
    if (const auto group = engine_->group(from)) {
        scheduleFrameLandedVerification(group->id, from, target, "reserve verify");
    }
    return target;
}

void GroupSession::adoptOrRestoreZoom(const Rect& frame, WindowID from, const TabGroup& group) {
    const double at = now();
    const FollowGroupState state = followGroup(group);
    const FollowRequest request{.source = from,
                                .frame = frame,
                                .now = at,
                                .maximized = reportedMaximized(from),
                                .increments = sizeIncrements(from)};
    switch (adoptionVerdict(request, state, followRules(false))) {
        case FollowVerdict::reZoom:
            // The zoom button pressed again: back to the frame before the zoom.
            restoreZoom(*state.zoom, frame, from, group);
            return;
        case FollowVerdict::zoomEcho:
            traceReconcile("zoom echo dropped: " + std::to_string(from) + " " + frameLog(frame));
            return;
        case FollowVerdict::maximizeDrift:
            traceReconcile("maximise drift: " + std::to_string(from) + " read=" + frameLog(frame) +
                           " want=" + frameLog(group.frame));
            // Still settling: a window that draws its own decoration puts its
            // margins back once it has redrawn, and asks for its own size
            // again after that, each step a second or more apart on a busy
            // machine. The time for strays runs from the latest.
            noRoomMaximizes_.settling(group.id, at);
            // A window that cannot take the frame (it outgrew the one from
            // before the maximise) stays where it drifted to, and says so no
            // more: where it stands once its drifts are over is the group's.
            services_.platform.mainExecutor->postAfter(
                maximizeStrayWindow + strayStillness,
                guarded([this, groupID = group.id, from] { adoptWhereDriftEnded(groupID, from); }));
            // The others, and the bar, may have been sent after it already.
            engine_->commitGroupFrame(group.frame, from, true);
            overlay_->movePanel(group.id, group.frame);
            // At once, unless it came back from there: then once more later.
            if (noRoomMaximizes_.putsBack(from, frame)) windowSystem_->setFrame(group.frame, from);
            scheduleFrameLandedVerification(group.id, from, group.frame, "maximise drift verify");
            return;
        default: break;
    }
    noRoomMaximizes_.noDrift(from);

    const Rect committed = adoptFrame(frame, from, false, std::nullopt);
    // Only a frame that confinement pushed down can be a zoom.
    if (frame.minY() >= committed.minY()) return;
    const std::optional<ZoomRecord> made =
        ZoomRecord::make(group.frame, frame, committed, state.zoom, resyncVerifyTolerance, at);
    if (!made) return;
    zoomRecords_.record(group.id, made);
    traceReconcile("zoom record: " + std::to_string(from) + " requested=" + frameLog(frame) + " zoomed=" +
          frameLog(committed) + " back=" + frameLog(made->restoreFrame));
}

void GroupSession::adoptWhereDriftEnded(const Uuid& groupID, WindowID from) {
    // A later drift, or another maximise, looks once it is over.
    if (!noRoomMaximizes_.isSettled(groupID, now(), maximizeStrayWindow)) return;
    const auto group = engine_->group(groupID);
    if (!group || group->activeWindowID != from) return;
    verifyFrameLanded(groupID, from, group->frame, "maximise drift over", FrameMiss::adopt,
                      reportedMaximized(from).any());
}

void GroupSession::restoreZoom(const ZoomRecord& record, const Rect& requested, WindowID from, const TabGroup& group) {
    zoomRecords_.markRestored(group.id, now());
    traceReconcile("zoom restore: " + std::to_string(from) + " requested=" + frameLog(requested) +
          " back=" + frameLog(record.restoreFrame));
    const Rect target = confinedToDropHost(record.restoreFrame, std::nullopt);
    windowSystem_->setFrame(target, from);
    noteMaximizeSent(group, from);
    engine_->commitGroupFrame(target, from, false);
    scheduleFrameLandedVerification(group.id, from, target, "zoom restore verify");
}

void GroupSession::zoomBelowBar(const Uuid& groupID) {
    const auto group = engine_->group(groupID);
    if (!group || !isWindowManagerMaximized(*group) || overlay_->hasRoom(group->frame, group->activeWindowID)) return;
    traceReconcile("no room for the bar on " + std::to_string(group->activeWindowID) + ": zoomed below it");
    // Its maximised state, reported until the window manager lets go, is this maximise.
    if (reportedMaximized(group->activeWindowID).any()) noRoomMaximizes_.taken(group->activeWindowID);
    const std::optional<ZoomRecord> record = zoomRecords_.of(group->id);
    noteMaximizeSent(*group, group->activeWindowID);
    const Rect committed = adoptFrame(group->frame, group->activeWindowID, true, std::nullopt);
    // Back, on the next maximise, to where the window manager's maximise began.
    zoomRecords_.record(group->id,
                        ZoomRecord::make(group->frame, group->frame, committed, record, resyncVerifyTolerance, now()));
}

void GroupSession::zoomMaximizedBelowBar(const Uuid& groupID, WindowID from, int reads) {
    windowSystem_->readFrame(from, guarded([this, groupID, from, reads](std::optional<Rect> frame) {
        const auto group = engine_->group(groupID);
        if (!group || group->activeWindowID != from || isGestureActive(groupID)) return;
        if (!frame) {
            // The window manager is between two frames of the window (KWin
            // sizing its frame to a maximise): read again once it is done,
            // as long as the window is reported maximised. Given up, the
            // group would stay behind a maximised window for good, as later
            // reports of the same maximise are taken already.
            const bool again = reads < noRoomZoomReads && reportedMaximized(from).any();
            traceReconcile("maximized without room for the bar: " + std::to_string(from) + " not read, " +
                           (again ? "read again" : "not zoomed"));
            if (!again) return;
            maximizeWaits_->zoomAfterLastStep(groupID, from, reads + 1);
            return;
        }
        noRoomMaximizes_.settling(groupID, now());
        adoptOrRestoreZoom(*frame, from, *group);
    }));
}

bool GroupSession::followWindowManagerMaximize(const Rect& frame, MaximizedAxes maximized, WindowID from,
                                               const TabGroup& group, bool again, bool settled) {
    maximizeWaits_->endOneAxis(group.id);  // this report takes the place of one held
    MaximizeRead read;
    read.frame = frame;
    read.maximized = maximized;
    read.groupFrame = group.frame;
    read.zoom = zoomRecords_.of(group.id);
    read.again = again;
    read.settled = settled;
    read.now = now();
    read.tolerance = resyncVerifyTolerance;
    read.zoomMinInterval = zoomMinInterval;
    if (maximized.any()) {
        // A window the window manager draws no title bar for (a header bar
        // of its own), or one too low for the bar, leaves the bar no room
        // on it: the maximise is taken as a zoom below the bar, which the
        // caller's adoption makes (and a second maximise undoes).
        read.shown = maximizedGroupFrame(frame, maximized, from);
        read.roomForBar = !read.shown || overlay_->hasRoom(*read.shown, from);
        // Reported again before the window manager carried out the
        // unmaximise that the zoom or its undo asked for.
        read.takenAlready = noRoomMaximizes_.isTaken(from);
    } else if (read.zoom && read.zoom->windowManagerAxes.any()) {
        read.relayedTile = zoomRecords_.isRelayedTile(group.id);
        read.relayedTileHeld = zoomRecords_.isRelayedTileHeld(group.id);
        read.fitsItsScreen = confinedToDropHost(frame, std::nullopt) == frame;
    }
    const MaximizeStep step = maximizeStep(read);
    const std::optional<ZoomRecord>& record = read.zoom;
    using K = MaximizeStep::Kind;
    switch (step.kind) {
        case K::none: return false;
        case K::wait: return true;
        case K::undoZoom:
            noRoomMaximizes_.taken(from);
            restoreZoom(*record, frame, from, group);
            noRoomMaximizes_.settling(group.id, read.now);
            return true;
        case K::zoomBelowBar:
            noRoomMaximizes_.taken(from);
            noRoomMaximizes_.settling(group.id, read.now);
            traceReconcile("maximized without room for the bar: " + std::to_string(from) + " frame=" + frameLog(frame));
            // Zoomed below the bar from where the window manager got to once
            // it is done: fluxbox publishes the state with the first of its
            // steps.
            maximizeWaits_->zoomAfterLastStep(group.id, from, 1);
            return true;
        case K::lastStep:
            // KWin sizes a terminal to whole character cells after its first
            // step: the members behind are looked at against the new frame.
            zoomRecords_.record(group.id, ZoomRecord{record->restoreFrame, frame, *read.shown, record->recordedAt,
                                                     std::nullopt, maximized});
            engine_->noteMaximizedFrame(*read.shown, from);
            reportMembersAgain(group, from);
            return true;
        case K::holdOneAxis:
            maximizeWaits_->holdOneAxis(group.id, from);
            return true;
        case K::maximize: {
            const Rect back = ZoomRecord::frameToRestore(group.frame, record);
            traceReconcile("maximized by the window manager: " + std::to_string(from) + " frame=" + frameLog(frame) +
                           " group=" + frameLog(*read.shown) + " back=" + frameLog(back));
            noteMaximizeSent(group, from);
            engine_->commitMaximizedFrame(*read.shown, from, maximized);
            zoomRecords_.record(group.id, ZoomRecord{back, frame, *read.shown, read.now, std::nullopt, maximized});
            if (step.laterStep) reportMembersAgain(group, from);
            return true;
        }
        case K::restoreFromTile:
            // Tiled by way of another member, the window was put on the tile
            // first, and that is where the window manager puts it back.
            zoomRecords_.endRelayedTile(group.id);
            traceReconcile("restored by the window manager from a tile laid by us: " + std::to_string(from));
            restoreZoom(*record, frame, from, group);
            return true;
        case K::restored:
            traceReconcile("restored by the window manager: " + std::to_string(from) + " frame=" + frameLog(frame));
            zoomRecords_.markRestored(group.id, read.now);
            [[fallthrough]];
        case K::restoring:
            if (!step.takesFrame) return false;
            // While the window manager puts the window back (its size and its
            // place may come one after the other), where it is is the group
            // frame, as it is: nothing is set on the window.
            traceReconcile("restoring by the window manager: " + std::to_string(from) + " frame=" + frameLog(frame));
            noteMaximizeSent(group, from);
            engine_->commitGroupFrame(frame, from, false);
            return true;
    }
    return false;
}

void GroupSession::followHeldPartialMaximize(const Uuid& groupID, WindowID from) {
    windowSystem_->readFrame(from, guarded([this, groupID, from](std::optional<Rect> frame) {
        const auto group = engine_->group(groupID);
        if (!frame || !group || group->activeWindowID != from || !group->isUsable(from)) return;
        if (isGestureActive(groupID) || displaySettle_->isSettling(now())) return;
        const MaximizedAxes maximized = reportedMaximized(from);
        if (maximized.any()) followWindowManagerMaximize(*frame, maximized, from, *group, false, true);
    }));
}

bool GroupSession::holdForMaximizeState(const TabGroup& group, WindowID from, const Rect& frame, double patience) {
    if (confinedToDropHost(frame, std::nullopt) == frame) return false;
    // Confined at once, the window would get a frame of ours on top of the
    // maximise (and keep it, still maximised), and the others would be
    // sent after a step of it.
    maximizeWaits_->holdFrame(group.id, from, frame, patience);
    return true;
}

bool GroupSession::isDroppedAtScreenEdge(std::optional<Point> droppedAt) const {
    constexpr double reach = 2.0;
    if (!droppedAt && services_.input) droppedAt = services_.input->pointerLocation();
    if (!droppedAt) return false;
    const Point p = *droppedAt;
    for (const ScreenBox& screen : screens()) {
        const Rect& f = screen.full;
        if (f.contains(p)) {
            return p.x - f.minX() < reach || f.maxX() - p.x <= reach || p.y - f.minY() < reach ||
                   f.maxY() - p.y <= reach;
        }
    }
    return false;
}

void GroupSession::adoptHeldFrame(const Uuid& groupID, const MaximizeWaits::HeldFrame& held) {
    const WindowID from = held.windowID;
    const Rect& frame = held.frame;
    const auto group = engine_->group(groupID);
    if (!group || group->activeWindowID != from || !group->isUsable(from)) return;
    if (isGestureActive(groupID) || displaySettle_->isSettling(now()) || reportedMaximized(from).any()) return;
    if (isLeftButtonDown()) {
        pointerSettle_->deferAdopt(groupID, from);
        return;
    }
    adoptOrRestoreZoom(frame, from, *group);
}

WindowManagerFrame GroupSession::windowManagerFrame(const Rect& frame, MaximizedAxes maximized, WindowID of) const {
    const auto host = WindowPlacement::hostScreen(frame, screens());
    if (!host) return {maximized.any() ? WindowManagerFrame::Hold::halfWay : WindowManagerFrame::Hold::none, frame};
    return WindowManagerFrame::judge(frame, maximized, host->visible, sizeIncrements(of), resyncVerifyTolerance);
}

std::optional<Rect> GroupSession::maximizedGroupFrame(const Rect& frame, MaximizedAxes maximized, WindowID of) const {
    if (!maximized.any()) return std::nullopt;
    const WindowManagerFrame judged = windowManagerFrame(frame, maximized, of);
    if (!judged.holds()) return std::nullopt;
    return judged.shown;
}

bool GroupSession::isUnstatedTile(const Rect& frame, WindowID of) const {
    if (reportedMaximized(of).any()) return false;
    const WindowManagerFrame judged = windowManagerFrame(frame, {}, of);
    return judged.hold == WindowManagerFrame::Hold::tiled && overlay_->hasRoom(frame, of);
}

bool GroupSession::isAtZoomedFrame(const ZoomRecord& record, const TabGroup& group) const {
    return !record.restoredAt && FrameLanding::isLanded(group.frame, record.zoomedFrame, resyncVerifyTolerance,
                                                        sizeIncrements(group.activeWindowID));
}

bool GroupSession::isWindowManagerMaximized(const TabGroup& group) const {
    return isHeldMaximized(zoomRecords_.of(group.id), group.frame);
}

MaximizedAxes GroupSession::reportedMaximized(WindowID windowID) const {
    return memberMaximizes_.reported(windowID);
}

std::vector<ParkedMember> GroupSession::parkInactiveMembers(const TabGroup& group, const Rect& behind) {
    std::vector<ParkedMember> parked;
    for (const WindowID id : engine_->followers(group, group.activeWindowID)) {
        parked.push_back(ParkedMember{id, windowSystem_->window(id)});
    }
    // Stacked below the active window already. Written once from here, a
    // member is one the platform can move at once from then on.
    moveParked(parked, behind);
    return parked;
}

void GroupSession::scheduleFrameLandedVerification(const Uuid& groupID, WindowID windowID, const Rect& committed,
                                                   const std::string& tag, FrameMiss miss) {
    const bool maximized = reportedMaximized(windowID).any();
    services_.platform.mainExecutor->postAfter(
        frameVerifyDelay, guarded([this, groupID, windowID, committed, tag, miss, maximized] {
            verifyFrameLanded(groupID, windowID, committed, tag, miss, maximized);
        }));
}

void GroupSession::verifyFrameLanded(const Uuid& groupID, WindowID windowID, const Rect& committed,
                                     const std::string& tag, FrameMiss miss, bool maximizedWhenWritten) {
    windowSystem_->readFrame(
        windowID,
        guarded([this, groupID, windowID, committed, tag, miss, maximizedWhenWritten](std::optional<Rect> read) {
            if (!read) return;
            if (FrameLanding::isLanded(*read, committed, resyncVerifyTolerance, sizeIncrements(windowID))) return;
            // What decides is read only where it does: a look at the window
            // or at the pointer may ask the server.
            LandingMissRead look{.stale = isVerificationStale(groupID, windowID, committed),
                                 .reportedMaximized = reportedMaximized(windowID).any(),
                                 .adopts = miss == FrameMiss::adopt};
            look.maximizedSinceWrite = look.reportedMaximized && !maximizedWhenWritten;
            if (look.stale || look.maximizedSinceWrite) return;
            if (!look.reportedMaximized) {
                const AXWindowRef window = windowSystem_->window(windowID);
                look.maximizedUnheard = window && window->maximized().any();
            }
            std::optional<TabGroup> group;  // only an adopted miss needs it
            if (look.adopts) {
                group = engine_->group(groupID);
                look.active = group && group->activeWindowID == windowID;
                const auto host = WindowPlacement::hostScreen(*read, screens());
                look.fillsScreen =
                    host && (read->width() >= host->visible.width() || read->height() >= host->visible.height());
            } else {
                look.buttonDown = isLeftButtonDown();
            }
            switch (landingMiss(look)) {
                case LandingMiss::ignore: return;
                case LandingMiss::maximizedUnheard:
                    traceReconcile(tag + ": maximised since the last report: " + std::to_string(windowID) +
                                   " read=" + frameLog(*read));
                    return;
                case LandingMiss::holdForMaximize:
                    if (holdForMaximizeState(*group, windowID, *read)) return;
                    [[fallthrough]];
                case LandingMiss::adopt:
                    traceReconcile(tag + ": adopting " + std::to_string(windowID) + " read=" + frameLog(*read) +
                                   " asked=" + frameLog(committed));
                    adoptFrame(*read, windowID, false, std::nullopt);
                    return;
                case LandingMiss::lookAtRelease: pointerSettle_->lookAgainAtRelease(windowID); return;
                case LandingMiss::resend:
                    traceReconcile(tag + ": re-sending " + std::to_string(windowID) + " read=" + frameLog(*read) +
                                   " want=" + frameLog(committed));
                    // Once more, and not verified again: later strays are the snap-back's.
                    windowSystem_->setFrame(committed, windowID);
                    return;
            }
        }));
}

bool GroupSession::isVerificationStale(const Uuid& groupID, WindowID windowID, const Rect& committed) const {
    if (displaySettle_->isSettling(now())) return true;
    if (isGestureActive(groupID)) return true;
    const auto group = engine_->group(groupID);
    if (!group) return true;
    // A later commit superseded this one.
    if (!(group->frame.origin == committed.origin && group->frame.size == committed.size)) return true;
    if (!group->contains(windowID) || !group->isUsable(windowID)) return true;
    return engine_->isFanOutExempt && engine_->isFanOutExempt(windowID);
}

bool GroupSession::group(const AXWindowRef& dragged, const AXWindowRef& target) {
    if (!dragged || !target) return false;
    const std::optional<Rect> targetFrame = target->frame();
    if (!targetFrame) return false;
    // A dragged window whose application died during the drag is gone.
    if (!dragged->frame()) return false;
    const Rect confined = confinedToDropHost(*targetFrame, std::nullopt);

    windowSystem_->track(dragged);
    windowSystem_->track(target);
    const std::optional<GroupMember> draggedMember = windowSystem_->makeMember(*dragged);
    const std::optional<GroupMember> targetMember = windowSystem_->makeMember(*target);
    // Whatever does not end up in a group is not kept tracked.
    const auto untrackLeftovers = [&] {
        if (dragged->windowID) untrackIfUngrouped(*dragged->windowID);
        if (target->windowID) untrackIfUngrouped(*target->windowID);
    };
    if (!draggedMember || !targetMember) {
        untrackLeftovers();
        return false;
    }
    const WindowID draggedID = draggedMember->windowID;
    const WindowID targetID = targetMember->windowID;
    const bool targetHadGroup = engine_->group(targetID).has_value();

    engine_->group(*draggedMember, *targetMember, confined);

    const std::optional<TabGroup> joined = engine_->group(draggedID);
    if (!joined || !joined->contains(targetID)) {
        untrackLeftovers();
        return false;
    }
    if (targetHadGroup) {
        applyAutoColor(*draggedMember);
        return true;
    }
    if (!(confined == *targetFrame)) {
        windowSystem_->setFrame(confined, target);
        scheduleFrameLandedVerification(joined->id, targetID, confined, "creation reserve verify");
    }
    applyAutoColor(*draggedMember);
    applyAutoColor(*targetMember);
    return true;
}

AXWindowRef GroupSession::visibleDriveWindow(const TabGroup& group) {
    const auto active = group.member(group.activeWindowID);
    if (!active) return nullptr;
    std::unordered_set<WindowID> onScreen;
    for (const DiscoveredWindow& window : discovery_.allWindows(true)) onScreen.insert(window.windowID);
    if (onScreen.contains(active->windowID)) return nullptr;
    // Hidden in another window's native tabs: drive the window that shows
    // instead, when it is an ungrouped window of the same application. A
    // host the sweep confirmed is that window.
    if (AXWindowRef host = nativeTabs_->shownHost(active->windowID, onScreen)) return host;
    const AXWindowRef focused = focusedWindow(active->pid);
    if (!focused || !focused->windowID) return nullptr;
    const WindowID shown = *focused->windowID;
    if (shown == active->windowID || !onScreen.contains(shown) || engine_->group(shown)) return nullptr;
    return focused;
}

}  // namespace tessaly
