/*
 * Carries frame writes between an owner and the X11 backend. sendFrame writes at once when the
 * backend knows the window and nothing is queued for it; otherwise the write goes to the `writes`
 * queue, counted in queued_ and writesOf_. Every write made is followed by a backend mark, and
 * frameRead flags a read as behind writes while one is unmade or its mark is unseen. Bars are
 * placed on a connection of their own, their frames followed by an X11FrameWatch whose reports
 * stand in for the reader's geometry of those frames.
 */
#include "Platform/X11/X11FramePort.h"

#include <algorithm>

namespace tessaly {

std::shared_ptr<X11FramePort> X11FramePort::make(std::shared_ptr<X11Backend> backend, std::shared_ptr<Clock> clock,
                                                 std::shared_ptr<DispatchQueue> writes) {
    std::shared_ptr<X11FramePort> port(new X11FramePort(std::move(backend), std::move(clock), std::move(writes)));
    // Built in a shared_ptr, so weak_from_this() in post() and sendLater() works.
    port->backend_->setFrameSink(port);
    return port;
}

void X11FramePort::attach(std::weak_ptr<Owner> owner) {
    std::lock_guard lock(ownerMutex_);
    owner_ = std::move(owner);
}

void X11FramePort::post(std::function<void()> command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
        // A drain is posted and has not yet swapped the commands out: it will run this one too.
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
            // Cleared in the same locked step as the swap, so a command posted after it posts a
            // new drain.
            self->drainPosted_ = false;
        }
        for (auto& posted : commands) posted();
    });
}

std::shared_ptr<FramePort::Owner> X11FramePort::owner() const {
    std::lock_guard lock(ownerMutex_);
    return owner_.lock();
}

void X11FramePort::frameRead(const FollowRequest& read) {
    const auto owner = this->owner();
    if (!owner) return;
    FollowRequest r = read;
    {
        std::lock_guard lock(mutex_);
        if (const auto w = writesOf_.find(read.source); w != writesOf_.end()) {
            // Behind while a write is still to be made, or its mark is newer than the marks the
            // backend has seen: e.g. mark 7 with marksSeen() at 6 is behind, at 7 it is not.
            r.behindWrites = w->second.unmade > 0 || w->second.mark > backend_->marksSeen();
        }
    }
    owner->frameRead(r);
    pushAndFlush();
}

void X11FramePort::batchEnded() { pushAndFlush(); }

void X11FramePort::pushAndFlush() {
    if (const auto owner = this->owner()) owner->push();
    if (sentNow_.empty()) return;
    // One mark behind all of them.
    const std::uint64_t mark = backend_->mark();
    {
        std::lock_guard lock(mutex_);
        for (const WindowID window : sentNow_) writesOf_[window].mark = mark;
    }
    sentNow_.clear();
    // Sends the writes and the mark that follows them.
    backend_->connection().flush();
}

void X11FramePort::windowGone(WindowID window) {
    queued_.erase(window);
    {
        std::lock_guard lock(mutex_);
        writesOf_.erase(window);
    }
    if (const auto owner = this->owner()) owner->windowGone(window);
}

void X11FramePort::setSentObserver(std::function<void(WindowID, const Rect&)> observer) {
    std::lock_guard lock(mutex_);
    sentObserver_ = std::move(observer);
}

void X11FramePort::sendFrame(WindowID window, ProcessID pid, const Rect& frame, const Made& made) {
    // A direct write goes out only when none is queued for the window, so it never overtakes a
    // queued one.
    if (!queued_.contains(window) && backend_->windows().sendFrameIfKnown(window, frame, pid)) {
        sentNow_.push_back(window);
        std::lock_guard lock(mutex_);
        if (sentObserver_) sentObserver_(window, frame);
        return;
    }
    // Without a `made` of its own, the write sets the frame through the backend's windows.
    sendLater(window, made ? made : Made([backend = backend_, window, frame, pid] {
        backend->windows().setFrame(window, frame, pid);
    }));
}

