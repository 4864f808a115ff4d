#include "TessalySession/FrameOwnerLink.h"

namespace tessaly {

void FrameOwnerLink::tell(View now) {
    for (const auto& [id, group] : now.groups) {
        const auto before = told_.groups.find(id);
        if (before == told_.groups.end() || !(before->second == group)) owner_->setGroup(id, group);
    }
    for (const auto& [id, group] : told_.groups) {
        if (!now.groups.contains(id)) owner_->dropGroup(id);
    }
    if (!(now.rules == told_.rules)) owner_->setRules(now.rules);
    if (now.minimizeChanged != told_.minimizeChanged) owner_->setMinimizeChanged(now.minimizeChanged);
    told_ = std::move(now);
}

void FrameOwnerLink::write(WindowID window, ProcessID pid, const Rect& frame, bool maximizes,
                           std::function<void()> made) {
    Writes& writes = writes_[window];
    ++writes.asked;
    writes.lookedAgain = false;
    if (maximizes) owner_->writeMaximized(window, frame, std::move(made));
    else owner_->write(window, pid, frame, adopting_, std::move(made));
}

FrameOwner::Standing FrameOwnerLink::standing(WindowID window, const Rect& frame) const {
    const auto asked = writes_.find(window);
    FrameOwner::Standing standing = owner_->standing(window, frame, asked == writes_.end() ? 0 : asked->second.asked);
    // Before writes of the owner's own (a follow, while the window was
    // another's follower), not the session's: no write of ours is to come.
    if (asked == writes_.end()) standing.beforeWrites = false;
    return standing;
}

bool FrameOwnerLink::takeLookAgain(WindowID window) {
    const auto asked = writes_.find(window);
    if (asked == writes_.end() || asked->second.lookedAgain) return false;
    asked->second.lookedAgain = true;
    return true;
}

}  // namespace tessaly
