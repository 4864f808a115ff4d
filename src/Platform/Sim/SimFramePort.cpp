/*
 * Turns simulated-desktop frame changes into FollowRequest reads for the owner, delivered at once
 * with a push, or queued while reads are held. Releasing the hold replays the queued reads and
 * posted commands in order, then pushes once. Posted commands run on the queue if one is set,
 * otherwise at once, and each is followed by a push.
 */
#include "Platform/Sim/SimFramePort.h"

#include "Platform/FrameLanding.h"
#include "Platform/Sim/SimDesktop.h"

#include <utility>

namespace tessaly {

void SimFramePort::frameChanged(WindowID window) {
    const auto owner = owner_.lock();
    const auto changed = desktop_.window(window);
    if (!owner || !changed) return;
    FollowRequest read;
    read.source = window;
    read.frame = changed->frame();
    // True only when a button source exists and reports the button up; without a source it stays
    // false.
    read.buttonUp = leftButtonDown_ && !leftButtonDown_();
    read.fullScreen = changed->fullScreen;
    read.maximized = changed->maximized;
    read.minimized = changed->spec.minimized;
    read.shaded = changed->shaded;
    read.increments = FrameLanding::increments(&desktop_, window);
    read.behindWrites = behind_;
    if (readsHeld_) {
        held_.emplace_back(read);
        return;
    }
    owner->frameRead(read);
    owner->push();
}

void SimFramePort::setReadsHeld(bool held) {
    readsHeld_ = held;
    if (held) return;
    const auto owner = owner_.lock();
    // Swapping the list out first means anything a replayed command posts runs directly instead of
    // landing in the vector being walked.
    for (auto& item : std::exchange(held_, {})) {
        if (auto* command = std::get_if<std::function<void()>>(&item)) {
            (*command)();
        } else if (owner) {
            owner->frameRead(std::get<FollowRequest>(item));
        }
    }
    if (owner) owner->push();
}

void SimFramePort::windowGone(WindowID window) {
    if (const auto owner = owner_.lock()) owner->windowGone(window);
}

void SimFramePort::post(std::function<void()> command) {
    if (readsHeld_) {
        held_.emplace_back(std::move(command));
        return;
    }
    // Holds the port weakly, so a queued command that outlives the port still runs and only skips
    // the push.
    auto run = [weak = weak_from_this(), command = std::move(command)] {
        command();
        const auto self = weak.lock();
        const auto owner = self ? self->owner_.lock() : nullptr;
        if (owner) owner->push();
    };
    if (queue_) queue_->async(std::move(run));
    else run();
}

void SimFramePort::sendFrame(WindowID window, ProcessID pid, const Rect& frame, const Made& made) {
    // A supplied Made callback replaces the desktop write entirely.
    if (made) {
        made();
        return;
    }
    const auto current = desktop_.window(window);
    if (!current) return;
    const AXElement element = SimDesktop::windowElement(pid, window);
    // Size is written only when it differs, and always before the position.
    if (!(current->frame().size == frame.size)) desktop_.setAttributeValue(element, "AXSize", frame.size, 0);
    desktop_.setAttributeValue(element, "AXPosition", frame.origin, 0);
}

}  // namespace tessaly
