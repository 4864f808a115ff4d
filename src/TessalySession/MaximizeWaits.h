#pragma once
// What waits for the window manager to finish a maximise of a group's
// active member, one of each kind per group, each taking the place of the
// one before: a frame that would have to be confined, held for the
// maximised state that may follow it (window managers that maximise in
// steps publish the state last); a maximise along one axis, held to see
// whether it stands; and a maximise without room for the bar, zoomed below
// it from where the window manager's last step leaves the window.
//
// One per session, on the main thread. Its timers go with it.
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "Platform/Geometry.h"
#include "Platform/MainExecutor.h"
#include "Platform/Subscription.h"
#include "Platform/Types.h"
#include "Platform/Uuid.h"

namespace tessaly {

class MaximizeWaits {
public:
    // How long a window manager may take over a maximise it makes in steps
    // (fluxbox: the height, then the width, then the state).
    static constexpr double stepsWait = 0.3;

    // A frame held for a maximised state.
    struct HeldFrame {
        WindowID windowID = 0;
        Rect frame;
    };

    // Each called with its wait already over (the owner's own work, which
    // does nothing once the owner is gone).
    struct Environment {
        std::shared_ptr<MainExecutor> executor;
        std::function<double()> now;
        std::function<void(const Uuid&, const HeldFrame&)> frameDue;  // no maximised state came
        std::function<void(const Uuid&, WindowID)> oneAxisDue;        // the maximise along one axis stood
        std::function<void(const Uuid&, WindowID, int)> zoomDue;      // the last step is done: read `reads`
    };

    explicit MaximizeWaits(Environment environment) : env_(std::move(environment)) {}
    MaximizeWaits(const MaximizeWaits&) = delete;
    MaximizeWaits& operator=(const MaximizeWaits&) = delete;

    // `from`'s `frame` is due `patience` from now.
    void holdFrame(const Uuid& group, WindowID from, const Rect& frame, double patience);
    // Drops the group's held frame (a later report takes its place);
    // answers how long it had yet to wait.
    double releaseFrame(const Uuid& group);
    // `from`'s maximise along one axis is due stepsWait from now.
    void holdOneAxis(const Uuid& group, WindowID from);
    void endOneAxis(const Uuid& group) { oneAxis_.erase(group); }
    // `from`'s maximise without room for the bar is read stepsWait from
    // now, as read number `reads`.
    void zoomAfterLastStep(const Uuid& group, WindowID from, int reads);
    // Whether a maximise of the window manager's may be on its way for the
    // group: something of it waits.
    bool awaits(const Uuid& group) const {
        return frames_.contains(group) || oneAxis_.contains(group) || zooms_.contains(group);
    }

private:
    struct Held {
        HeldFrame held;
        double until = 0;  // when it is due
        Subscription timer;
    };

    Environment env_;
    std::map<Uuid, Held> frames_;
    std::map<Uuid, Subscription> oneAxis_;
    std::map<Uuid, Subscription> zooms_;
};

}  // namespace tessaly
