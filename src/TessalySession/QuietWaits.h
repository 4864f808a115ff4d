#pragma once
// Frame reports passed over until their window is quiet, and the looks at
// the window then. A member found off its group's frame is read again once
// its reports have stopped for `stillness` (a burst of moves, a pager's, is
// one stray, sent back once from where the burst left it), or, right after
// its group's maximise or restore, once `quietPeriod` has passed without a
// report of it: either wait starts afresh with every report. A report passed
// over for a quiet period of the window's own (a minimise, a roll of ours)
// is looked at once at its end, however many came meanwhile. A member's
// maximise changed by someone else (a pager, the application) is judged
// once the member's reports have stopped for `quietPeriod` too, every
// report waiting anew; a report of its frame does not end that wait.
//
// One per session, on the main thread. Its timers go with it.
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "Platform/MainExecutor.h"
#include "Platform/Subscription.h"
#include "Platform/Types.h"
#include "Platform/Uuid.h"

namespace tessaly {

class QuietWaits {
public:
    static constexpr double stillness = 0.1;
    static constexpr double quietPeriod = 0.25;

    // Each called with the wait already over (the owner's own work, which
    // does nothing once the owner is gone).
    struct Environment {
        std::shared_ptr<MainExecutor> executor;
        std::function<void(WindowID)> still;                       // a stray stood still
        std::function<void(const Uuid&, WindowID)> quiet;          // a stray of the group went quiet
        std::function<void(WindowID)> lookAgain;                   // a quiet period of the window's is over
        std::function<void(const Uuid&, WindowID)> maximizeQuiet;  // a member's own maximise went quiet
    };

    explicit QuietWaits(Environment environment) : env_(std::move(environment)) {}
    QuietWaits(const QuietWaits&) = delete;
    QuietWaits& operator=(const QuietWaits&) = delete;

    void waitStill(WindowID member);
    void waitQuiet(const Uuid& groupID, WindowID member);
    // A report of the member takes the place of its quiet wait.
    void endQuiet(WindowID member) { quiet_.erase(member); }
    // The member stands at its group's frame again.
    void endStill(WindowID member) { still_.erase(member); }
    // Neither of the stray's waits goes on (the window is gone, or waited
    // for otherwise).
    void forget(WindowID member);
    // The member's own maximise waits for its reports to stop; every report
    // waits anew.
    void waitMaximize(const Uuid& groupID, WindowID member);
    void endMaximize(WindowID member) { maximizes_.erase(member); }
    // The window is looked at `delay` from now, unless a look is due already.
    void lookAgainAfter(WindowID window, double delay);

private:
    using Waits = std::map<WindowID, Subscription>;
    // `member` waits in `waits` for a quiet period, then `then` is called.
    void waitQuietIn(Waits& waits, const Uuid& groupID, WindowID member,
                     const std::function<void(const Uuid&, WindowID)>& then);

    Environment env_;
    Waits still_;
    Waits quiet_;
    Waits maximizes_;
    Waits looks_;
};

}  // namespace tessaly
