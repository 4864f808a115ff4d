/*
 * Keeps followed bars on their frames from the backend's event thread. follow() on the main thread
 * records each bar's target and its own windows under one mutex, which both report paths also
 * take. Frame changes arrive from the backend subscription (handle) and from the frame watch
 * (handleWatched), and both go through rootChildChanged. That method records geometry in frames_
 * and lets BarFollowing::step choose, per bar, whether to stay, be placed again or be dropped.
 * Once the watch has reported a frame, the reader's geometry reports for it are skipped, but its
 * restacks without geometry still pass.
 */
#include "OverlayUI/Qt/BarFrameFollower.h"

#include "Platform/X11/X11Backend.h"

#include <algorithm>

namespace tessaly {

BarFrameFollower::BarFrameFollower(const std::shared_ptr<X11Backend>& backend)
    : connection_(X11PanelOps::qtConnection()), backend_(backend) {
    // First of the subscribers: a bar moves before anything else is sent for the frame's move.
    if (backend_ && connection_) {
        watch_ = std::make_unique<X11FrameWatch>(backend_->display(),
                                                 [this](const X11FrameWatch::Report& r) { handleWatched(r); });
        subscription_ =
            backend_->subscribe([this](const X11Event& event) { handle(event); }, X11Backend::Precedence::first);
    }
}

BarFrameFollower::~BarFrameFollower() {
    subscription_.cancel();  // synchronous: no handler runs after this
    watch_.reset();          // the same
}

void BarFrameFollower::follow(const void* bar, const std::optional<Target>& target) {
    // The old entry is dropped under the mutex, so no event-thread handler can place the earlier
    // target after this returns.
    std::lock_guard lock(mutex_);
    if (const auto old = targets_.find(bar); old != targets_.end()) {
        ownWindows_.erase(old->second.target.strip);
        ownWindows_.erase(old->second.target.backing);
        targets_.erase(old);
    }
    // With no strip or frame the bar is only forgotten; nothing is followed.
    if (!target || target->strip == 0 || target->frame == 0) return;
    const BarFollowing::Placed placed = frames_.placed(target->frame, target->groupFrame);
    // When frames_ yields a current position, the bar is put there at once with the target's
    // sizes.
    if (placed.now) place(*target, *placed.now);
    targets_[bar] = Followed{*target, placed.bar};
    ownWindows_.insert(target->strip);
    if (target->backing) ownWindows_.insert(target->backing);
    // Only set up when both the backend and Qt's connection exist.
    if (watch_) watch_->watch(target->frame);
}

Rect BarFrameFollower::caughtUp(X11PanelOps::XWindow frame, const Rect& groupFrame) const {
    std::lock_guard lock(mutex_);
    return frames_.caughtUp(frame, groupFrame);
}

void BarFrameFollower::handle(const X11Event& event) {
    using Kind = X11Event::Kind;
    // Only root-child frame changes and configures can move a bar.
    if (!event.rootChild || (event.kind != Kind::frameChanged && event.kind != Kind::rootChildConfigured)) return;
    std::lock_guard lock(mutex_);
    const X11PanelOps::XWindow window = event.frameWindow;
    // Heard already from the watch, and maybe a newer change since.
    if (event.hasGeometry && watchedFrames_.contains(window)) return;
    // A restack reported alone (circulation) carries no geometry.
    rootChildChanged(window, event.hasGeometry ? std::optional<Rect>(event.geometry) : std::nullopt,
                     event.aboveSibling);
}

void BarFrameFollower::handleWatched(const X11FrameWatch::Report& report) {
    std::lock_guard lock(mutex_);
    if (report.gone) {
        watchedFrames_.erase(report.window);
        return;
    }
    // Recorded before handling so that later geometry reports of this frame from the reader are
    // skipped.
    watchedFrames_.insert(report.window);
    // Whatever now sits on it is told by the reader: only the frame's own bars go back.
    rootChildChanged(report.window, report.geometry, 0);
}

void BarFrameFollower::rootChildChanged(X11PanelOps::XWindow window, const std::optional<Rect>& geometry,
                                        X11PanelOps::XWindow below) {
    // Configures of a bar's strip or backing come back as root-child reports; without this, a
    // bar's own move would be taken for a frame change.
    if (ownWindows_.contains(window)) return;  // a bar's own move
    if (geometry) {
        // The predicate tells frames_ whether any followed bar sits on this frame.
        frames_.reported(window, *geometry, [this](WindowID frame) {
            return std::any_of(targets_.begin(), targets_.end(),
                               [&](const auto& followed) { return followed.second.bar.frame == frame; });
        });
    }
    // Iterated by hand because leave erases the entry in place.
    for (auto it = targets_.begin(); it != targets_.end();) {
        Followed& followed = it->second;
        switch (BarFollowing::step(followed.bar, window, geometry, below)) {
        case BarFollowing::Step::stay: ++it; break;
        case BarFollowing::Step::place:
            place(followed.target, followed.bar.groupFrame);
            ++it;
            break;
        case BarFollowing::Step::leave:
            // The bar's windows stop counting as its own, so their reports are handled like any
            // root child's.
            ownWindows_.erase(followed.target.strip);
            ownWindows_.erase(followed.target.backing);
            it = targets_.erase(it);
            break;
        }
    }
}

// Example: g at (100, 200), 800 wide, with stripHeight 30 puts the strip at (100, 170), 800 by 30,
// directly above the frame. The backing goes at (100, 200), 800 by backingReach, directly below
// the frame.
void BarFrameFollower::place(const Target& target, const Rect& g) {
    X11PanelOps::place(connection_, target.strip,
                       Rect(g.minX(), g.minY() - target.stripHeight, g.width(), target.stripHeight), target.frame, true,
                       !target.backing);
    if (target.backing) {
        X11PanelOps::place(connection_, target.backing, Rect(g.minX(), g.minY(), g.width(), target.backingReach),
                           target.frame, false);
    }
}

}  // namespace tessaly
