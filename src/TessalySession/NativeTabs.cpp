/*
 * Tracks group members that their application folded into its native tab set. `resolveTabAside`
 * decides this, and each such member keeps an anchor frame and a locked host window. Whether a
 * host is a tab stack is probed through accessibility on a serial queue, and the result is posted
 * back to the main thread. There it becomes a time-stamped verdict, used while younger than
 * `verdictLifetime`, and, for stacks, a confirmed host with its window and title. A confirmed host
 * lets members waiting on it be repointed to that window. `settle` and `clear` drop this state,
 * and `survivingSibling` picks the window that takes a closed member's tab.
 */
#include "TessalySession/NativeTabs.h"

#include <algorithm>

#include "AXKit/AXApplication.h"
#include "TessalyCore/TabAsideDecision.h"

namespace tessaly {

namespace {

// What one probe found, handed from the queue to the main thread.
struct TabStackProbe {
    // `verdicts` holds a verdict for each pending window the application lists; `hosts` holds
    // entries for stacks only.
    std::map<WindowID, bool> verdicts;
    std::map<WindowID, NativeTabs::ConfirmedHost> hosts;
};

// Runs on the queue, not the main thread. Windows without an ID, or not pending, are skipped, so a
// pending host the application no longer lists gets no verdict here.
TabStackProbe probeTabStacks(const AXServicesRef& services, ProcessID pid, const std::set<WindowID>& pending) {
    TabStackProbe found;
    const AXApplication app(services, pid, AXApplication::Timeout::hot);
    for (const AXWindowRef& window : app.windows(true)) {
        if (!window->windowID || !pending.contains(*window->windowID)) continue;
        const bool isStack = window->isInNativeTabSet();
        found.verdicts[*window->windowID] = isStack;
        // A missing title is kept as an empty string.
        if (isStack) found.hosts[*window->windowID] = {window, window->title().value_or("")};
    }
    return found;
}

}  // namespace

bool NativeTabs::isMemberTabbedAside(WindowID windowID, const std::vector<DiscoveredWindow>& onScreenWindows,
                                     const std::vector<DiscoveredWindow>& allWindows, double at) {
    if (!env_.supported) return false;
    const auto group = env_.engine->group(windowID);
    const auto member = group ? group->member(windowID) : std::nullopt;
    if (!member) return false;

    // Taken from all windows rather than the on-screen ones, so a member folded away still has its
    // live frame, if listed.
    std::optional<Rect> liveFrame;
    for (const DiscoveredWindow& window : allWindows) {
        if (window.windowID != windowID) continue;
        liveFrame = window.frame;
        break;
    }
    std::optional<Rect> frozenAnchor;
    if (const auto found = tabbedAside_.find(windowID); found != tabbedAside_.end()) frozenAnchor = found->second;
    std::optional<WindowID> lockedHost;
    if (const auto found = tabbedAsideHost_.find(windowID); found != tabbedAsideHost_.end()) lockedHost = found->second;

    // The verdict lookup answers nothing for a host never probed, or probed `verdictLifetime` or
    // more before `at`. Such hosts come back in `hostsToJudge`.
    const TabAsideDecision decision = resolveTabAside(
        windowID, member->pid, liveFrame, frozenAnchor, group->frame, lockedHost, onScreenWindows,
        [&group](WindowID id) { return group->contains(id); },
        [this, at](WindowID host) -> std::optional<bool> {
            const auto found = verdicts_.find(host);
            if (found == verdicts_.end() || !(at - found->second.at < verdictLifetime)) {
                return std::nullopt;
            }
            return found->second.isStack;
        });

    // Both records are overwritten or erased from the decision, so the next call's frozen anchor
    // and locked host are this decision's.
    if (decision.anchorFrame) tabbedAside_[windowID] = *decision.anchorFrame;
    else tabbedAside_.erase(windowID);
    if (decision.lockedHost) tabbedAsideHost_[windowID] = *decision.lockedHost;
    else tabbedAsideHost_.erase(windowID);
    // The probe is asynchronous: this call answers from the verdicts at hand, and a later call
    // sees the new ones.
    if (!decision.hostsToJudge.empty()) judgeHosts(decision.hostsToJudge, member->pid, at);
    return decision.isAside;
}

void NativeTabs::judgeHosts(const std::vector<WindowID>& hosts, ProcessID pid, double at) {
    // Hosts already being probed are left out, so no host is probed twice at once. Given hosts 7
    // and 9 with 7 in flight, only 9 is probed.
    std::set<WindowID> pending;
    for (const WindowID host : hosts) {
        if (!confirmsInFlight_.contains(host)) pending.insert(host);
    }
    if (pending.empty()) return;
    confirmsInFlight_.insert(pending.begin(), pending.end());
    // The queue is made on first need and reused by later probes.
    if (!confirmQueue_) confirmQueue_ = env_.queues->makeSerialQueue(confirmQueueLabel);

    // The answer is checked against the session on the main thread, never on
    // the queue.
    auto apply = [this, pending, at](const TabStackProbe& probe) {
        // Each pending host leaves the in-flight set and gets a verdict stamped with `at`. That is
        // the time of the call that asked, so the verdict ages from the asking, not from the
        // answer.
        bool confirmed = false;
        for (const WindowID host : pending) {
            confirmsInFlight_.erase(host);
            const auto verdict = probe.verdicts.find(host);
            // A host missing from the probe counts as not a stack.
            const bool isStack = verdict != probe.verdicts.end() && verdict->second;
            verdicts_[host] = TabStackVerdict{isStack, at};
            const auto kept = probe.hosts.find(host);
            if (isStack && kept != probe.hosts.end()) {
                confirmedHosts_[host] = kept->second;
                confirmed = true;
            } else {
                confirmedHosts_.erase(host);
            }
        }
        // Members are repointed only when this probe confirmed at least one host.
        if (confirmed) repointBackgroundedMembers();
    };
    // The services and `post` are captured by value for the queue. The probe runs on the queue,
    // and its result is moved into the closure posted back to the main thread.
    confirmQueue_->async([services = env_.windowSystem->axServices(), post = env_.post, apply = std::move(apply), pid,
                          pending]() mutable {
        post([apply = std::move(apply), probe = probeTabStacks(services, pid, pending)] { apply(probe); });
    });
}

void NativeTabs::repointBackgroundedMembers() {
    if (!env_.supported) return;
    // Iterates a copy, since `repoint` erases from `tabbedAsideHost_`.
    const std::map<WindowID, WindowID> snapshot = tabbedAsideHost_;
    for (const auto& [memberID, hostID] : snapshot) {
        const auto host = confirmedHosts_.find(hostID);
        if (host == confirmedHosts_.end()) continue;
        const auto group = env_.engine->group(memberID);
        // A member whose group has a gesture under way keeps its records and is passed over on
        // this run.
        if (!group || env_.isGestureActive(group->id)) continue;
        if (env_.engine->group(hostID)) continue;  // a member never takes another member's window
        // Copied because `repoint` erases this host's confirmation.
        const ConfirmedHost confirmed = host->second;
        repoint(memberID, hostID, confirmed.window, confirmed.title);
    }
}

// The host becomes the member and is no longer confirmed. If it is usable but not the group's
// active window, it is moved onto the group frame.
void NativeTabs::repoint(WindowID member, WindowID to, const AXWindowRef& window, const std::string& title) {
    if (window) env_.windowSystem->track(window);
    env_.engine->repointMember(member, to, title);
    tabbedAside_.erase(member);
    tabbedAsideHost_.erase(member);
    confirmedHosts_.erase(to);
    const auto group = env_.engine->group(to);
    if (group && group->activeWindowID != to && group->isUsable(to)) env_.windowSystem->setFrame(group->frame, to);
}

// Answers whether a sibling took the member's place.
bool NativeTabs::repointToSurvivingSibling(WindowID windowID) {
    const std::optional<Sibling> sibling = survivingSibling(windowID);
    if (!sibling) return false;
    repoint(windowID, sibling->windowID, sibling->window, sibling->title);
    return true;
}

std::optional<NativeTabs::Sibling> NativeTabs::survivingSibling(WindowID windowID) {
    // Without native tabs no window takes a closed member's place: the
    // focused window of the same application is just another window.
    if (!env_.supported) return std::nullopt;
    const auto group = env_.engine->group(windowID);
    const auto member = group ? group->member(windowID) : std::nullopt;
    if (!member) return std::nullopt;
    // A window counts as a member if it belongs to any group.
    const auto isMember = [this](WindowID id) { return env_.engine->group(id).has_value(); };
    const AXApplication app(env_.windowSystem->axServices(), member->pid, AXApplication::Timeout::hot);

    // A focused window whose frame cannot be read is not known to stand where
    // the member stood, so it does not take the tab.
    if (const AXWindowRef focused = app.focusedWindow(); focused && focused->windowID) {
        const std::optional<Rect> frame = focused->frame();
        if (frame && focusedSurvivorAccepted(*focused->windowID, frame, windowID, group->frame, isMember,
                                             survivorOriginTolerance)) {
            return Sibling{focused, *focused->windowID, focused->title().value_or(member->lastKnownTitle)};
        }
    }

    // This is the fallback when the focused window is not accepted. The sibling ID comes from the
    // window list, and the sibling counts only if the application's accessibility windows include
    // it; otherwise there is none.
    const std::optional<WindowID> siblingID =
        cgSurvivorSiblingID(windowID, member->pid, group->frame, env_.discovery->allWindows(false), isMember);
    if (!siblingID) return std::nullopt;
    for (const AXWindowRef& window : app.windows(true)) {
        if (window->windowID != siblingID) continue;
        return Sibling{window, *siblingID, window->title().value_or(member->lastKnownTitle)};
    }
    return std::nullopt;
}

void NativeTabs::settle(const std::unordered_set<WindowID>& alive, const std::unordered_set<WindowID>& onScreen) {
    // Verdicts and confirmations of windows no longer alive are dropped. Hosts with probes in
    // flight are left as they are.
    std::erase_if(verdicts_, [&alive](const auto& entry) { return !alive.contains(entry.first); });
    std::erase_if(confirmedHosts_, [&alive](const auto& entry) { return !alive.contains(entry.first); });
    // Keys are copied first because the loop erases from `tabbedAside_`.
    std::vector<WindowID> keys;
    for (const auto& [windowID, rect] : tabbedAside_) keys.push_back(windowID);
    for (const WindowID windowID : keys) {
        // A dead window has no group here, so its records go, and no frame is set for it.
        const auto group = alive.contains(windowID) ? env_.engine->group(windowID) : std::nullopt;
        if (group && !onScreen.contains(windowID)) continue;  // still folded away
        tabbedAside_.erase(windowID);
        tabbedAsideHost_.erase(windowID);
        // Visible again as a window of its own: back into the group frame.
        if (group && group->isUsable(windowID)) env_.windowSystem->setFrame(group->frame, windowID);
    }
}

// Answers the host's window only while the host is confirmed, on screen and in no group; otherwise
// it answers null.
AXWindowRef NativeTabs::shownHost(WindowID member, const std::unordered_set<WindowID>& onScreen) const {
    const auto host = tabbedAsideHost_.find(member);
    if (host == tabbedAsideHost_.end()) return nullptr;
    const auto confirmed = confirmedHosts_.find(host->second);
    if (confirmed == confirmedHosts_.end() || !onScreen.contains(host->second) || env_.engine->group(host->second)) {
        return nullptr;
    }
    return confirmed->second.window;
}

// `confirmsInFlight_` is left as it is, so answers to probes already sent still arrive and record
// their verdicts.
void NativeTabs::clear() {
    tabbedAside_.clear();
    tabbedAsideHost_.clear();
    verdicts_.clear();
    confirmedHosts_.clear();
}

}  // namespace tessaly
