// Inactive members apart from their group's frame: each report is judged by
// the stray rules (StrayStep), and the member is sent back once it is still,
// from where it is then, within its budget.
#include "Platform/FrameLanding.h"
#include "Platform/Log.h"
#include "TessalyCore/ReconcileLog.h"
#include "TessalySession/FrameLog.h"
#include "TessalySession/GroupSession.h"

namespace tessaly {

StrayRead GroupSession::strayRead(const TabGroup& group, WindowID windowID, const Rect& frame,
                                  MaximizedAxes maximized, StrayStage stage) const {
    StrayRead read;
    read.stage = stage;
    read.maximized = maximized.any();
    // Maximised with its group, the window manager holds it there (its
    // frame may differ from the group's by borders it hides).
    read.maximizedWithGroup = isMaximizedWithGroup(group, windowID, frame, maximized);
    if (read.maximizedWithGroup) {
        // KWin maximises a terminal to whole character cells: a member
        // without them, maximised behind it, shows beyond it (at the bottom
        // of the screen). Past the window in front as the window manager
        // maximised it, on a screen, that is: borders it hides beyond the
        // screen (icewm, openbox) show nowhere.
        read.laidOrOwnMaximize = memberMaximizes_.isLaid(windowID) || memberMaximizes_.isOwnMaximize(windowID);
        if (!read.laidOrOwnMaximize) {
            read.showsPast =
                showsPast(frame, zoomRecords_.at(group.id).requestedFrame, resyncVerifyTolerance, screens());
        }
        return read;
    }
    const Size increments = sizeIncrements(windowID);
    read.landed = FrameLanding::isLanded(frame, group.frame, resyncVerifyTolerance, increments);
    read.landedClosely = FrameLanding::isLanded(frame, group.frame, quietStrayTolerance, increments);
    read.afterGroupMaximize = zoomRecords_.isWindowManagersWithin(group.id, now(), maximizeStrayWindow);
    // What decides only off the group's frame is asked only there (a
    // member's reports come for every move of its group).
    if (read.landed) return read;
    // A maximise of ours that the window manager carried out only after the
    // group had left it (restored meanwhile) is no frame on its way, though
    // its frame was told a moment ago.
    read.onItsWay = !read.maximized && readStanding(windowID, frame).passing;
    if (stage != StrayStage::heard) read.buttonDown = isLeftButtonDown();
    read.groupMaximized = isWindowManagerMaximized(group) && !memberMaximizes_.isLaid(windowID);
    return read;
}

void GroupSession::followStray(const TabGroup& group, WindowID windowID, const Rect& frame, MaximizedAxes maximized,
                               StrayStage stage, bool lookAgain) {
    StrayRead read = strayRead(group, windowID, frame, maximized, stage);
    StraySnap step = strayStep(read);
    if (step == StraySnap::askFocus) {
        // A member the system itself focused was moved on purpose. (Under a
        // member that takes no focus, the focus is only left over: a merge
        // moving the focused window in, say.)
        const auto member = group.member(windowID);
        read.focusedOnPurpose = member && isOSFocusedWindow(windowID, member->pid) &&
                                !isUnderFocusRefuser(group, windowID) && !isFocusedByOwnShade(windowID);
        step = strayStep(read);
    }
    switch (step) {
        case StraySnap::none:
            if (stage == StrayStage::heard) quietWaits_->endStill(windowID);
            return;
        case StraySnap::keep: return;
        case StraySnap::layOnGroup:
            // A frame written to a maximised window is held until the window
            // manager has restored it, and made then. It is maximised again
            // once it comes to the front.
            traceReconcile("maximised past its group: " + std::to_string(windowID) + " " + frameLog(frame) +
                           " laid on " + frameLog(group.frame));
            memberMaximizes_.sent(windowID, now());
            memberMaximizes_.laid(windowID);
            windowSystem_->setFrame(group.frame, windowID);
            return;
        case StraySnap::waitQuiet:
            quietWaits_->waitQuiet(group.id, windowID);
            return;
        case StraySnap::waitStill:
            quietWaits_->waitStill(windowID);
            return;
        case StraySnap::sendOnceMore: windowSystem_->setFrame(group.frame, windowID); return;
        case StraySnap::lookAtRelease:
            // Moved under the user's hand (the window manager carries out a
            // drag of it, maybe while the focus was left on another member):
            // sent back now, it would only be moved on again, until the
            // attempts run out and leave it apart from its group for good.
            pointerSettle_->lookAgainAtRelease(windowID);
            return;
        case StraySnap::askFocus: return;  // answered above
        case StraySnap::adopt:
            snapBackBudget_.forget(windowID);
            engine_->noteExternalFocus(windowID);
            if (!followWindowManagerMaximize(frame, maximized, windowID, group)) {
                adoptOrRestoreZoom(frame, windowID, group);
            }
            return;
        case StraySnap::sendMaximized:
        case StraySnap::sendFrame: break;
    }
    const SnapBackBudget::Verdict verdict =
        snapBackBudget_.decide(windowID, group.frame, frame, sizeIncrements(windowID));
    const std::string detail = std::to_string(windowID) + " read=" + frameLog(frame) + " want=" + frameLog(group.frame);
    if (verdict.kind == SnapBackBudget::VerdictKind::exhausted) {
        if (verdict.firstReport) {
            Log::notice(LogCategory::reconcile, "snap-back budget exhausted: " + detail + " after " +
                                                    std::to_string(snapBackBudget_.limit) + " attempts");
        }
        return;
    }
    if (verdict.kind != SnapBackBudget::VerdictKind::resend) return;
    ReconcileLog::trace(LogCategory::reconcile, "snap-back: re-sending " + detail);
    // Into the group's maximise, where the window manager holds it so:
    // maximised the same way (on the group's place along an axis it is not
    // maximised along), not only the frame.
    if (step == StraySnap::sendMaximized) {
        memberMaximizes_.sent(windowID, now());
        windowSystem_->setMaximized(zoomRecords_.at(group.id).windowManagerAxes, group.frame, windowID);
    } else {
        windowSystem_->setFrame(group.frame, windowID);
    }
    if (lookAgain) lookAgainAfterSnapBack(windowID, group.frame);
}

void GroupSession::snapBackStillStray(WindowID windowID) {
    if (!strayGroup(windowID)) {
        judgeIfMadeActive(windowID);
        return;
    }
    windowSystem_->readFrame(windowID, guarded([this, windowID](std::optional<Rect> frame) {
                                 const std::optional<TabGroup> group = strayGroup(windowID);
                                 if (!frame) return;
                                 if (!group) {
                                     judgeIfMadeActive(windowID);
                                     return;
                                 }
                                 followStray(*group, windowID, *frame, reportedMaximized(windowID), StrayStage::still);
                             }));
}

void GroupSession::snapBackQuietStray(const Uuid& groupID, WindowID windowID) {
    windowSystem_->readFrame(windowID, guarded([this, groupID, windowID](std::optional<Rect> frame) {
        if (!frame) return;
        const auto group = engine_->group(groupID);
        if (!group || !group->contains(windowID) || group->activeWindowID == windowID || !group->isUsable(windowID)) {
            return;
        }
        if (isGestureActive(groupID) || displaySettle_->isSettling(now())) return;
        followStray(*group, windowID, *frame, reportedMaximized(windowID), StrayStage::quiet);
    }));
}

void GroupSession::judgeIfMadeActive(WindowID windowID) {
    // Made active before it was sent back (a click on its tab right after
    // the user dragged it off): where it stands now is the group's frame.
    if (const auto group = engine_->group(windowID); group && group->activeWindowID == windowID) {
        windowSystem_->reportFrameAgain(windowID);
    }
}

void GroupSession::lookAgainAfterSnapBack(WindowID windowID, const Rect& target) {
    // A window that has just left a far larger frame (GTK 4 after a
    // maximise) may take the one sent and at once ask for its own size
    // again, in a burst whose last report is older than the send: nothing
    // tells of it. Read back once it has settled, and sent once more
    // (within the budget) if it is still off.
    services_.platform.mainExecutor->postAfter(frameVerifyDelay, guarded([this, windowID, target] {
        if (const auto group = strayGroup(windowID); !group || !(group->frame == target)) return;
        windowSystem_->readFrame(windowID, guarded([this, windowID, target](std::optional<Rect> frame) {
            const std::optional<TabGroup> group = strayGroup(windowID);
            if (!frame || !group || !(group->frame == target)) return;
            followStray(*group, windowID, *frame, reportedMaximized(windowID), StrayStage::still, false);
        }));
    }));
}

std::optional<TabGroup> GroupSession::strayGroup(WindowID windowID) const {
    std::optional<TabGroup> group = engine_->group(windowID);
    if (!group || windowID == group->activeWindowID || !group->isUsable(windowID) || isGestureActive(group->id)) {
        return std::nullopt;
    }
    const double at = now();
    if (displaySettle_->isSettling(at) || minimizeChanges_.isQuiet(windowID, at)) return std::nullopt;
    return group;
}

}  // namespace tessaly