void X11FramePort::sendLater(WindowID window, Made made) {
    // With no writes queue the write is made inline and, like a direct send, marked at the next
    // pushAndFlush.
    if (!writes_) {
        made();
        sentNow_.push_back(window);
        return;
    }
    ++queued_[window];
    {
        std::lock_guard lock(mutex_);
        ++writesOf_[window].unmade;
    }
    writes_->async([weak = weak_from_this(), window, made = std::move(made)] {
        made();
        const auto self = weak.lock();
        if (!self) return;
        // Made: its window's reads are from before it until this mark,
        // which follows it on the same connection.
        const std::uint64_t mark = self->backend_->mark();
        self->backend_->connection().flush();
        {
            std::lock_guard lock(self->mutex_);
            if (const auto w = self->writesOf_.find(window); w != self->writesOf_.end()) {
                --w->second.unmade;
                // max: a write finished later never takes the window's mark back to an older one.
                w->second.mark = std::max(w->second.mark, mark);
            }
        }
        // Counted down on the reader's thread, in its turn behind what
        // came meanwhile: its next write to the window may go out at once.
        self->backend_->post([weak, window] {
            const auto port = weak.lock();
            if (!port) return;
            // At zero the entry goes, and sendFrame may send to the window directly again.
            if (const auto found = port->queued_.find(window); found != port->queued_.end() && --found->second <= 0) {
                port->queued_.erase(found);
            }
        });
    });
}

// ---- Bars ----

void X11FramePort::setBarConnection(xcb_connection_t* connection) {
    // Only the first non-null connection is kept and makes the watch; later calls change nothing.
    if (!connection || barConnection_.exchange(connection)) return;
    watch_ = std::make_unique<X11FrameWatch>(backend_->display(),
                                             [this](const X11FrameWatch::Report& report) { watched(report); });
}

bool X11FramePort::followBar(const void* bar, const std::optional<BarTarget>& target) {
    if (!barConnection_.load()) return false;
    const auto owner = this->owner();
    if (!owner) return false;
    const bool kept = owner->followBar(bar, target);
    // The frame is watched only when the owner keeps the bar.
    if (kept) watch_->watch(target->frame);
    return kept;
}

Rect X11FramePort::caughtUp(WindowID frame, const Rect& groupFrame) const {
    const auto owner = this->owner();
    // Without an owner the group frame is answered unchanged.
    return owner ? owner->caughtUp(frame, groupFrame) : groupFrame;
}

void X11FramePort::rootChildChanged(const RootChildChange& change) {
    // Only geometry is filtered; other changes of a watched frame still pass.
    if (change.geometry) {
        std::lock_guard lock(watchedMutex_);
        // Heard already from the watch, and maybe a newer change since.
        if (watchedFrames_.contains(change.window)) return;
    }
    if (const auto owner = this->owner()) owner->rootChildChanged(change);
}

void X11FramePort::watched(const X11FrameWatch::Report& report) {
    {
        std::lock_guard lock(watchedMutex_);
        // Once the frame is gone, the reader's geometry for that window passes again.
        if (report.gone) {
            watchedFrames_.erase(report.window);
            return;
        }
        watchedFrames_.insert(report.window);
    }
    // Whatever now sits on it is told by the reader: only the frame's own bars go back.
    if (const auto owner = this->owner()) owner->rootChildChanged({report.window, report.geometry, 0});
}

void X11FramePort::placeBar(const BarTarget& target, const Rect& g) {
    xcb_connection_t* c = barConnection_.load();
    if (!c || target.frame == kNoWindow) return;  // placed against its frame only
    // The strip sits just above g, full width, stripHeight tall: g at y 100 with stripHeight 24
    // puts it at y 76 to 100.
    configureWindow(c, target.strip, Rect(g.minX(), g.minY() - target.stripHeight, g.width(), target.stripHeight),
                    target.frame, true);
    if (target.backing) {
        // The backing starts at g's top and reaches backingReach down.
        configureWindow(c, target.backing, Rect(g.minX(), g.minY(), g.width(), target.backingReach), target.frame,
                        false);
    }
    xcb_flush(c);
}

}  // namespace tessaly
