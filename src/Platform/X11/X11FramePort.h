#pragma once
// Frames on X11: the owner runs on the backend's event reader, which hands
// it each client's new frame the moment it reads it (before any subscriber
// hears of it) and runs the commands posted here between events. A frame
// goes out at once where memory knows all a move needs (no round trip);
// otherwise, and while such a write to the window is still on its way, it
// is made on a queue of its own, so that writes to one window keep their
// order and the reader never waits for the server.
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/FramePort.h"
#include "Platform/X11/X11Backend.h"

namespace tessaly {

class X11FramePort final : public FramePort,
                           public X11Backend::FrameSink,
                           public std::enable_shared_from_this<X11FramePort> {
public:
    // `writes` makes the writes that may wait for the server, in order.
    static std::shared_ptr<X11FramePort> make(std::shared_ptr<X11Backend> backend, std::shared_ptr<Clock> clock,
                                              std::shared_ptr<DispatchQueue> writes);
    X11FramePort(const X11FramePort&) = delete;
    X11FramePort& operator=(const X11FramePort&) = delete;

    // Hears, on the reader's thread, of each frame sent at once (for
    // measuring). It may be changed at any time: once this returns, the
    // observer it replaced is not running and will not be called again.
    void setSentObserver(std::function<void(WindowID, const Rect&)> observer);

    // FramePort.
    void attach(std::weak_ptr<Owner> owner) override;
    void post(std::function<void()> command) override;
    double now() const override { return clock_->monotonic(); }
    void sendFrame(WindowID window, ProcessID pid, const Rect& frame, const Made& made) override;
    void sendLater(WindowID window, Made made) override;
    bool isLeftButtonHeld() const override { return backend_->buttons().left() == ButtonState::down; }

private:
    X11FramePort(std::shared_ptr<X11Backend> backend, std::shared_ptr<Clock> clock,
                 std::shared_ptr<DispatchQueue> writes)
        : backend_(std::move(backend)), clock_(std::move(clock)), writes_(std::move(writes)) {}

    // X11Backend::FrameSink: the reader's thread.
    void frameRead(const FollowRequest& read) override;
    void batchEnded() override;
    void windowGone(WindowID window) override;
    void pushAndFlush();

    const std::shared_ptr<X11Backend> backend_;
    const std::shared_ptr<Clock> clock_;
    const std::shared_ptr<DispatchQueue> writes_;

    std::mutex mutex_;
    std::function<void(WindowID, const Rect&)> sentObserver_;  // under mutex_
    std::weak_ptr<Owner> owner_;                  // under mutex_
    std::deque<std::function<void()>> commands_;  // under mutex_: posted, not run yet
    bool drainPosted_ = false;                    // under mutex_
    // Per window, under mutex_: the writes handed to `writes_` not made yet,
    // and the mark put behind the last write made. Until both are done
    // with, the window's reads are from before its writes. Kept where the
    // writes are made (so that a read after a write made elsewhere is
    // judged by its mark, not by the reader's count of what it handed out).
    struct Writes {
        int unmade = 0;
        std::uint64_t mark = 0;
    };
    std::unordered_map<WindowID, Writes> writesOf_;

    // The reader's thread only.
    std::unordered_map<WindowID, int> queued_;  // writes on `writes_` the reader has not heard were made
    std::vector<WindowID> sentNow_;             // written at once since the last flush
};

}  // namespace tessaly
