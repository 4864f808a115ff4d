#pragma once
// Sleep, wake and display changes. While the displays settle the window
// server moves windows on its own, and the owner leaves frames alone: from
// going to sleep until the wake, and for `window` after a wake or a display
// change (a change within it starts it afresh). Once the displays have been
// quiet that long the owner is told to put its groups back, once. It keeps
// the displays that hosted the groups before (HostBounds), which say how
// each is put back; the owner records them while the displays are quiet.
//
// One per session, on the main thread. Its timer goes with it.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Platform/MainExecutor.h"
#include "Platform/Subscription.h"
#include "TessalySession/DisplaySettleState.h"
#include "TessalySession/HostBounds.h"

namespace tessaly {

class DisplaySettle {
public:
    static constexpr double window = 5.0;

    struct Environment {
        std::shared_ptr<MainExecutor> executor;
        std::function<double()> now;
        // The machine went to sleep or the displays changed: what was seen
        // of the windows before no longer counts.
        std::function<void()> disturbed;
        // The displays settle, with the machine awake: the owner looks at
        // its windows meanwhile.
        std::function<void()> settling;
        // The displays have been quiet for `window` (the owner's own work,
        // which does nothing once the owner is gone).
        std::function<void()> settled;
    };

    explicit DisplaySettle(Environment environment) : env_(std::move(environment)) {}
    DisplaySettle(const DisplaySettle&) = delete;
    DisplaySettle& operator=(const DisplaySettle&) = delete;

    void sleep(const std::string& reason);
    void wake(const std::string& reason);
    // The displays changed (`trigger` names what said so).
    void begin(const std::string& trigger);
    // The user is at work while the machine is taken to be asleep: the
    // wake was missed, and is made up for here.
    void wakeFailsafe(const std::string& reason);

    bool isSettling(double at) const { return state_.isSettling(at); }
    const DisplaySettleState& state() const { return state_; }
    HostBounds& hosts() { return hosts_; }
    const HostBounds& hosts() const { return hosts_; }
    // Nothing is put back any more (shut-down).
    void stop() { timer_.cancel(); }

private:
    Environment env_;
    DisplaySettleState state_;
    HostBounds hosts_;
    Subscription timer_;  // the end of the settle window, while awake
};

}  // namespace tessaly
