#pragma once
// How the platform carries window frames between the server and their one
// owner (the session's FrameOwner): on one thread of the platform's (the X11
// backend's event reader; the caller's own on the simulated desktop), in
// order, it hands the owner every new frame it reads of a window, runs the
// commands posted to it from other threads, and after each read and each
// batch of commands lets the owner push what changed. Each read says
// whether it came before the server had the writes made to its window:
// landings are judged by that order, not by time. Frames go out through
// the port on that same thread only, never waiting for the server: a write
// the platform cannot make from what it knows goes out elsewhere, after
// every earlier one to the same window and before every later one.
#include <functional>
#include <memory>

#include "Platform/Geometry.h"
#include "Platform/MaximizedAxes.h"
#include "Platform/Types.h"

namespace tessaly {

// A new frame of a window, as the platform read it.
struct FollowRequest {
    WindowID source = 0;
    Rect frame;
    double now = 0;         // monotonic seconds of the platform's clock (the owner sets it)
    bool buttonUp = false;  // the left button is known to be up
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    bool shaded = false;  // rolled up to its title bar
    Size increments{};    // the window's size increments, as far as known without asking
    // Read before the server had every frame written to this window (the
    // port's marker behind the last write had not come back): what the
    // window manager did before it had the write, not an answer to it.
    bool behindWrites = false;
};

class FramePort {
public:
    // What the port drives, on the port's thread only.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void frameRead(const FollowRequest& read) = 0;
        // After a read, and after each batch of commands.
        virtual void push() = 0;
        virtual void windowGone(WindowID window) = 0;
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
};

}  // namespace tessaly
