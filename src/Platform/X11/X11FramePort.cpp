#include "Platform/X11/X11FramePort.h"

namespace tessaly {

std::shared_ptr<X11FramePort> X11FramePort::make(std::shared_ptr<X11Backend> backend, std::shared_ptr<Clock> clock,
                                                 std::shared_ptr<DispatchQueue> writes) {
    std::shared_ptr<X11FramePort> port(new X11FramePort(std::move(backend), std::move(clock), std::move(writes)));
    port->backend_->setFrameSink(port);
    return port;
}

void X11FramePort::attach(std::weak_ptr<Owner> owner) {
    std::lock_guard lock(mutex_);
    owner_ = std::move(owner);
}

void X11FramePort::post(std::function<void()> command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
        if (drainPosted_) return;
        drainPosted_ = true;
    }
    // Commands posted while one drain waits go with it: one push for all.
    backend_->post([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        std::deque<std::function<void()>> commands;
        {
            std::lock_guard lock(self->mutex_);
            commands.swap(self->commands_);
            self->drainPosted_ = false;
        }
        for (auto& posted : commands) posted();
    });
}

void X11FramePort::frameRead(const FollowRequest& read) {
    std::shared_ptr<Owner> owner;
    {
        std::lock_guard lock(mutex_);
        owner = owner_.lock();
    }
    if (!owner) return;
    FollowRequest r = read;
    const auto marked = markedAt_.find(read.source);
    r.behindWrites = queued_.contains(read.source) ||
                     (marked != markedAt_.end() && marked->second > backend_->marksSeen());
    owner->frameRead(r);
    pushAndFlush();
}

void X11FramePort::batchEnded() { pushAndFlush(); }

void X11FramePort::pushAndFlush() {
    std::shared_ptr<Owner> owner;
    {
        std::lock_guard lock(mutex_);
        owner = owner_.lock();
    }
    if (owner) owner->push();
    if (sentNow_.empty()) return;
    // One mark behind all of them.
    const std::uint64_t mark = backend_->mark();
    for (const WindowID window : sentNow_) markedAt_[window] = mark;
    sentNow_.clear();
    backend_->connection().flush();
}

void X11FramePort::windowGone(WindowID window) {
    queued_.erase(window);
    markedAt_.erase(window);
    std::shared_ptr<Owner> owner;
    {
        std::lock_guard lock(mutex_);
        owner = owner_.lock();
    }
    if (owner) owner->windowGone(window);
}

void X11FramePort::sendFrame(WindowID window, ProcessID pid, const Rect& frame, const Made& made) {
    if (!queued_.contains(window) && backend_->windows().sendFrameIfKnown(window, frame, pid)) {
        sentNow_.push_back(window);
        if (sentObserver_) sentObserver_(window, frame);
        return;
    }
    sendLater(window, made ? made : Made([backend = backend_, window, frame, pid] {
        backend->windows().setFrame(window, frame, pid);
    }));
}

void X11FramePort::sendLater(WindowID window, Made made) {
    if (!writes_) {
        made();
        sentNow_.push_back(window);
        return;
    }
    ++queued_[window];
    writes_->async([weak = weak_from_this(), window, made = std::move(made)] {
        made();
        const auto self = weak.lock();
        if (!self) return;
        // Counted down on the reader's thread, in its turn behind what
        // came meanwhile.
        self->backend_->post([weak, window] {
            const auto port = weak.lock();
            if (!port) return;
            if (const auto found = port->queued_.find(window); found != port->queued_.end() && --found->second <= 0) {
                port->queued_.erase(found);
            }
            // Made: its window's reads are from before it until this mark.
            port->markedAt_[window] = port->backend_->mark();
            port->backend_->connection().flush();
        });
    });
}

}  // namespace tessaly
