#pragma once
// Frames on X11: the owner runs on the backend's event reader, which hands
// it each client's new frame the moment it reads it (before any subscriber
// hears of it) and runs the commands posted here between events. A frame
// goes out at once where memory knows all a move needs (no round trip);
// otherwise, and while such a write to the window is still on its way, it
// is made on a queue of its own, so that writes to one window keep their
// order and the reader never waits for the server.
//
// Bars are moved on the connection given for them (Qt's, so that a move
// reaches the server after every request Qt made for the same bar), and
// the frames they sit on are also watched on a connection and thread of
// their own (X11FrameWatch), which wake sooner than the reader: once a
// frame's first change has come that way, its moves are taken from there
// only, and the reader's reports of them are left alone.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/FramePort.h"
#include "Platform/X11/X11Backend.h"
#include "Platform/X11/X11FrameWatch.h"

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
    // Main thread, once, before any bar is followed: where bars' moves go.
    // Without it no bar is kept on its frame here.
    void setBarConnection(xcb_connection_t* connection);

    // FramePort.
    void attach(std::weak_ptr<Owner> owner) override;
    void post(std::function<void()> command) override;
    double now() const override { return clock_->monotonic(); }
    void sendFrame(WindowID window, ProcessID pid, const Rect& frame, const Made& made) override;
    void sendLater(WindowID window, Made made) override;
    void readAgain(WindowID window) override { backend_->readAgain(window); }
    bool isLeftButtonHeld() const override { return backend_->buttons().left() == ButtonState::down; }
    bool followBar(const void* bar, const std::optional<BarTarget>& target) override;
    Rect caughtUp(WindowID frame, const Rect& groupFrame) const override;
    void placeBar(const BarTarget& target, const Rect& groupFrame) override;

private:
    X11FramePort(std::shared_ptr<X11Backend> backend, std::shared_ptr<Clock> clock,
                 std::shared_ptr<DispatchQueue> writes)
        : backend_(std::move(backend)), clock_(std::move(clock)), writes_(std::move(writes)) {}

    // X11Backend::FrameSink: the reader's thread.
    void frameRead(const FollowRequest& read) override;
    void rootChildChanged(const RootChildChange& change) override;
    void batchEnded() override;
    void windowGone(WindowID window) override;
    void pushAndFlush();
    std::shared_ptr<Owner> owner() const;
    // The watch's thread.
    void watched(const X11FrameWatch::Report& report);

    const std::shared_ptr<X11Backend> backend_;
    const std::shared_ptr<Clock> clock_;
    const std::shared_ptr<DispatchQueue> writes_;

    mutable std::mutex mutex_;
    std::function<void(WindowID, const Rect&)> sentObserver_;  // under mutex_
    // Apart from mutex_: looked up on every thread that hears of a frame.
    mutable std::mutex ownerMutex_;
    std::weak_ptr<Owner> owner_;                  // under ownerMutex_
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

    // Bars.
    std::atomic<xcb_connection_t*> barConnection_{nullptr};
    std::mutex watchedMutex_;
    std::unordered_set<WindowID> watchedFrames_;  // under watchedMutex_: their changes come from the watch
    std::unique_ptr<X11FrameWatch> watch_;        // last: ends before the rest goes
};

}  // namespace tessaly
