#include "Platform/HeldWrites.h"

#include <algorithm>
#include <utility>

namespace tessaly {

const HeldWrites::Held* HeldWrites::findHeld(WindowID window, double at) const {
    const auto found = held_.find(window);
    return found == held_.end() || at > found->second.until ? nullptr : &found->second;
}

void HeldWrites::hold(WindowID window, HeldWrite write, double at, double patience) {
    std::lock_guard lock(mutex_);
    if (const Held* before = findHeld(window, at); before && !before->write.madeWith && !write.madeWith) {
        if (!write.origin) write.origin = before->write.origin;
        if (!write.size) write.size = before->write.size;
    }
    std::erase_if(held_, [at](const auto& entry) { return at > entry.second.until; });
    held_[window] = {std::move(write), at + patience};
}

void HeldWrites::release(WindowID window) {
    std::lock_guard lock(mutex_);
    held_.erase(window);
}

bool HeldWrites::releaseIf(WindowID window, const HeldWrite& write) {
    std::lock_guard lock(mutex_);
    const auto found = held_.find(window);
    if (found == held_.end() || !(found->second.write == write)) return false;
    held_.erase(found);
    return true;
}

bool HeldWrites::maximizeAfterHeld(WindowID window, MaximizedAxes axes, double at) {
    std::lock_guard lock(mutex_);
    const auto found = held_.find(window);
    if (found == held_.end() || at > found->second.until || found->second.write.madeWith) return false;
    found->second.write.maximizeAfter = axes;
    return true;
}

MaximizedAxes HeldWrites::made(WindowID window, const HeldWrite& write, Inset inset, double at, double patience) {
    std::lock_guard lock(mutex_);
    const auto found = held_.find(window);
    if (found == held_.end()) return {};
    auto& now = found->second.write;
    if (now.madeWith || now.origin != write.origin || now.size != write.size) return {};
    now.madeWith = inset;
    found->second.until = at + patience;
    return std::exchange(now.maximizeAfter, {});
}

std::optional<HeldWrites::HeldWrite> HeldWrites::held(WindowID window, double at) const {
    std::lock_guard lock(mutex_);
    const Held* held = findHeld(window, at);
    return held ? std::optional<HeldWrite>(held->write) : std::nullopt;
}

}  // namespace tessaly
