#include "TessalySession/BarDrags.h"

#include <algorithm>

#include "TessalySession/FollowGate.h"

namespace tessaly {

namespace {

// The least share of the smaller frame's area that a merge's overlap must cover.
constexpr double mergeOverlapMinFraction = 0.25;

double areaOf(const Rect& frame) { return frame.size.width * frame.size.height; }

bool isScreenAmong(const ScreenBox& screen, const std::vector<ScreenBox>& screens) {
    return std::find(screens.begin(), screens.end(), screen) != screens.end();
}

}  // namespace

// ---- The drags in flight ----

std::optional<BarDragSession> BarDrags::of(const Uuid& group) const {
    const auto found = drags_.find(group);
    if (found == drags_.end()) return std::nullopt;
    return found->second;
}

std::vector<Uuid> BarDrags::groups() const {
    std::vector<Uuid> ids;
    for (const auto& [id, drag] : drags_) ids.push_back(id);
    return ids;
}

std::optional<WindowPlacement::Crossing> BarDrags::offer(const Uuid& group, const std::optional<Uuid>& into,
                                                         const std::optional<WindowPlacement::Crossing>& crossing) {
    const auto found = drags_.find(group);
    if (found == drags_.end()) return std::nullopt;
    BarDragSession& drag = found->second;
    drag.mergeTarget = into;
    // A merge on offer: never a move to another display at the same time.
    drag.crossing = into ? std::nullopt : crossing;
    return drag.crossing;
}

bool BarDrags::withdrawOffers(const Uuid& group) {
    const auto found = drags_.find(group);
    if (found == drags_.end()) return false;
    found->second.crossing.reset();
    found->second.mergeTarget.reset();
    return true;
}

std::optional<BarDragSession> BarDrags::take(const Uuid& group) {
    const auto found = drags_.find(group);
    if (found == drags_.end()) return std::nullopt;
    BarDragSession drag = std::move(found->second);
    drags_.erase(found);
    return drag;
}

// ---- A step ----

std::optional<BarDragSession> BarDrags::begin(const Rect& frame, const std::vector<ScreenBox>& screens) {
    const auto host = WindowPlacement::hostScreen(frame, screens);
    if (!host) return std::nullopt;
    BarDragSession drag;
    drag.originalFrame = frame;
    drag.raw = frame;
    drag.pending = frame;
    drag.host = *host;
    return drag;
}

std::optional<BarDrags::Step> BarDrags::step(BarDragSession drag, Point delta, const std::vector<ScreenBox>& screens,
                                             double strip) const {
    if (!isScreenAmong(drag.host, screens)) {
        // The display the drag began on went away: go on on the one the
        // group is shown on, else on the main display.
        if (screens.empty()) return std::nullopt;
        drag.host = WindowPlacement::hostScreen(drag.pending, screens).value_or(screens.front());
    }
    const WindowPlacement::BarDragResolution resolution = WindowPlacement::resolveBarDrag(
        drag.raw.offsetBy(delta.x, delta.y), drag.host, screens, strip, edgePushCap, crossArmPush, edgeKeep_);
    drag.raw = resolution.raw;
    drag.pending = resolution.displayed;
    return Step{std::move(drag), resolution.crossing};
}

std::optional<Uuid> BarDrags::mergeTargetPick(const Rect& draggedFrame, const std::vector<MergeCandidate>& among) {
    const double draggedArea = areaOf(draggedFrame.standardized());
    const MergeCandidate* best = nullptr;
    double bestArea = 0;
    for (const MergeCandidate& candidate : among) {
        if (candidate.isLocked || !candidate.hasOnDesktopMember) continue;
        const Rect overlap = draggedFrame.intersection(candidate.frame);
        if (overlap.isNull()) continue;
        if (overlap.size.width < mergeOverlapMinSpan || overlap.size.height < mergeOverlapMinSpan) continue;
        const double overlapArea = areaOf(overlap);
        if (overlapArea < mergeOverlapMinFraction * std::min(draggedArea, areaOf(candidate.frame.standardized()))) {
            continue;
        }
        // Strictly greater: on equal overlaps the earlier group stays.
        if (!best || overlapArea > bestArea) {
            best = &candidate;
            bestArea = overlapArea;
        }
    }
    if (!best) return std::nullopt;
    return best->id;
}

// ---- The release ----

BarDropOutcome BarDrags::dropOutcome(bool groupExists, const std::optional<Uuid>& hoveredTarget, bool sourceLocked,
                                     const std::function<bool(const Uuid&)>& targetIsMergeable) {
    if (!groupExists) return BarDropOutcome::abandon();
    if (!hoveredTarget || sourceLocked) return BarDropOutcome::commitFrame();
    if (!targetIsMergeable || !targetIsMergeable(*hoveredTarget)) return BarDropOutcome::commitFrame();
    return BarDropOutcome::merge(*hoveredTarget);
}

std::vector<ParkedMember> BarDrags::stranded(const std::vector<ParkedMember>& parked,
                                             const std::set<WindowID>& survivingMembers) {
    std::vector<ParkedMember> left;
    for (const ParkedMember& member : parked) {
        if (!survivingMembers.contains(member.windowID)) left.push_back(member);
    }
    return left;
}

BarDrags::Drop BarDrags::drop(const BarDragSession& drag, WindowID activeID, const std::vector<ScreenBox>& screens,
                              double strip, Size smallest) const {
    // The active member may have changed during the drag, to one that was
    // parked: a commit never moves its own source, so it is sent the frame.
    const bool activeWasParked = std::any_of(drag.parked.begin(), drag.parked.end(),
                                             [activeID](const ParkedMember& m) { return m.windowID == activeID; });
    // A display unplugged during the drag: the neighbouring one offered may
    // be gone, and the frame shown may stand where no display is.
    const bool crossingGone = drag.crossing && !isScreenAmong(drag.crossing->target, screens);
    if (drag.crossing && !crossingGone) {
        const Rect frame = WindowPlacement::crossed(drag.pending, *drag.crossing, screens, strip, edgeKeep_);
        return Drop{frame, true, true, true};
    }
    Rect frame = drag.pending;
    if (!isScreenAmong(drag.host, screens) || crossingGone) {
        frame = confinedToDropHost(drag.pending, std::nullopt, screens, strip, edgeKeep_, smallest);
    }
    // Forced when members were parked, so they come back even to an
    // unchanged frame.
    return Drop{frame, false, !(frame == drag.pending) || activeWasParked, !drag.parked.empty()};
}

}  // namespace tessaly
