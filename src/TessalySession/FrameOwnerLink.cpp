/*
 * Keeps the session's side of its exchange with the frame owner. `tell` compares the wanted groups
 * and rules against `told_` and sends only the differences. `write` counts each window's writes in
 * `writes_`, which `standing` and `takeLookAgain` then judge reports against. `listen` installs a
 * reporter that gathers the owner's reads per window under a mutex and hands each gathered batch
 * to the main thread once. `events` turns a batch into minimised-state and frame events, comparing
 * against `heard_` and forcing a frame event for windows in `again_`; `forget` clears a window
 * from all three maps.
 */
#include "TessalySession/FrameOwnerLink.h"

namespace tessaly {

// New or changed groups are set first, then groups gone from `now` are dropped, then the rules are
// sent if they differ; `now` then replaces `told_`, so the next call compares against it.
void FrameOwnerLink::tell(View now) {
    for (const auto& [id, group] : now.groups) {
        const auto before = told_.groups.find(id);
        if (before == told_.groups.end() || !(before->second == group)) owner_->setGroup(id, group);
    }
    for (const auto& [id, group] : told_.groups) {
        if (!now.groups.contains(id)) owner_->dropGroup(id);
    }
    if (!(now.rules == told_.rules)) owner_->setRules(now.rules);
    told_ = std::move(now);
}

void FrameOwnerLink::write(WindowID window, ProcessID pid, const Rect& frame, bool maximizes,
                           std::function<void()> made) {
    Writes& writes = writes_[window];
    // `asked` only ever grows, so `standing` can place a report before or after the newest write,
    // and clearing `lookedAgain` allows one more look for this new write.
    ++writes.asked;
    writes.lookedAgain = false;
    if (maximizes) owner_->writeMaximized(window, frame, std::move(made));
    else owner_->write(window, pid, frame, adopting_, std::move(made));
}

FrameOwner::Standing FrameOwnerLink::standing(WindowID window, const Rect& frame) const {
    const auto asked = writes_.find(window);
    // A window the session never wrote passes a write count of 0.
    FrameOwner::Standing standing = owner_->standing(window, frame, asked == writes_.end() ? 0 : asked->second.asked);
    // Before writes of the owner's own (a follow, while the window was
    // another's follower), not the session's: no write of ours is to come.
    if (asked == writes_.end()) standing.beforeWrites = false;
    return standing;
}

bool FrameOwnerLink::takeLookAgain(WindowID window) {
    const auto asked = writes_.find(window);
    // A window the session never wrote, or one already given its look since its last write, gets
    // none.
    if (asked == writes_.end() || asked->second.lookedAgain) return false;
    asked->second.lookedAgain = true;
    return true;
}

void FrameOwnerLink::forget(WindowID window) {
    writes_.erase(window);
    heard_.erase(window);
    again_.erase(window);
}

void FrameOwnerLink::listen(std::shared_ptr<MainExecutor> main, std::function<void(const Heard&)> onRead) {
    // What each window read since the main thread last took its reads.
    struct Waiting {
        std::mutex mutex;
        std::unordered_map<WindowID, Heard> reads;
    };
    auto waiting = std::make_shared<Waiting>();
    // The reporter runs off the main thread. Only the first read of a window since the main thread
    // last took that window's reads posts a task; later reads fold into the waiting entry, so a
    // burst of reads makes one task.
    owner_->setReporter([main = std::move(main), onRead = std::move(onRead), waiting](const FollowRequest& read) {
        {
            std::lock_guard lock(waiting->mutex);
            const auto [kept, added] = waiting->reads.try_emplace(read.source, Heard{read, {read.minimized}});
            if (!added) {
                // Taken with this one's frame; a minimise and its undo in
                // between are each told still.
                Heard& heard = kept->second;
                heard.read = read;
                // Only a change is appended: reads with minimised states false, true, true, false
                // leave [false, true, false].
                if (heard.minimizedAlong.back() != read.minimized) heard.minimizedAlong.push_back(read.minimized);
                return;
            }
        }
        main->post([onRead, waiting, window = read.source] {
            Heard heard;
            {
                std::lock_guard lock(waiting->mutex);
                // The entry is taken under the lock, so a read that arrives after this starts a
                // fresh entry and posts its own task.
                auto taken = waiting->reads.extract(window);
                if (!taken) return;
                heard = std::move(taken.mapped());
            }
            onRead(heard);
        });
    });
}

void FrameOwnerLink::reportAgain(WindowID window) {
    again_.insert(window);
    owner_->reportAgain(window);
}

std::vector<WindowSystemEvent> FrameOwnerLink::events(
    const Heard& heard, const std::function<std::optional<bool>(WindowID)>& minimizedBefore) {
    const FollowRequest& read = heard.read;
    const WindowID id = read.source;
    std::vector<WindowSystemEvent> events;
    const auto last = heard_.find(id);
    std::optional<bool> minimized =
        last != heard_.end() ? std::optional<bool>(last->second.minimized) : minimizedBefore(id);
    for (const bool now : heard.minimizedAlong) {
        // For example, last heard not minimised and `minimizedAlong` [true, false] gives two
        // events, minimised and then restored, even when the frame is unchanged.
        if (minimized && *minimized != now) events.push_back(WindowSystemEvent::windowMinimizedChanged(id, now));
        minimized = now;
    }
    // A change of the minimised state alone is no frame change.
    const auto sameFrame = [&](FollowRequest before) {
        before.minimized = read.minimized;
        return isSameRead(before, read);
    };
    // The erase uses up the request, so one `reportAgain` forces one frame event.
    const bool asked = again_.erase(id) > 0;
    if (asked || last == heard_.end() || !sameFrame(last->second)) {
        events.push_back(
            WindowSystemEvent::windowFrameChanged(id, read.frame, read.fullScreen, read.maximized, read.shaded));
    }
    // The read is stored whether or not it made an event, and the next batch is compared against
    // it.
    heard_[id] = read;
    return events;
}

}  // namespace tessaly
