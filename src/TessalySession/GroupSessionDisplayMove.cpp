// Changing a group's frame as a whole from its bar: maximising it to its
// display's work area below the bar's strip and back again, and moving it
// to another display, keeping its place relative to the work area.
#include "TessalyCore/WindowPlacement.h"
#include "Platform/FrameLanding.h"
#include "TessalySession/FrameLog.h"
#include "TessalySession/GroupSession.h"

namespace tessaly {

// Yields a copy of the group only while displays are not settling and its active member is usable;
// every whole-group frame change goes through here first.
std::optional<TabGroup> GroupSession::wholeFrameChangeable(const Uuid& groupID) const {
    // The window server rearranges windows itself while displays settle.
    if (isDisplaySettling()) return std::nullopt;
    auto group = engine_->group(groupID);
    if (!group || !group->isUsable(group->activeWindowID)) return std::nullopt;
    return group;
}

// The frame is confined before anything moves, so the window, the engine's committed frame and the
// later landing check all use the same rectangle. The drive window is moved when there is one, the
// active window otherwise.
void GroupSession::applyGroupFrame(const TabGroup& group, const AXWindowRef& driveWindow, const Rect& frame,
                                   const std::string& tag) {
    const Rect confined = confinedToDropHost(frame, std::nullopt);
    if (driveWindow) windowSystem_->setFrame(confined, driveWindow);
    else windowSystem_->setFrame(confined, group.activeWindowID);
    engine_->commitGroupFrame(confined, group.activeWindowID, false);
    scheduleFrameLandedVerification(group.id, group.activeWindowID, confined, tag);
}

// Toggles: a group that sits at its recorded zoomed frame goes back to the frame it had before,
// and any other group is zoomed to its host display's work area.
void GroupSession::tabBarDidRequestMaximize(const Uuid& groupID) {
    whenEngineIdle([this, groupID] {
        const auto group = wholeFrameChangeable(groupID);
        if (!group) {
            traceReconcile("bar maximise: not now (displays settling, or no usable active member)");
            return;
        }
        const AXWindowRef driveWindow = visibleDriveWindow(*group);
        const double at = now();
        const std::optional<ZoomRecord> record = zoomRecords_.of(groupID);
        traceReconcile("bar maximise: group=" + frameLog(group->frame) +
                       (!record ? std::string(" no zoom")
                                : " zoomed=" + frameLog(record->zoomedFrame) + (record->restoredAt ? " restored" : "")));
        if (record && isAtZoomedFrame(*record, *group)) {
            const Rect back = record->restoreFrame;
            zoomRecords_.markRestored(groupID, at);
            applyGroupFrame(*group, driveWindow, back, "zoom restore verify");
            return;
        }
        const std::vector<ScreenBox> all = screens();
        const auto host = WindowPlacement::hostScreen(group->frame, all);
        if (!host) return;
        // The record keeps both the requested work area and the confined frame actually applied,
        // so the zoomed position can be recognised later.
        const Rect requested = host->visible;
        const Rect zoomed = confinedToDropHost(requested, std::nullopt);
        applyGroupFrame(*group, driveWindow, zoomed, "maximize verify");
        // Already filling the work area (as far as the window can): nothing
        // to go back to.
        const Size increments = sizeIncrements(group->activeWindowID);
        // The group here is the copy taken before the zoom, so this compares the old frame with
        // the new one; within tolerance and the window's size increments, no record is made and
        // the next request zooms again instead of restoring.
        if (FrameLanding::isLanded(group->frame, zoomed, resyncVerifyTolerance, increments)) return;
        zoomRecords_.record(groupID, ZoomRecord::make(group->frame, requested, zoomed, zoomRecords_.of(groupID),
                                                      resyncVerifyTolerance, at));
    });
}

void GroupSession::tabBarDidRequestMoveToDisplay(const Uuid& groupID, int index) {
    whenEngineIdle([this, groupID, index] {
        const auto group = wholeFrameChangeable(groupID);
        if (!group) return;
        const std::vector<ScreenBox> all = screens();
        // Out-of-range indices, including negative ones, are ignored.
        if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return;
        const auto current = WindowPlacement::hostScreen(group->frame, all);
        if (!current) return;
        const ScreenBox& target = all[static_cast<std::size_t>(index)];
        if (target == *current) return;
        const AXWindowRef driveWindow = visibleDriveWindow(*group);
        // A zoom made on the old display no longer applies once the group moves, so its record is
        // dropped.
        zoomRecords_.forgetZoom(groupID);
        // The frame keeps its place relative to the work area, and is then confined to the target
        // with the bar's room kept on screen.
        const Rect relocated = WindowPlacement::relocate(group->frame, *current, target);
        const Rect frame =
            WindowPlacement::confine(relocated, target, all, overlay_->barRoom(), edgeKeepOnScreen, false);
        applyGroupFrame(*group, driveWindow, frame, "display move verify");
    });
}

// Lists nothing for a missing group, a group on no display, or a single display. Screen boxes and
// display details are paired by index, stopping at the shorter list, and the group's current
// display is flagged.
std::vector<DisplayMoveTarget> GroupSession::displayMoveTargets(const Uuid& groupID) const {
    const std::vector<ScreenBox> all = screens();
    const auto group = engine_->group(groupID);
    if (!group) return {};
    const auto current = WindowPlacement::hostScreen(group->frame, all);
    if (!current || all.size() < 2) return {};
    const std::vector<DisplayInfo> displays = services_.platform.displays->screens();
    std::vector<DisplayMoveTarget> targets;
    for (std::size_t i = 0; i < all.size() && i < displays.size(); ++i) {
        targets.push_back({static_cast<int>(i), displays[i].name, all[i] == *current});
    }
    return targets;
}

}  // namespace tessaly
