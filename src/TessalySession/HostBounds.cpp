/*
 * Keeps, for each group id, the full frame of the display that hosted the group's frame at the
 * last record, and answers from that map how a group is put back. record replaces the whole map,
 * so a group gone or on no display has no entry; branch then answers reflow and ontoMain returns
 * the frame unchanged.
 */
#include "TessalySession/HostBounds.h"

#include "TessalyCore/FrameTolerance.h"
#include "TessalyCore/WindowPlacement.h"

namespace tessaly {

void HostBounds::record(const std::vector<TabGroup>& groups, const std::vector<ScreenBox>& screens) {
    std::map<Uuid, Rect> recorded;
    for (const TabGroup& group : groups) {
        // A group whose frame hostScreen places on no screen gets no entry here.
        if (const auto host = WindowPlacement::hostScreen(group.frame, screens)) recorded[group.id] = host->full;
    }
    byGroup_ = std::move(recorded);
}

std::optional<Rect> HostBounds::of(const Uuid& group) const {
    const auto found = byGroup_.find(group);
    if (found == byGroup_.end()) return std::nullopt;
    return found->second;
}

HostBounds::Branch HostBounds::branch(const Uuid& group, const std::vector<ScreenBox>& screens) const {
    std::vector<Rect> fullBounds;
    for (const ScreenBox& screen : screens) fullBounds.push_back(screen.full);
    return branchFor(of(group), fullBounds, tolerance);
}

Rect HostBounds::ontoMain(const Uuid& group, const Rect& frame, const ScreenBox& main) const {
    const std::optional<Rect> stored = of(group);
    if (!stored) return frame;
    // The recorded full frame fills both rects of the old ScreenBox, so the frame keeps its place
    // relative to that display.
    return WindowPlacement::relocate(frame, ScreenBox{*stored, *stored}, main);
}

HostBounds::Branch HostBounds::branchFor(const std::optional<Rect>& stored, const std::vector<Rect>& currentFullBounds,
                                         double within) {
    if (!stored) return Branch::reflow;
    for (const Rect& screen : currentFullBounds) {
        // One match is enough: stored width 1920 against a current 1920.5, with within 1.0, is
        // reassert.
        if (framesWithin(screen, *stored, within)) return Branch::reassert;
    }
    return Branch::reflow;
}

}  // namespace tessaly
