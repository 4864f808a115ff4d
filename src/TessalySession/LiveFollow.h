#pragma once
// The live follow of a dragged group: while the user drags a group's active
// window the bar steps after it, at most once every `stepInterval` of the
// tap's reports, and a reading that jumps further than the pointer can have
// taken the window (`glitchJump`) is not believed, up to `maxRejects` in a
// row. A moment after the drop (`resyncDelay`) the owner looks at where the
// window stands; a later drop's look takes the place of one still waiting.
// One follow at a time; the owner parks the members, moves the bar and
// commits the frames.
//
// One per session, on the main thread. Its timer goes with it.
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Platform/Geometry.h"
#include "Platform/MainExecutor.h"
#include "Platform/Subscription.h"
#include "Platform/Types.h"
#include "Platform/Uuid.h"
#include "TessalySession/LiveFollowSession.h"

namespace tessaly {

class LiveFollow {
public:
    static constexpr double stepInterval = 1.0 / 120;
    static constexpr double glitchJump = 150.0;  // points
    static constexpr int maxRejects = 5;
    static constexpr double resyncDelay = 0.1;

    // The look after a drop: whether the group's active window still stands
    // at the frame committed for it; `patience` is how long a frame in the
    // bar's room waits for a maximise of the window manager's.
    struct Resync {
        Uuid groupID;
        WindowID activeID = 0;
        Rect committed;
        double patience = 0;
    };

    struct Environment {
        std::shared_ptr<MainExecutor> executor;
        // The look is due (the owner's own work, which does nothing once the
        // owner is gone).
        std::function<void(const Resync&)> resync;
    };

    explicit LiveFollow(Environment environment) : env_(std::move(environment)) {}
    LiveFollow(const LiveFollow&) = delete;
    LiveFollow& operator=(const LiveFollow&) = delete;

    // The follow of the moment; none while no group is dragged.
    const std::optional<LiveFollowSession>& current() const { return current_; }
    bool isDragged(const Uuid& groupID) const { return current_ && current_->groupID == groupID; }
    // A follow begins; one already on is kept (the owner asks only when
    // none is).
    void start(LiveFollowSession follow);
    // Ends the follow of `windowID`'s drag and answers it; none, and the
    // follow goes on, where the drag on is another window's.
    std::optional<LiveFollowSession> take(WindowID windowID);

    // Whether the bar may step at the tap's report of `time`.
    bool stepDue(double time) const { return current_ && time - current_->lastPanelUpdate >= stepInterval; }
    // The dragged window read at `frame` with the pointer at `cursor`, by the
    // report of `time`: true where the reading is believed (the bar follows
    // it, and the drop is judged against it).
    bool step(const Rect& frame, Point cursor, double time);

    // The look after a drop, resyncDelay from now.
    void resyncAfterDrop(const Resync& resync);
    // No look any more, neither the one waiting nor any asked later
    // (shut-down).
    void stop();

private:
    Environment env_;
    std::optional<LiveFollowSession> current_;
    Subscription resyncTimer_;
    bool stopped_ = false;
};

}  // namespace tessaly
