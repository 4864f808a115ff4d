#pragma once
// The rules by which a shown tab bar keeps to the frame it sits on, as the
// server reports that frame, ahead of the overlay manager's own placement:
// what the frames were reported at lately, and per bar whether a report is
// followed, waited past, or left to the overlay manager. No locks and no
// server here: the frame owner, which carries the answers out, holds one of
// these under its lock.
//
// A bar is followed only from a report of the frame with the group frame
// it was placed for: one of the frame's own last few reported geometries
// (the main thread may lag behind a drag; such a bar goes where the frame
// is now at once, when the frame has only moved since), or the next report
// of it (the main thread may have read the move first). Until then the bar
// stays where it was placed; anything else (a frame the session changed, a
// window manager whose frames differ from the reported extents) is left to
// the overlay manager. A bar on a frame not reported yet waits for a report
// of its place as well: the first report may be from before the placement
// (a drag the window manager stops short of where the bar was put), and
// metacity's frames, holding invisible borders beyond the extents, never
// report it. A followed frame that changes its width about its middle is
// left to the overlay manager too: a GTK window growing its shadow margins
// back around what it shows after a maximise (the bar stays on what
// shows), a window manager's resize about the middle (which the session
// follows anyway), or a frame gaining or losing a window manager's
// invisible borders (metacity and marco, as a window is rolled up or down).
// When another window is put directly on a bar's frame (a window manager
// restacking without telling the frame), the bar is put back on it.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

#include "Platform/Geometry.h"
#include "Platform/Types.h"

namespace tessaly {

class BarFollowing {
public:
    // How a bar is followed.
    struct Bar {
        WindowID frame = 0;  // the root child the bar sits on
        Rect groupFrame;     // where the bar stands on it (its top edge counts)
        bool confirmed = false;  // the frame was reported with the group frame's top edge
        bool awaited = false;    // placed for a place the frame has not reported yet
        friend bool operator==(const Bar&, const Bar&) = default;
    };
    // A bar just placed for `groupFrame` on `frame`, and where it goes at
    // once (when the frame has only moved on since it was reported there).
    struct Placed {
        Bar bar;
        std::optional<Rect> now;
    };
    // What a bar does on a root child's change.
    enum class Step {
        stay,   // not its frame's, or a report from before its placement
        place,  // put it back on `bar.groupFrame`
        leave,  // no longer followed: the overlay manager places it
    };

    // How many of a frame's latest geometries a placement may have been made for.
    static constexpr std::size_t kRecentGeometries = 8;

    Placed placed(WindowID frame, const Rect& groupFrame) const;
    // Where a bar about to be placed for `groupFrame` on `frame` belongs:
    // where the frame is now when it has only moved since it was reported
    // there, so that the bar does not go back there for a moment first.
    Rect caughtUp(WindowID frame, const Rect& groupFrame) const;
    // A root child reported a geometry. Frames not in `keep` are forgotten
    // once too many are remembered (their windows may be long gone).
    void reported(WindowID window, const Rect& geometry, const std::function<bool(WindowID)>& keep);
    // A root child (`window`) changed: with `geometry`, it moved or was
    // resized; `below` is the window it now sits directly on, if known.
    // Updates `bar` for what it does.
    static Step step(Bar& bar, WindowID window, const std::optional<Rect>& geometry, WindowID below);

private:
    // How many windows' geometries are kept before those of windows no bar
    // sits on are forgotten.
    static constexpr std::size_t kRememberedWindows = 512;

    // The frame's latest reported geometry, when it was reported with
    // `groupFrame`'s top edge lately and has only moved since.
    std::optional<Rect> movedOnFrom(WindowID frame, const Rect& groupFrame) const;

    // Every root child's latest geometries as reported, oldest first.
    std::unordered_map<WindowID, std::deque<Rect>> recent_;
};

}  // namespace tessaly
