#pragma once
// Frames on the simulated desktop: the owner hears of every change of a
// window's frame the moment the desktop makes it, on the caller's thread,
// and the commands posted to it run on a serial queue of their own (a
// manual one in tests: when the test runs the queues). Writes are the
// desktop's own attribute writes, made at once.
#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/FramePort.h"

namespace tessaly {

class SimDesktop;

class SimFramePort final : public FramePort, public std::enable_shared_from_this<SimFramePort> {
public:
    // `desktop` outlives the port's use (the desktop owns it).
    SimFramePort(SimDesktop& desktop, Clock& clock) : desktop_(desktop), clock_(clock) {}

    // Commands run there; none: at once.
    void setQueue(std::shared_ptr<DispatchQueue> queue) { queue_ = std::move(queue); }
    // The left button, for reads: until a source is given it is never known up.
    void setLeftButtonSource(std::function<bool()> isDown) { leftButtonDown_ = std::move(isDown); }
    // The desktop changed the window's frame or its state.
    void frameChanged(WindowID window);
    // The reads from now on are from before the writes made so far.
    void setBehindWrites(bool behind) { behind_ = behind; }
    // Held, reads wait (the owner hears them after the session, as of a
    // window read again off the port's thread); let go, the owner has them
    // in order. A command posted meanwhile waits behind them, as on the
    // port's thread.
    void setReadsHeld(bool held);
    void windowGone(WindowID window);

    // FramePort.
    void attach(std::weak_ptr<Owner> owner) override { owner_ = std::move(owner); }
    void post(std::function<void()> command) override;
    double now() const override { return clock_.monotonic(); }
    void sendFrame(WindowID window, ProcessID pid, const Rect& frame, const Made& made) override;
    void sendLater(WindowID, Made made) override { made(); }
    void readAgain(WindowID window) override { frameChanged(window); }
    bool isLeftButtonHeld() const override { return leftButtonDown_ && leftButtonDown_(); }

private:
    SimDesktop& desktop_;
    Clock& clock_;
    std::shared_ptr<DispatchQueue> queue_;
    std::function<bool()> leftButtonDown_;
    std::weak_ptr<Owner> owner_;
    bool behind_ = false;
    bool readsHeld_ = false;
    // Reads held, and the commands posted behind them, in order.
    std::vector<std::variant<FollowRequest, std::function<void()>>> held_;
};

}  // namespace tessaly
