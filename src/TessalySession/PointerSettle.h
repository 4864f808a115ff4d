#pragma once
// What waits for the mouse button to be let go. A group whose active window
// moves or resizes while the button is held follows once, at the release
// (the platform keeps the other members behind the window meanwhile), and a
// member found off its group's frame under the user's hand is judged again
// then. While anything waits the button is looked at every `interval`; at
// the release everything that waited is handed to the owner at once, and
// the looks stop until something waits again.
//
// One per session, on the main thread. Its timer goes with it.
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "Platform/MainExecutor.h"
#include "Platform/Subscription.h"
#include "Platform/Types.h"
#include "Platform/Uuid.h"

namespace tessaly {

class PointerSettle {
public:
    static constexpr double interval = 0.05;

    // What waited for a release.
    struct Waiting {
        std::set<Uuid> groups;      // groups whose active window moved
        std::set<WindowID> moved;   // the windows whose moves those were
        std::set<WindowID> strays;  // members to be judged again
    };

    struct Environment {
        std::shared_ptr<MainExecutor> executor;
        std::function<bool()> isButtonDown;
        // Handed what waited, once per release (the owner's own work, which
        // does nothing once the owner is gone).
        std::function<void(Waiting)> released;
    };

    explicit PointerSettle(Environment environment) : env_(std::move(environment)) {}
    PointerSettle(const PointerSettle&) = delete;
    PointerSettle& operator=(const PointerSettle&) = delete;

    // The group's active window `moved` moved with the button held.
    void deferAdopt(const Uuid& groupID, WindowID moved);
    // The member is judged again at the release.
    void lookAgainAtRelease(WindowID member);
    // Whether the group waits for the release (its frame is followed then).
    bool holds(const Uuid& groupID) const { return waiting_.groups.contains(groupID); }
    const Waiting& waiting() const { return waiting_; }
    // No more looks at the button (shut-down); what waits is left as it is.
    void stop() { timer_.cancel(); }

private:
    void watch();
    void lookAtButton();

    Environment env_;
    Waiting waiting_;
    Subscription timer_;  // the looks at the button, while anything waits
};

}  // namespace tessaly
