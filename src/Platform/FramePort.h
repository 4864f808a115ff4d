#pragma once
// How the platform carries window frames between the server and their one
// owner (the session's FrameOwner): on one thread of the platform's (the X11
// backend's event reader; the caller's own on the simulated desktop), in
// order, it hands the owner every new frame and state it reads of a window
// (the only word of them the session has), runs the commands posted to it
// from other threads, and after each read and each batch of commands lets
// the owner push what changed. Each read says
// whether it came before the server had the writes made to its window:
// landings are judged by that order, not by time. Frames go out through
// the port on that same thread only, never waiting for the server: a write
// the platform cannot make from what it knows goes out elsewhere, after
// every earlier one to the same window and before every later one.
//
// The owner also keeps the shown tab bars on the frames they sit on. The
// port hands it every change of a root child (a window manager's frame, or
// a window it does not frame) as soon as it hears of it, also from a
// listener of its own that wakes sooner than its thread where the platform
// has one, and carries the bars' moves out at once.
#include <functional>
#include <memory>
#include <optional>

#include "Platform/Geometry.h"
#include "Platform/MaximizedAxes.h"
#include "Platform/Types.h"

namespace tessaly {

// A new frame of a window, as the platform read it, or a new state of it
// (maximised, full screen, minimised, rolled up or down) with its frame.
struct FollowRequest {
    WindowID source = 0;
    Rect frame;
    double now = 0;         // monotonic seconds of the platform's clock (the owner sets it)
    bool buttonUp = false;  // the left button is known to be up
    bool fullScreen = false;
    MaximizedAxes maximized;  // along which axes the window manager holds it maximised
    bool minimized = false;
    bool shaded = false;  // rolled up to its title bar
    Size increments{};    // the window's size increments, as far as known without asking
    // Read before the server had every frame written to this window (the
    // port's marker behind the last write had not come back): what the
    // window manager did before it had the write, not an answer to it.
    bool behindWrites = false;
};

// Whether two reads say the same of their window: where it is and in what
// state (a read again of a window that did nothing since says the same).
inline bool isSameRead(const FollowRequest& a, const FollowRequest& b) {
    return a.source == b.source && a.frame == b.frame && a.fullScreen == b.fullScreen && a.maximized == b.maximized &&
           a.minimized == b.minimized && a.shaded == b.shaded;
}

// A shown tab bar on the frame it sits on, and how it is put there.
struct BarTarget {
    WindowID strip = 0;
    WindowID backing = 0;  // 0: none on screen
    WindowID frame = 0;    // the root child the bar sits on
    Rect groupFrame;       // what the bar was placed for (its top edge counts)
    double stripHeight = 0;
    double backingReach = 0;
};

// A root child changed: with `geometry`, it moved or was resized; `below` is
// the window it now sits directly on, if known (0 otherwise).
struct RootChildChange {
    WindowID window = 0;
    std::optional<Rect> geometry;
    WindowID below = 0;
};

class FramePort {
public:
    // What the port drives: the reads on the port's thread only; the root
    // children's changes there or on the port's listener; the bars from any
    // thread.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void frameRead(const FollowRequest& read) = 0;
        // After a read, and after each batch of commands.
        virtual void push() = 0;
        virtual void windowGone(WindowID window) = 0;
        virtual void rootChildChanged(const RootChildChange& change) = 0;
        virtual bool followBar(const void* bar, const std::optional<BarTarget>& target) = 0;
        virtual Rect caughtUp(WindowID frame, const Rect& groupFrame) const = 0;
    };

    virtual ~FramePort() = default;

    // Any thread. From now on `owner` hears of every read, until another
    // (or none) takes its place; it is held weakly.
    virtual void attach(std::weak_ptr<Owner> owner) = 0;
    // Any thread: runs `command` on the port's thread after everything
    // posted before it, then the owner's push.
    virtual void post(std::function<void()> command) = 0;

    // Any thread: monotonic seconds of the session's clock.
    virtual double now() const = 0;

    // ---- The port's thread only ----
    // The left button is held now, as far as the port knows it without
    // asking (a read made before the release says held still).
    virtual bool isLeftButtonHeld() const = 0;
    // How a write is made through the window's accessibility element, where
    // it cannot go out at once: a write of the session's brings its own.
    using Made = std::function<void()>;
    // Sends `frame` (the decoration included) to the window of `pid`, at
    // once where the platform knows all the write needs, else `made` (or,
    // without one, the platform's own write) elsewhere.
    virtual void sendFrame(WindowID window, ProcessID pid, const Rect& frame, const Made& made) = 0;
    // A write that may have to wait for the server (a maximise), made
    // elsewhere in its turn.
    virtual void sendLater(WindowID window, Made made) = 0;
    // Hands the owner a read of the window as it stands now, also where
    // nothing changed since its last: from memory where the platform holds
    // the window, else read elsewhere and handed on in its turn.
    virtual void readAgain(WindowID window) = 0;

    // ---- Tab bars ----
    // Main thread. A bar (any key) is placed as `target` says, or, without a
    // target, is no longer kept on a frame. Once this returns no move for
    // an earlier target goes out any more. True when the port put the bar
    // there (or where its frame has moved on to since) and keeps it on the
    // frame from now on: the bar's windows are then moved by the port
    // alone, on one connection, so that no older move of them lands after a
    // newer one. False where the platform keeps no bars (the caller places
    // the bar itself).
    virtual bool followBar(const void* /*bar*/, const std::optional<BarTarget>& /*target*/) { return false; }
    // Main thread. Where a bar about to be placed for `groupFrame` on
    // `frame` belongs: where the frame is now when it has only moved since
    // it was reported there (the main thread lags behind a drag), so that
    // the bar does not go back there for a moment first; else `groupFrame`.
    virtual Rect caughtUp(WindowID /*frame*/, const Rect& groupFrame) const { return groupFrame; }
    // The owner's thread of the moment, under its lock: puts the bar's strip
    // (and backing) on `groupFrame`'s top edge, directly above (below) the
    // frame, at once.
    virtual void placeBar(const BarTarget& /*target*/, const Rect& /*groupFrame*/) {}
};

}  // namespace tessaly
