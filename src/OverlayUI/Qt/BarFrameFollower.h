#pragma once
// Keeps shown tab bars on their windows at the speed of the X server: on the
// backend's event thread, as soon as the frame a bar sits on reports a move,
// a resize or a restack, the bar's strip (and its backing) are put back on
// the frame's top edge, directly above (below) it, with one ConfigureWindow
// each on Qt's connection. The overlay manager's own placement follows a
// moment later on the main thread and lands where the bar already is.
//
// Only bars placed above their window are followed, by the rules of
// BarFollowing; a bar that is hidden is never shown here.
//
// The frames bars sit on are also watched on a connection of the follower's
// own (X11FrameWatch), which wakes sooner than the backend's reader: once a
// frame's first change has come that way, its moves are taken from there
// only, and the reader's reports of them are left alone.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "OverlayUI/BarFollowing.h"
#include "OverlayUI/Qt/X11PanelOps.h"
#include "Platform/Geometry.h"
#include "Platform/Subscription.h"
#include "Platform/X11/X11FrameWatch.h"

namespace tessaly {

class X11Backend;
struct X11Event;

class BarFrameFollower {
public:
    struct Target {
        X11PanelOps::XWindow strip = 0;
        X11PanelOps::XWindow backing = 0;  // 0: none on screen
        X11PanelOps::XWindow frame = 0;    // the root child the bar sits on
        Rect groupFrame;                   // what the bar was placed for (its top edge counts)
        double stripHeight = 0;
        double backingReach = 0;
    };

    explicit BarFrameFollower(const std::shared_ptr<X11Backend>& backend);
    ~BarFrameFollower();
    BarFrameFollower(const BarFrameFollower&) = delete;
    BarFrameFollower& operator=(const BarFrameFollower&) = delete;

    // Main thread. A bar (any key) now sits as `target` says, or, without a
    // target, is no longer followed. Once this returns no request for an
    // earlier target is sent any more.
    void follow(const void* bar, const std::optional<Target>& target);

    // Main thread. Where a bar about to be placed for `groupFrame` on
    // `frame` belongs: where the frame is now when it has only moved since
    // it was reported there (the main thread lags behind a drag), so that
    // the bar does not go back there for a moment first; else `groupFrame`.
    Rect caughtUp(X11PanelOps::XWindow frame, const Rect& groupFrame) const;

private:
    struct Followed {
        Target target;
        BarFollowing::Bar bar;
    };

    void handle(const X11Event& event);
    void handleWatched(const X11FrameWatch::Report& report);
    // A root child changed (mutex held): records its geometry, if any, and
    // puts back the bars on it or, when it now sits directly on a bar's
    // frame, on that frame.
    void rootChildChanged(X11PanelOps::XWindow window, const std::optional<Rect>& geometry,
                          X11PanelOps::XWindow below);
    // Puts the bar's strip and backing on `groupFrame` (mutex held).
    void place(const Target& target, const Rect& groupFrame);

    mutable std::mutex mutex_;
    std::unordered_map<const void*, Followed> targets_;
    std::unordered_set<X11PanelOps::XWindow> ownWindows_;
    BarFollowing frames_;
    // Frames whose changes come from the watch (it has reported one).
    std::unordered_set<X11PanelOps::XWindow> watchedFrames_;
    xcb_connection_t* connection_ = nullptr;  // Qt's
    std::shared_ptr<X11Backend> backend_;
    std::unique_ptr<X11FrameWatch> watch_;
    Subscription subscription_;  // last: ends before the rest goes
};

}  // namespace tessaly
